/*
 * Checks which item identifiers a store product page accepts and how a presented page closes when
 * tapped. Both tests run on a reset main loop with a manual clock, so the completion arrives only
 * when the test runs that loop. The window and root controller from set-up give the page something
 * to be presented from and a surface to tap.
 */
#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/sdk/SKStoreProductViewController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace {

// A counter rather than a flag, so that a second finish report for the same close would be
// noticed.
class FinishRecorder : public SKStoreProductViewControllerDelegate {
public:
    int finished = 0;
    void productViewControllerDidFinish(SKStoreProductViewController&) override { ++finished; }
};

class SKStoreProductViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().resetForTesting();
        // Must follow the reset above; time then moves only as far as a test runs the loop.
        RunLoop::main().useManualClock();
        UIApplication::sharedApplication().resetForTesting();
        SKStoreProductViewController::resetForTesting();
        window = UIWindow::create(UIScreen::mainScreen().bounds());
        root = std::make_shared<UIViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        root.reset();
        SKStoreProductViewController::resetForTesting();
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
};

} // namespace

TEST_F(SKStoreProductViewControllerTest, LoadsOnlyStoreIdsAndRecordsEveryRequest) {
    struct Case {
        Value id;
        bool loads;
    };
    // Only the all-digit string loads. The others cover an empty string, a letter after digits,
    // extra query text after a digit, and a value that is no string at all.
    const Case cases[] = {
        {"284882215", true}, {"", false}, {"12a", false}, {"1&x=2", false}, {Value(), false}};
    for (const auto& c : cases) {
        auto page = std::make_shared<SKStoreProductViewController>();
        // The empty optional separates "not answered yet" from "answered with false", which a
        // plain bool could not do.
        std::optional<bool> result;
        std::optional<std::string> error;
        page->loadProductWithParameters(
            Value(ValueDictionary{{SKStoreProductParameterITunesItemIdentifier, c.id}}),
            [&](bool ok, const std::optional<std::string>& e) {
                result = ok;
                error = e;
            });
        EXPECT_FALSE(result.has_value()) << "answers on the main queue, not at once";
        RunLoop::main().runPending();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.loads) << c.id.description();
        EXPECT_EQ(error.has_value(), !c.loads);
        // A refused identifier leaves the page's own identifier empty, so no part of the bad input
        // is kept there.
        EXPECT_EQ(page->productIdentifier(), c.loads ? c.id.asString() : "");
    }
    const auto loaded = SKStoreProductViewController::loadedProductsForTesting();
    // Refused requests are recorded as well, one per case and in case order, so index 3 is the
    // fourth case with its text unchanged.
    ASSERT_EQ(loaded.size(), 5u);
    EXPECT_EQ(loaded[0], "284882215");
    EXPECT_EQ(loaded[3], "1&x=2");
}

TEST_F(SKStoreProductViewControllerTest, NamesTheProductAndClosesOnATap) {
    auto page = std::make_shared<SKStoreProductViewController>();
    auto recorder = std::make_shared<FinishRecorder>();
    page->setDelegate(recorder);
    // No completion handler is given, and the label is checked without running the loop, so its
    // text has to be set within this call.
    page->loadProductWithParameters(
        Value(ValueDictionary{{SKStoreProductParameterITunesItemIdentifier, "42"}}), {});
    EXPECT_EQ(page->productLabel()->text(), "Product id42");

    root->presentViewController(page, false);
    ASSERT_EQ(root->presentedViewController(), page);
    window->tapAt(CGPointMake(window->bounds().size.width / 2, window->bounds().size.height / 2));
    RunLoop::main().runFor(0.5);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(recorder->finished, 1);
}

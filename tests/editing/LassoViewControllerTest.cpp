// The lasso screen: one shared instance; a loop drawn around part of the photo, "Use", and the cut-out in
// the kept "eraser" editor over the default background; done, then the save sheet's choice to the delegate
// (with an image transparent outside the loop), a cancelled sheet reporting nothing, back reporting type 0,
// a second cut reusing the editor without an interstitial, and lines that are no line.

#include "EraseEditTestSupport.h"

#include <cmath>
#include <numbers>

#include "ads/VideoAD.h"
#include "appshell/HelpViewController.h"
#include "drawing/GLColorSplashView.h"
#include "editing/Erase/EraseEditViewController.h"
#include "editing/Erase/LassoViewController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIPopTipView.h"
#include "support/LogCapture.h"

using namespace appshelltest;
using namespace erasetest;

namespace {

class LassoResults : public LassoViewControllerDelegate {
public:
    struct Result {
        std::shared_ptr<UIImage> image;
        std::int64_t saveType;
    };
    std::vector<Result> results;
    void lassoViewControllerDidFinishedWithImage(LassoViewController&, const std::shared_ptr<UIImage>& image,
                                                 std::int64_t saveType) override {
        results.push_back({image, saveType});
    }
};

std::uint8_t lassoAlphaAt(const UIImage& image, int x, int y) {
    return image.pixels()[(std::size_t(y) * image.pixelWidth() + x) * 4 + 3];
}

class LassoViewControllerTest : public EraseScreenTest {
protected:
    void SetUp() override {
        EraseScreenTest::SetUp();
        LassoViewController::resetForTesting();
        // Interstitials counted by hits (every 1000th shown): each ask counts one hit.
        ADConfigInfo::sharedInstance().setHitCountBased(true);
        ADConfigInfo::sharedInstance().setInterstitialModulo(1000);
        // Both help overlays were seen before: nothing covers the screens.
        HelpViewController::increaseCurrentCount(LassoViewController::kLassoHelpType);
        HelpViewController::increaseCurrentCount(LassoViewController::kEraserHelpType);
        lasso = LassoViewController::sharedInstance();
        lasso->setDelegate(results);
        lasso->setOriginalLassoImage(twoColourPhoto(300, 400));
        TavikAD::pushViewController(lasso, false);
        loop().runFor(1);
    }
    void TearDown() override {
        lasso.reset();
        LassoViewController::resetForTesting();
        EraseScreenTest::TearDown();
    }

    // A loop of `count` points around the photo's centre, radius a quarter of its shorter side.
    void drawLoop(int count = 24) {
        const CGRect photo = lasso->imageViewForLasso()->frame();
        const CGPoint c{CGRectGetMidX(photo), CGRectGetMidY(photo)};
        const double r = std::min(photo.size.width, photo.size.height) / 4;
        for (int i = 0; i <= count; ++i) {
            const double a = 2 * std::numbers::pi * i / std::max(count, 1);
            const CGPoint p{c.x + r * std::cos(a), c.y + r * std::sin(a)};
            touches(1, i == 0 ? UITouchPhase::Began : UITouchPhase::Moved, p);
            if (i == count) touches(1, UITouchPhase::Ended, p);
        }
        loop().runFor(0.1);
    }
    std::shared_ptr<UIActionSheet> shownSheet(int tag) const {
        for (const auto& sheet : UIActionSheet::shownForTesting())
            if (sheet->isVisible() && sheet->tag() == tag) return sheet;
        return nullptr;
    }
    // Taps the sheet's other button `index` (or its cancel button with -1), then lets the answer run.
    void answer(int tag, long index) {
        auto sheet = shownSheet(tag);
        ASSERT_NE(sheet, nullptr) << tag;
        sheet->tapButtonAtIndex(index < 0 ? sheet->cancelButtonIndex()
                                          : sheet->firstOtherButtonIndex() + index);
        loop().runFor(1);
    }
    std::shared_ptr<EraseEditViewController> editor() const { return lasso->eraseEditViewController(); }
    bool canvasReady() const {
        return editor() && editor()->eraseView() && editor()->eraseView()->isInitialized();
    }

    std::shared_ptr<LassoResults> results = std::make_shared<LassoResults>();
    std::shared_ptr<LassoViewController> lasso;
};

TEST_F(LassoViewControllerTest, OneSharedInstanceAndASeparateOneIsAMisuse) {
    EXPECT_EQ(LassoViewController::sharedInstance(), lasso);
    LogCapture logs(true);
    auto other = LassoViewController::create();
    EXPECT_NE(other, lasso);
    EXPECT_TRUE(logs.hasMessage("Use sharedInstance instead...", LogFlagError));
}

TEST_F(LassoViewControllerTest, ALoopIsCutOutEditedAndApplied) {
    // The photo is letterboxed in the area under the head bar.
    const CGRect area = lasso->containerRect();
    const CGRect photo = lasso->imageViewForLasso()->frame();
    EXPECT_TRUE(CGRectContainsRect(CGRectInset(area, -0.01, -0.01), photo));
    EXPECT_NEAR(photo.size.width / photo.size.height, 0.75, 0.001);

    drawLoop();
    EXPECT_EQ(lasso->currentLassoState(), 1);
    answer(LassoViewController::kLassoSheetTag, 0); // "Use"
    EXPECT_EQ(lasso->currentLassoState(), 0);       // a fresh line for the next visit
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(top(), editor());
    EXPECT_EQ(editor()->namePrefix(), "eraser");
    EXPECT_EQ(editor()->helpType(), LassoViewController::kEraserHelpType);
    EXPECT_TRUE(editor()->disableInterstitialWhenSaveNewImage());
    // The default background, fitted in whole pixels inside the cut-out's size.
    auto cut = editor()->forgroundImage();
    auto background = editor()->backgroundImage();
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_LE(background->pixelWidth(), cut->size().width + 0.5);
    EXPECT_LE(background->pixelHeight(), cut->size().height + 0.5);
    EXPECT_TRUE(background->pixelWidth() == int(std::floor(cut->size().width)) ||
                background->pixelHeight() == int(std::floor(cut->size().height)));
    EXPECT_EQ(lassoAlphaAt(*cut, 0, 0), 0);
    EXPECT_EQ(lassoAlphaAt(*cut, cut->pixelWidth() / 2, cut->pixelHeight() / 2), 255);
    if (!canvasReady()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";

    // A cancelled save sheet reports nothing and leaves the editor on top.
    editor()->onHeadDone();
    answer(LassoViewController::kSaveSheetTag, -1);
    EXPECT_TRUE(results->results.empty());
    EXPECT_EQ(top(), editor());

    editor()->onHeadDone();
    answer(LassoViewController::kSaveSheetTag, 0); // "Apply"
    ASSERT_EQ(results->results.size(), 1u);
    EXPECT_EQ(results->results[0].saveType, 1);
    auto image = results->results[0].image;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(lassoAlphaAt(*image, 0, 0), 0); // outside the loop
    EXPECT_EQ(lassoAlphaAt(*image, image->pixelWidth() / 2, image->pixelHeight() / 2), 255);

    // A second cut, with the editor still on the stack, goes back to the same editor without an
    // interstitial and without stacking it twice.
    TavikAD::popToViewController(lasso, false);
    loop().runFor(1);
    drawLoop();
    answer(LassoViewController::kLassoSheetTag, 0);
    auto stack = TavikAD::sharedInstance()->viewControllers();
    EXPECT_EQ(std::count(stack.begin(), stack.end(), editor()), 1);
    EXPECT_EQ(top(), editor());
    EXPECT_EQ(VideoAD::instance()->hitCount(), 0);
    lasso->onNext(); // again from under the editor: popped back to, not pushed
    loop().runFor(1);
    stack = TavikAD::sharedInstance()->viewControllers();
    EXPECT_EQ(std::count(stack.begin(), stack.end(), editor()), 1);

    // Cancel in the editor returns to the lasso screen.
    editor()->onHeadCancel();
    loop().runFor(1);
    EXPECT_EQ(top(), lasso);
    lasso->onBack();
    ASSERT_EQ(results->results.size(), 2u);
    EXPECT_EQ(results->results[1].saveType, 0);
    EXPECT_EQ(results->results[1].image, nullptr);
}

TEST_F(LassoViewControllerTest, NoLineOrAShortLinePassesTheWholePhoto) {
    const CGSize shown = lasso->imageViewForLasso()->frame().size;
    for (int points : {0, 2}) {
        SCOPED_TRACE(points);
        if (points > 0) drawLoop(points - 1);
        if (auto sheet = shownSheet(LassoViewController::kLassoSheetTag)) {
            answer(LassoViewController::kLassoSheetTag, 0);
        } else {
            lasso->onNext(); // the done button
            loop().runFor(1);
        }
        ASSERT_NE(editor(), nullptr);
        auto cut = editor()->forgroundImage();
        ASSERT_NE(cut, nullptr);
        EXPECT_NEAR(cut->size().width / cut->size().height, shown.width / shown.height, 0.01);
        EXPECT_EQ(lassoAlphaAt(*cut, 0, 0), 255);
        TavikAD::popToViewController(lasso, false);
        loop().runFor(1);
    }
}

TEST_F(LassoViewControllerTest, APhotoWithoutAreaIsRefusedAndTheTipBubbleGoesWhenTapped) {
    LogCapture logs(true);
    auto before = lasso->originalLassoImage();
    lasso->setOriginalLassoImage(nullptr);
    lasso->setOriginalLassoImage(UIImage::imageWithPixels(0, 5, {}));
    EXPECT_EQ(logs.count("needs a photo with a width and a height", LogFlagError), 2);
    EXPECT_EQ(lasso->originalLassoImage(), before);

    auto tip = UIPopTipView::createWithMessage("Draw around the part to keep");
    tip->setDelegate(lasso);
    tip->presentPointingAtView(*lasso->doneButton(), *lasso->view(), false);
    lasso->popTipViewWasDismissedByUser(*tip);
    loop().runFor(1);
    EXPECT_EQ(tip->superview(), nullptr);
}

} // namespace

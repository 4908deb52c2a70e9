// Action sheets: button indexes (destructive first, cancel last), the tapped index and tag reported, a
// popover from a rectangle on iPad only, and no sheet without a controller to show from.

#include "UITestSupport.h"

#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIPopoverPresentationController.h"
#include "platform/ui/UIViewController.h"
#include "support/LogCapture.h"

namespace {

// Keeps what the sheet reports to its delegate. The clicks are stored as pairs in arrival order,
// so a single comparison in the tap test covers the tag, the index and how many clicks came;
// dismissals are counted apart, so a missing or doubled dismissal shows up too.
class SheetListener : public UIActionSheetDelegate {
public:
    std::vector<std::pair<int, long>> clicks; // tag, index
    int dismissals = 0;
    void actionSheetClickedButtonAtIndex(UIActionSheet& sheet, long index) override {
        clicks.emplace_back(sheet.tag(), index);
    }
    void actionSheetDidDismissWithButtonIndex(UIActionSheet&, long) override { ++dismissals; }
};

class UIActionSheetTests : public UITest {
protected:
    // The class-wide sheet state is cleared at both ends of a test. The record behind
    // shownForTesting() is shared by all sheets, so without this the count of one expected in the
    // tap test could include sheets from another test.
    void SetUp() override {
        UITest::SetUp();
        UIActionSheet::resetForTesting();
    }
    void TearDown() override {
        UIActionSheet::resetForTesting();
        UITest::TearDown();
    }
    // Called by the tests themselves and not by SetUp, because the iPad test has to switch the
    // device profile before the window is made, and the refusal test needs no window. Running the
    // pending work at the end lets anything queued by setting the root controller happen before a
    // sheet is shown.
    void showWindow() {
        window = makeWindow();
        root = std::make_shared<UIViewController>();
        window->setRootViewController(root);
        RunLoop::main().runPending();
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
};

} // namespace

TEST_F(UIActionSheetTests, ButtonsAreIndexedDestructiveFirstAndCancelLast) {
    struct Case {
        const char* name;
        std::optional<std::string> cancel, destructive;
        std::vector<std::string> others;
        long cancelIndex, destructiveIndex, firstOther;
    };
    // The expected numbers follow the order destructive, others, cancel. In the "destructive" case
    // Delete is 0, Keep is 1 and Cancel is 2; in "save sheet" the three others take 0 to 2, which
    // puts Cancel at 3. A kind of button that is absent has the index -1, as the first other
    // button has in "cancel only".
    const std::vector<Case> cases = {
        {"cancel and one", "Cancel", std::nullopt, {"Use"}, 1, -1, 0},
        {"save sheet",
         "Cancel",
         std::nullopt,
         {"Apply", "Save to Foreground Gallery", "Save to Photo Album"},
         3,
         -1,
         0},
        {"destructive", "Cancel", "Delete", {"Keep"}, 2, 0, 1},
        {"cancel only", "Cancel", std::nullopt, {}, 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = UIActionSheet::create(std::nullopt, nullptr, c.cancel, c.destructive, c.others);
        EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex);
        EXPECT_EQ(sheet->firstOtherButtonIndex(), c.firstOther);
        EXPECT_EQ(sheet->buttonTitleAtIndex(c.cancelIndex), "Cancel");
        // The largest case has four buttons, so 99 is out of range in each of them and asks for a
        // title that no button has.
        EXPECT_EQ(sheet->buttonTitleAtIndex(99), "");
    }
}

TEST_F(UIActionSheetTests, ATapReportsItsIndexWithTheSheetsTagThenTheSheetGoes) {
    showWindow();
    auto listener = std::make_shared<SheetListener>();
    auto sheet = UIActionSheet::create(std::nullopt, listener, "Cancel", std::nullopt, {"Use"});
    sheet->setTag(2015);
    sheet->setActionSheetStyle(UIActionSheetStyle::BlackOpaque);
    // An ASSERT, since the rest of the test looks at the controller that this call puts on screen.
    ASSERT_TRUE(sheet->showFromRect(CGRectMake(10, 10, 40, 40), root->view(), true));
    RunLoop::main().runFor(1);
    auto shown = std::dynamic_pointer_cast<UIAlertController>(root->presentedViewController());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->preferredStyle(), UIAlertControllerStyle::ActionSheet);
    EXPECT_NE(shown->modalPresentationStyle(), UIModalPresentationStyle::Popover)
        << "a phone shows it in the view";

    // Index 0 is "Use": there is no destructive button, and Cancel comes after the others at 1.
    ASSERT_TRUE(sheet->tapButtonAtIndex(0));
    RunLoop::main().runFor(1);
    EXPECT_EQ(listener->clicks, (std::vector<std::pair<int, long>>{{2015, 0}}));
    EXPECT_EQ(listener->dismissals, 1);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(sheet->tapButtonAtIndex(0)) << "a closed sheet takes no taps";
    // The record lists sheets that were shown, not those still visible: it holds this one even
    // though isVisible() has just turned false.
    EXPECT_EQ(UIActionSheet::shownForTesting().size(), 1u);
}

TEST_F(UIActionSheetTests, OnIPadTheSheetIsAPopoverFromTheRectangle) {
    // The profile has to change before showWindow() and before the sheet is made, so that the
    // window, its controller and the choice between a popover and a phone sheet all see an iPad.
    DeviceProfile::setCurrent(*DeviceProfile::named("ipad"));
    UIDevice::currentDevice().resetForTesting();
    showWindow();
    auto sheet = UIActionSheet::create(std::nullopt, nullptr, "Cancel", std::nullopt, {"Apply"});
    ASSERT_TRUE(sheet->showFromRect(CGRectMake(300, 20, 60, 40), root->view(), true));
    RunLoop::main().runFor(1);
    auto shown = root->presentedViewController();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->modalPresentationStyle(), UIModalPresentationStyle::Popover);
    auto popover = shown->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->sourceView(), root->view());
    EXPECT_EQ(popover->sourceRect().origin.x, 300);
    // Closes the sheet by its cancel button, index 1 here because Apply is 0, and runs the loop so
    // that the closing can finish while the window and the controller still exist.
    sheet->tapButtonAtIndex(sheet->cancelButtonIndex());
    RunLoop::main().runFor(1);
}

TEST_F(UIActionSheetTests, NoControllerToShowFromIsRefusedWithALine) {
    // The capture is in place before the sheet is shown, since the refusal logs its line during
    // showInView().
    LogCapture capture(true);
    auto orphan = UIView::create(CGRectMake(0, 0, 10, 10));
    auto sheet = UIActionSheet::create("Title", nullptr, "Cancel", std::nullopt, {});
    EXPECT_FALSE(sheet->showInView(orphan));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(capture.contains("An action sheet needs a view in a window", LogFlagError));
}

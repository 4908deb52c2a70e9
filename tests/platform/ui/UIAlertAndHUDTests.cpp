/*
 * Checks the pieces that appear on top of a screen: alerts and action sheets, the older alert
 * view, popovers in both their forms, and the progress HUD. The alert tests share a fixture that
 * puts a root controller in a window; they present something from it, tap by index or by a touch
 * in the window, and then compare what handlers and delegates recorded with what is still
 * presented. The popover tests switch to an iPad profile first and build a window of their own,
 * because the fixture's window was made for a phone. Time passes only when a test runs the main
 * run loop, which is how fades, delayed hides and pauses between taps are stepped through.
 */
#include "UITestSupport.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIPopoverController.h"
#include "platform/ui/UIPopoverPresentationController.h"
#include "platform/ui/UIProgressHUD.h"
#include "platform/ui/UIViewController.h"

namespace {

// Writes the three callbacks into one list with the button index, so that a test can check their
// order as well as their arguments.
class AlertLog : public UIAlertViewDelegate {
public:
    std::vector<std::string> calls;
    void alertViewClickedButtonAtIndex(UIAlertView&, long i) override {
        calls.push_back("clicked " + std::to_string(i));
    }
    void alertViewWillDismissWithButtonIndex(UIAlertView&, long i) override {
        calls.push_back("willDismiss " + std::to_string(i));
    }
    void alertViewDidDismissWithButtonIndex(UIAlertView&, long i) override {
        calls.push_back("didDismiss " + std::to_string(i));
    }
};

// A popover delegate with a switch: while allow is false a tap outside is refused, and dismissed
// shows whether the popover then reported a closing.
class KeepPopover : public UIPopoverPresentationControllerDelegate {
public:
    int dismissed = 0;
    bool allow = true;
    bool popoverPresentationControllerShouldDismissPopover(UIPopoverPresentationController&) override {
        return allow;
    }
    void popoverPresentationControllerDidDismissPopover(UIPopoverPresentationController&) override {
        ++dismissed;
    }
};

} // namespace

class AlertTest : public UITest {
protected:
    // The class-wide records of alerts and alert views are emptied before the window is made, so
    // the counts in the tests start from zero. Both are emptied again in TearDown, ahead of the
    // base class's own clean-up.
    void SetUp() override {
        UITest::SetUp();
        UIAlertController::resetForTesting();
        UIAlertView::resetForTesting();
        window = makeWindow();
        root = std::make_shared<UIViewController>();
        window->setRootViewController(root);
    }
    void TearDown() override {
        UIAlertController::resetForTesting();
        UIAlertView::resetForTesting();
        UITest::TearDown();
    }
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
};

TEST_F(AlertTest, AlertIsRecordedAndItsActionRunsAfterItCloses) {
    auto alert = UIAlertController::alertControllerWithTitle("Hint", "Something happened",
                                                             UIAlertControllerStyle::Alert);
    std::vector<std::string> calls;
    // The handler looks at root while it runs, so the text it stores tells whether the alert had
    // already gone by then.
    alert->addAction(
        UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyle::Cancel, [&](UIAlertAction& a) {
            calls.push_back(a.title() +
                            (root->presentedViewController() ? " while shown" : " after closing"));
        }));
    // A second cancel action is ignored and not swapped in for the first: the count stays at 1,
    // and the tap below still runs the first one's handler.
    alert->addAction(UIAlertAction::actionWithTitle("Again", UIAlertActionStyle::Cancel));
    EXPECT_EQ(alert->actions().size(), 1u) << "one cancel action only";
    alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyle::Default,
                                                    [&](UIAlertAction& a) { calls.push_back(a.title()); }));
    root->presentViewController(alert, true);
    ASSERT_EQ(UIAlertController::presentedForTesting().size(), 1u);
    EXPECT_EQ(UIAlertController::presentedForTesting()[0], alert);
    EXPECT_EQ(root->view()->window(), window) << "an alert does not take its presenter away";

    // The alert holds Cancel at 0 and OK at 1, in the order they were added, so 5 is out of range:
    // the tap returns false and runs no handler, as the single entry in calls shows afterwards.
    EXPECT_FALSE(alert->tapActionAtIndex(5));
    EXPECT_TRUE(alert->tapActionAtIndex(0));
    EXPECT_EQ(calls, (std::vector<std::string>{"Cancel after closing"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(alert->view()->superview(), nullptr);
}

TEST_F(AlertTest, ATouchOnAnAlertButtonTapsItsAction) {
    auto alert = UIAlertController::alertControllerWithTitle("Title", "", UIAlertControllerStyle::Alert);
    int taps = 0;
    alert->addAction(
        UIAlertAction::actionWithTitle("OK", UIAlertActionStyle::Default, [&](UIAlertAction&) { ++taps; }));
    root->presentViewController(alert, false);
    // The button's frame is read further down to find where to tap, so the layout must be done
    // first.
    window->layoutIfNeeded();
    // The only button spans the bottom of the centred box.
    std::shared_ptr<UIView> button;
    // A depth-first walk through the alert's views. It keeps the last control it meets, which is
    // unambiguous only because this alert has a single action.
    std::vector<std::shared_ptr<UIView>> stack{alert->view()};
    while (!stack.empty()) {
        auto v = stack.back();
        stack.pop_back();
        if (dynamic_cast<UIControl*>(v.get())) button = v;
        for (const auto& s : v->subviews())
            stack.push_back(s);
    }
    ASSERT_TRUE(button);
    // Converting to a null view gives window coordinates, the ones tapAt() takes. The frame from
    // the button itself would be relative to its superview and would miss.
    const CGRect frame = button->convertRectToView(button->bounds(), nullptr);
    EXPECT_NEAR(CGRectGetMidX(frame), 160, 1) << "centred in the 320-point window";
    window->tapAt({CGRectGetMidX(frame), CGRectGetMidY(frame)});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // Taps outside an alert do nothing; outside an action sheet they cancel.
    auto sheet = UIAlertController::alertControllerWithTitle("", "", UIAlertControllerStyle::ActionSheet);
    int cancels = 0;
    sheet->addAction(UIAlertAction::actionWithTitle("Share", UIAlertActionStyle::Default));
    sheet->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyle::Cancel,
                                                    [&](UIAlertAction&) { ++cancels; }));
    root->presentViewController(sheet, false);
    RunLoop::main().runFor(1);
    window->tapAt({200, 50});
    EXPECT_EQ(cancels, 1);
    // Two, although the alert and the sheet are both closed by now: the list records what has been
    // presented since the last reset.
    EXPECT_EQ(UIAlertController::presentedForTesting().size(), 2u);
}

TEST_F(AlertTest, AlertViewReportsButtonIndicesToItsDelegate) {
    auto delegate = std::make_shared<AlertLog>();
    // The cancel title takes index 0 and the others follow, which makes More 1 and Rate 2. An
    // action sheet differs here, as it puts its cancel button last.
    auto alert = UIAlertView::create("Hint", "Message", delegate, std::string("I know"), {"More", "Rate"});
    EXPECT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "Rate");
    alert.reset();
    // The alert is shown from a temporary, so no pointer in the test owns it once the statement
    // ends. It has to survive by being shown, as the check below confirms.
    UIAlertView::create("Hint", "Message", delegate, std::string("I know"), {"More", "Rate"})->show();
    auto shown = UIAlertView::shownForTesting();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0]->isVisible()) << "kept alive while shown";
    EXPECT_TRUE(shown[0]->tapButtonAtIndex(2));
    // A single tap makes all three calls, in this order and with the same index: the click comes
    // before either dismissal call.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked 2", "willDismiss 2", "didDismiss 2"}));
    EXPECT_FALSE(shown[0]->isVisible());
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // Without a cancel title the other buttons start at 0.
    auto plain = UIAlertView::create("t", "m", nullptr, std::nullopt, {"A", "B"});
    EXPECT_EQ(plain->cancelButtonIndex(), -1);
    EXPECT_EQ(plain->firstOtherButtonIndex(), 0);
}

TEST_F(AlertTest, PopoverOnAPadSitsByItsSourceAndClosesOnATapOutside) {
    auto pad = DeviceProfile::named("ipad");
    ASSERT_TRUE(pad);
    // The profile is switched before the window and its controllers are made, and the window gets
    // the iPad's portrait size of 768 by 1024 points.
    DeviceProfile::setCurrent(*pad);
    auto padWindow = makeWindow({{0, 0}, {768, 1024}});
    auto padRoot = std::make_shared<UIViewController>();
    padWindow->setRootViewController(padRoot);
    auto anchor = UIView::create({{100, 100}, {40, 40}});
    padRoot->view()->addSubview(anchor);

    auto content = std::make_shared<UIViewController>();
    // The style comes first: as in UIKit, a controller offers a popover presentation controller
    // when its modal style is Popover. Source, delegate and size are then set before presenting,
    // since they decide where the popover goes.
    content->setModalPresentationStyle(UIModalPresentationStyle::Popover);
    content->setPreferredContentSize({300, 200});
    auto popover = content->popoverPresentationController();
    ASSERT_TRUE(popover);
    popover->setSourceView(anchor);
    popover->setSourceRect(anchor->bounds());
    auto delegate = std::make_shared<KeepPopover>();
    popover->setDelegate(delegate);
    padRoot->presentViewController(content, false);
    // Below the anchor, pushed in from the left edge.
    EXPECT_EQ(content->view()->frame(), CGRectMake(10, 140, 300, 200));
    EXPECT_EQ(popover->arrowDirection(), UIPopoverArrowDirectionUp);
    EXPECT_EQ(padRoot->view()->window(), padWindow) << "a popover leaves its presenter on screen";

    // With the delegate refusing, a tap outside leaves the popover presented. The second between
    // the taps keeps the next one from counting as a quick repeat of the first.
    delegate->allow = false;
    padWindow->tapAt({600, 900});
    EXPECT_EQ(padRoot->presentedViewController(), content);
    delegate->allow = true;
    RunLoop::main().runFor(1);
    padWindow->tapAt({600, 900});
    RunLoop::main().runFor(1);
    EXPECT_EQ(padRoot->presentedViewController(), nullptr);
    // One and not two: the refused tap must not be reported as a dismissal.
    EXPECT_EQ(delegate->dismissed, 1);
}

// Counts the closings that the older popover controller reports, so that one made in code can be
// told from one made by a tap outside.
class PopoverLog : public UIPopoverControllerDelegate {
public:
    int dismissed = 0;
    void popoverControllerDidDismissPopover(UIPopoverController&) override { ++dismissed; }
};

TEST_F(AlertTest, LegacyPopoverControllerPresentsFromTheViewsController) {
    auto pad = DeviceProfile::named("ipad");
    ASSERT_TRUE(pad);
    DeviceProfile::setCurrent(*pad);
    auto padWindow = makeWindow({{0, 0}, {768, 1024}});
    auto screen = std::make_shared<UIViewController>();
    padWindow->setRootViewController(screen);
    auto button = UIView::create({{600, 900}, {60, 60}});
    screen->view()->addSubview(button);

    auto popover = UIPopoverController::create(std::make_shared<UIViewController>());
    auto delegate = std::make_shared<PopoverLog>();
    popover->setDelegate(delegate);
    // The fresh view is in no window and belongs to no controller, so there is nothing to present
    // from and the call returns false.
    EXPECT_FALSE(popover->presentPopoverFromRect({{0, 0}, {10, 10}}, UIView::create(),
                                                 UIPopoverArrowDirectionAny, false));
    // The button ends at y = 960 in a window 1024 points high, which leaves 64 points beneath it.
    // The popover therefore goes above the button and its arrow points down.
    ASSERT_TRUE(popover->presentPopoverFromRect(button->bounds(), button, UIPopoverArrowDirectionAny, false));
    EXPECT_EQ(popover->popoverArrowDirection(), UIPopoverArrowDirectionDown) << "no room below the button";
    popover->dismissPopoverAnimated(false);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(delegate->dismissed, 0) << "closing in code tells nobody";

    // The same popover object can be presented again after it was closed. This time the tap
    // outside closes it, and that is the closing the delegate hears of.
    popover->presentPopoverFromRect(button->bounds(), button, UIPopoverArrowDirectionAny, false);
    padWindow->tapAt({20, 20});
    RunLoop::main().runFor(1);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(delegate->dismissed, 1);
}

using HUDTest = UITest;

TEST_F(HUDTest, ShowFindHideAndDelayedHide) {
    auto window = makeWindow();
    auto host = UIView::create({{0, 0}, {320, 480}});
    window->addSubview(host);
    // With no HUD in the host, the lookup gives null and hiding returns false, so hiding one that
    // was never shown is allowed.
    EXPECT_EQ(UIProgressHUD::HUDForView(host), nullptr);
    EXPECT_FALSE(UIProgressHUD::hideHUDForView(host, false));

    auto first = UIProgressHUD::showHUDAddedTo(host, true);
    // Adding a HUD does not replace the one already there: both stay in the host, and first is
    // found again once second has gone.
    auto second = UIProgressHUD::showHUDAddedTo(host, false);
    EXPECT_EQ(UIProgressHUD::HUDForView(host), second) << "the last added is the top-most";
    EXPECT_EQ(second->frame(), host->bounds());
    // The point is in the corner, away from the box in the middle. The HUD is hit there because
    // its frame fills the host, so views beneath it get no touches while it is up.
    EXPECT_EQ(window->hitTest({10, 10}, nullptr), second) << "a HUD takes the touches";

    second->setMode(UIProgressHUDMode::AnnularDeterminate);
    // Progress is held at 1 at the top, so 1.5 is stored as 1.
    second->setProgress(1.5f);
    EXPECT_FLOAT_EQ(second->progress(), 1);
    second->setTag(1023);
    second->setLabelText("Loading");
    // A hide without animation after 6 seconds. At 5.9 the HUD is still found; 0.2 later, at 6.1,
    // it has gone and the lookup gives the one below.
    second->hide(false, 6);
    RunLoop::main().runFor(5.9);
    EXPECT_EQ(UIProgressHUD::HUDForView(host), second);
    RunLoop::main().runFor(0.2);
    EXPECT_EQ(UIProgressHUD::HUDForView(host), first);

    bool completed = false;
    first->setCompletionBlock([&] { completed = true; });
    // An animated hide returns true at once but leaves the HUD in its host until the fade ends.
    // The extra 0.05 seconds below puts the check past the end of the fade, when the HUD is
    // removed and the completion block has run.
    EXPECT_TRUE(UIProgressHUD::hideHUDForView(host, true));
    EXPECT_EQ(first->superview(), host) << "fading out";
    RunLoop::main().runFor(UIProgressHUD::kFadeDuration + 0.05);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_TRUE(completed);

    // A show before a delayed hide fires cancels it.
    auto third = UIProgressHUD::showHUDAddedTo(host, false);
    third->hide(false, 1);
    third->show(false);
    // Two seconds is well past the delay of one, so a hide that was still waiting would have taken
    // the HUD away by now.
    RunLoop::main().runFor(2);
    EXPECT_EQ(UIProgressHUD::HUDForView(host), third);
}

TEST_F(HUDTest, HUDDrawsItsBoxInTheMiddle) {
    auto host = UIView::create({{0, 0}, {200, 200}});
    auto hud = UIProgressHUD::showHUDAddedTo(host, false);
    hud->setMode(UIProgressHUDMode::Text);
    hud->setLabelText("Saved");
    auto image = host->renderToImage(1);
    ASSERT_TRUE(image);
    // At scale 1 the picture is 200 pixels wide with four bytes to a pixel, and the fourth is
    // alpha. For (100, 100) that is byte 4 * (100 * 200 + 100) + 3 = 80403. The width is written
    // into the formula, so it has to change with the host's size.
    auto alphaAt = [&](int x, int y) { return image->pixels()[std::size_t(4 * (y * 200 + x) + 3)]; };
    // A lower bound and not an exact value, which leaves room for a box that is partly
    // see-through.
    EXPECT_GT(alphaAt(100, 100), 150) << "the dark box";
    EXPECT_EQ(alphaAt(5, 5), 0) << "clear around it";
}

/*
 * Checks the order in which view controllers load, appear, disappear and lay out when they become
 * a window's root, present, dismiss, push, pop or hold children. The logging controllers of a test
 * share one log owned by the fixture, so a single comparison covers the order between controllers
 * as well as the calls of one. A test usually sets up its scene, clears the log, performs one
 * change and compares what was written since. Non-animated changes are checked straight after the
 * call, while animated ones need the main run loop to be run past the transition's duration.
 */
#include "UITestSupport.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIViewControllerContextTransitioning.h"

namespace {

using Log = std::vector<std::string>;

// Writes its life-cycle calls, prefixed with its name, into a shared log.
class LoggingController : public UIViewController {
public:
    // The log is kept by reference, so every controller given the same log adds to one sequence
    // and a test can see which of two controllers was called first.
    LoggingController(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    // Unlike the overrides below, this one passes on to the base class, which supplies the view.
    // The entry is written first, so it stands before whatever the base call sets off.
    void loadView() override {
        log_.push_back(name_ + " loadView");
        UIViewController::loadView();
    }
    void viewDidLoad() override { log_.push_back(name_ + " viewDidLoad"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + " willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + " didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + " willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + " didDisappear"); }
    void viewWillLayoutSubviews() override { log_.push_back(name_ + " willLayout"); }
    void viewDidLayoutSubviews() override { log_.push_back(name_ + " didLayout"); }
    // A null parent means the controller was taken out of its container, and it gets its own
    // wording so that both directions can be told apart in the log.
    void didMoveToParentViewController(UIViewController* parent) override {
        log_.push_back(name_ + (parent ? " didMoveToParent" : " didMoveToNoParent"));
    }

private:
    std::string name_;
    Log& log_;
};

// Slides nothing: records that it ran and ends when told.
class ManualAnimator : public UIViewControllerAnimatedTransitioning {
public:
    // Set once the transition has been started, and null until then. Holding it here lets the test
    // finish the transition whenever it likes.
    std::shared_ptr<UIViewControllerContextTransitioning> context;
    double transitionDuration(const UIViewControllerContextTransitioning&) const override { return 1; }
    // Only stores the context and never completes it, so the transition stays open until the test
    // calls completeTransition on the stored object.
    void animateTransition(const std::shared_ptr<UIViewControllerContextTransitioning>& c) override {
        context = c;
    }
};

// Hands the same animator out for each operation and records what the navigation controller asked
// for and what it reported as shown.
class CustomPush : public UINavigationControllerDelegate {
public:
    std::shared_ptr<ManualAnimator> animator = std::make_shared<ManualAnimator>();
    std::vector<UINavigationControllerOperation> operations;
    Log shown;
    std::shared_ptr<UIViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(UINavigationController&,
                                                        UINavigationControllerOperation op, UIViewController&,
                                                        UIViewController&) override {
        operations.push_back(op);
        return animator;
    }
    void navigationControllerDidShowViewController(UINavigationController&, UIViewController& vc,
                                                   bool) override {
        // Records the title, which ControllerTest::make sets to the controller's name, so this
        // list can be compared with plain names.
        shown.push_back(vc.title());
    }
};

// Copies the lines that don't contain the word and keeps their order. The match is a
// case-sensitive search for a substring, so it also looks inside the controller's name: "Parent"
// drops "child didMoveToParent" but leaves "parent willAppear".
Log without(const Log& log, const std::string& word) {
    Log out;
    for (const auto& line : log) {
        if (line.find(word) == std::string::npos) out.push_back(line);
    }
    return out;
}

} // namespace

// Gives each test a window that is already showing, so a root controller set on it appears at
// once, and an empty log shared by the controllers from make(). The filter word "oad" catches both
// "loadView" and "viewDidLoad", whose L differs in case.
class ControllerTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // Made after the base class has finished its own set-up.
        window = makeWindow();
    }
    std::shared_ptr<LoggingController> make(const std::string& name) {
        auto vc = std::make_shared<LoggingController>(name, log);
        vc->setTitle(name);
        return vc;
    }
    // The appearance calls only.
    Log appearance() const { return without(without(without(log, "Layout"), "oad"), "Parent"); }

    std::shared_ptr<UIWindow> window;
    Log log;
};

// The first call of view() loads the view and the second only returns it, so the log holds a
// single pair of load entries. No window is involved.
TEST_F(ControllerTest, ViewLoadsOnceOnFirstUseAndLayoutCallbacksWrapLayoutSubviews) {
    auto a = make("A");
    EXPECT_FALSE(a->isViewLoaded());
    a->view();
    a->view();
    EXPECT_EQ(log, (Log{"A loadView", "A viewDidLoad"}));
    EXPECT_EQ(a->view()->bounds().size, CGSizeMake(414, 736)) << "the screen's size";
    log.clear();
    a->view()->setNeedsLayout();
    // Runs the layout requested one line earlier at once, without a turn of the run loop.
    a->view()->layoutIfNeeded();
    EXPECT_EQ(log, (Log{"A willLayout", "A didLayout"}));
}

// Uses a window of its own because the fixture's is already visible, which would hide the
// difference between setting a root controller and showing it.
TEST_F(ControllerTest, RootControllerAppearsWithTheWindowAndIsReplaced) {
    auto hidden = UIWindow::create({{0, 0}, {320, 480}});
    auto a = make("A");
    hidden->setRootViewController(a);
    EXPECT_EQ(appearance(), Log{}) << "a hidden window shows nothing";
    hidden->makeKeyAndVisible();
    EXPECT_EQ(appearance(), (Log{"A willAppear", "A didAppear"}));
    EXPECT_EQ(a->view()->frame(), hidden->bounds());
    EXPECT_EQ(UIApplication::sharedApplication().keyWindow(), hidden);

    log.clear();
    auto b = make("B");
    hidden->setRootViewController(b);
    // Replacing the root finishes the old controller completely before the new one starts.
    // Presenting and pushing interleave the two instead.
    EXPECT_EQ(appearance(), (Log{"A willDisappear", "A didDisappear", "B willAppear", "B didAppear"}));
    EXPECT_EQ(a->view()->superview(), nullptr);
}

TEST_F(ControllerTest, PresentAndDismissFullScreen) {
    auto a = make("A");
    window->setRootViewController(a);
    // Drops the entries A wrote when it became the root, so the next comparison sees the
    // presentation alone.
    log.clear();
    auto b = make("B");
    bool presented = false;
    // Without animation the completion block has run by the time the call returns, so the flag can
    // be checked without running the loop.
    a->presentViewController(b, false, [&] { presented = true; });
    EXPECT_TRUE(presented);
    EXPECT_EQ(appearance(), (Log{"A willDisappear", "B willAppear", "B didAppear", "A didDisappear"}));
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), a);
    EXPECT_EQ(a->view()->window(), nullptr) << "a full-screen presentation takes the presenter off screen";
    EXPECT_EQ(b->view()->superview(), window);

    log.clear();
    bool dismissed = false;
    b->dismissViewControllerAnimated(false, [&] { dismissed = true; });
    EXPECT_TRUE(dismissed);
    // As when presenting, the presented controller gets its did- call before the presenter does,
    // although here B is the one that leaves.
    EXPECT_EQ(appearance(), (Log{"B willDisappear", "A willAppear", "B didDisappear", "A didAppear"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(a->view()->superview(), window);
    EXPECT_EQ(b->view()->superview(), nullptr);
}

// The will- calls come at once, while the did- calls and the completion block wait for the end of
// the slide.
TEST_F(ControllerTest, AnimatedPresentationAppearsAfterTheSlide) {
    auto a = make("A");
    window->setRootViewController(a);
    log.clear();
    auto b = make("B");
    bool presented = false;
    a->presentViewController(b, true, [&] { presented = true; });
    EXPECT_TRUE(b->isBeingPresented());
    EXPECT_EQ(appearance(), (Log{"A willDisappear", "B willAppear"}));
    RunLoop::main().runFor(UIViewController::kPresentationDuration / 2);
    // The view's own centre already has its final value while the presentation layer still shows
    // the moving one. Since y grows downwards, a larger y means the view is still below its place.
    EXPECT_GT(b->view()->layer().presentationLayer().position.y, b->view()->center().y) << "sliding up";
    // Together with the half already run this makes one and a half durations, safely past the end.
    RunLoop::main().runFor(UIViewController::kPresentationDuration);
    EXPECT_TRUE(presented);
    EXPECT_FALSE(b->isBeingPresented());
    EXPECT_EQ(appearance(), (Log{"A willDisappear", "B willAppear", "B didAppear", "A didDisappear"}));

    // Over-full-screen keeps the presenter on screen, without disappear calls.
    a->dismissViewControllerAnimated(false);
    log.clear();
    auto c = make("C");
    c->setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
    a->presentViewController(c, false);
    EXPECT_EQ(appearance(), (Log{"C willAppear", "C didAppear"}));
    EXPECT_EQ(a->view()->window(), window);
}

// Builds the chain A, B, C and tries two presentations that must be turned down. A refused call
// leaves the existing state as it was, so D ends up without a presenter.
TEST_F(ControllerTest, PresentationChainAndItsRefusals) {
    auto a = make("A");
    window->setRootViewController(a);
    auto b = make("B"), c = make("C"), d = make("D");
    a->presentViewController(b, false);
    a->presentViewController(d, false);
    EXPECT_EQ(a->presentedViewController(), b) << "already presenting: refused";
    b->presentViewController(c, false);
    EXPECT_EQ(c->presentingViewController(), b);
    auto loose = make("loose");
    loose->presentViewController(d, false);
    EXPECT_EQ(d->presentingViewController(), nullptr) << "a presenter whose view is in no window";

    // Dismissing from the bottom closes the whole chain; the covered middle sees nothing.
    log.clear();
    bool done = false;
    a->dismissViewControllerAnimated(true, [&] { done = true; });
    // Only C was visible and only A comes back, so B gets no appearance calls although it is
    // closed as well.
    EXPECT_EQ(appearance(), (Log{"C willDisappear", "A willAppear"}));
    // The extra hundredth of a second carries the loop past the end of the animation.
    RunLoop::main().runFor(UIViewController::kPresentationDuration + 0.01);
    EXPECT_TRUE(done);
    EXPECT_EQ(appearance(), (Log{"C willDisappear", "A willAppear", "C didDisappear", "A didAppear"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentedViewController(), nullptr);
    // The views of B and C must both be gone, including that of B, which was covered.
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<UIView>>{a->view()}));
}

// The navigation controller itself doesn't log, so the entries come from the controllers on its
// stack.
TEST_F(ControllerTest, NavigationPushPopAndTheirAppearanceOrder) {
    auto root = make("root");
    auto nav = UINavigationController::create(root);
    window->setRootViewController(nav);
    EXPECT_EQ(appearance(), (Log{"root willAppear", "root didAppear"}));
    EXPECT_EQ(root->navigationController(), nav);

    log.clear();
    auto second = make("second");
    nav->pushViewController(second, false);
    // In a push the leaving controller gets its did- call first. A full-screen presentation does
    // it the other way round.
    EXPECT_EQ(appearance(),
              (Log{"root willDisappear", "second willAppear", "root didDisappear", "second didAppear"}));
    EXPECT_EQ(nav->topViewController(), second);
    EXPECT_EQ(second->view()->superview(), nav->view());
    // A covered controller stays on the stack, but its view is taken out of the navigation
    // controller's view.
    EXPECT_EQ(root->view()->superview(), nullptr);

    // Animated: the slide takes its time before the did- calls.
    log.clear();
    auto third = make("third");
    nav->pushViewController(third, true);
    EXPECT_EQ(appearance(), (Log{"second willDisappear", "third willAppear"}));
    RunLoop::main().runFor(UINavigationController::kTransitionDuration + 0.01);
    EXPECT_EQ(appearance(),
              (Log{"second willDisappear", "third willAppear", "second didDisappear", "third didAppear"}));

    // Pop to the root: only the top is seen leaving.
    log.clear();
    auto popped = nav->popToRootViewControllerAnimated(false);
    // The removed controllers are returned from the bottom of the stack upwards. The second one
    // was covered, so it is in this list but not in the appearance log.
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<UIViewController>>{second, third}));
    EXPECT_EQ(appearance(),
              (Log{"third willDisappear", "root willAppear", "third didDisappear", "root didAppear"}));
    EXPECT_EQ(third->parentViewController(), nullptr);
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<UIViewController>>{root}));
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr) << "the root stays";
    // The third controller has already left the stack, so there is nothing to pop to and the
    // result is empty.
    EXPECT_TRUE(nav->popToViewController(third, false).empty());

    // Pushing the same controller twice is refused.
    nav->pushViewController(second, false);
    nav->pushViewController(second, false);
    // The root and one copy of the second controller.
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

// With a delegate that supplies an animator, the navigation controller starts the transition and
// then leaves its end to the context.
TEST_F(ControllerTest, NavigationUsesTheDelegatesTransitionAnimator) {
    auto root = make("root");
    auto nav = UINavigationController::create(root);
    window->setRootViewController(nav);
    auto custom = std::make_shared<CustomPush>();
    nav->setDelegate(custom);
    log.clear();
    auto next = make("next");
    nav->pushViewController(next, true);
    // Stops the test here if the animator was never started, since the lines below go through this
    // pointer.
    ASSERT_TRUE(custom->animator->context);
    auto context = custom->animator->context;
    EXPECT_EQ(context->containerView(), nav->view());
    EXPECT_EQ(context->fromViewController(), root);
    EXPECT_EQ(context->toViewController(), next);
    // The animator adds no views itself, so the incoming view must have been put in place for it.
    EXPECT_EQ(next->view()->superview(), nav->view());
    // Five seconds is well beyond the one second the animator gives as its duration, which shows
    // that the duration alone doesn't end the transition.
    RunLoop::main().runFor(5);
    EXPECT_EQ(appearance(), (Log{"root willDisappear", "next willAppear"})) << "waits for the animator";
    // Releases both did- calls and the delegate's did-show report, all before the call returns.
    context->completeTransition(true);
    EXPECT_EQ(appearance(),
              (Log{"root willDisappear", "next willAppear", "root didDisappear", "next didAppear"}));
    EXPECT_EQ(custom->shown, (Log{"next"}));
    EXPECT_EQ(custom->operations,
              (std::vector<UINavigationControllerOperation>{UINavigationControllerOperation::Push}));
    // A non-animated pop does not ask for an animator.
    nav->popViewControllerAnimated(false);
    // Still the single push from before.
    EXPECT_EQ(custom->operations.size(), 1u);
}

// A child gets appearance calls only if its view lies inside its parent's view. Being in the list
// of children is not enough, as the off-screen child shows by logging nothing.
TEST_F(ControllerTest, ChildControllersFollowTheirParentsAppearance) {
    auto parent = make("parent");
    auto child = make("child");
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.get());
    auto offscreenChild = make("offscreen");
    parent->addChildViewController(offscreenChild); // its view is not in the parent's
    log.clear();
    window->setRootViewController(parent);
    // Each phase reaches the parent before the child, and both will- calls come before the first
    // did- call.
    EXPECT_EQ(appearance(),
              (Log{"parent willAppear", "child willAppear", "parent didAppear", "child didAppear"}));
    child->removeFromParentViewController();
    // Reads the raw log because appearance() filters out entries with "Parent" in them.
    EXPECT_EQ(log.back(), "child didMoveToNoParent");
    EXPECT_EQ(parent->childViewControllers(),
              (std::vector<std::shared_ptr<UIViewController>>{offscreenChild}));
}

// A presentation asked for by a controller on the stack is taken over by the navigation
// controller, so both ends of the link name that one and not the root.
TEST_F(ControllerTest, PresentingFromAChildUsesTheTopAncestor) {
    auto root = make("root");
    auto nav = UINavigationController::create(root);
    window->setRootViewController(nav);
    auto modal = make("modal");
    root->presentViewController(modal, false);
    EXPECT_EQ(modal->presentingViewController(), nav);
    EXPECT_EQ(nav->presentedViewController(), modal);
    EXPECT_EQ(nav->visibleViewController(), modal);
    // A child of a presented controller dismisses the presentation.
    auto inner = make("inner");
    modal->addChildViewController(inner);
    // Neither the inner controller nor the modal above it presents anything, so the call closes
    // the modal itself.
    inner->dismissViewControllerAnimated(false);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

// Two containers are stacked here: nav holds root and pushed, and presents modal, which holds
// inner. Questions and dismissals from a child are answered by the nearest container that takes
// part in a presentation.
TEST_F(ControllerTest, ChildrenAnswerWhatTheirNearestPresentingAncestorPresents) {
    auto root = make("root");
    auto nav = UINavigationController::create(root);
    window->setRootViewController(nav);
    auto pushed = make("pushed");
    nav->pushViewController(pushed, false);
    EXPECT_EQ(pushed->presentedViewController(), nullptr);

    // The modal is a container too; its child presents from it in turn.
    auto inner = make("inner");
    auto modal = UINavigationController::create(inner);
    pushed->presentViewController(modal, false);
    EXPECT_EQ(nav->presentedViewController(), modal);
    EXPECT_EQ(pushed->presentedViewController(), modal);
    // The root answers the same although it is covered by the pushed controller, because the
    // answer comes from their common container.
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(inner->presentingViewController(), nav);
    // The search stops at the modal, which presents nothing yet. It must not go on to nav and
    // report the modal as presented by its own child.
    EXPECT_EQ(inner->presentedViewController(), nullptr);
    EXPECT_EQ(modal->presentingViewController(), nav);

    auto above = make("above");
    inner->presentViewController(above, false);
    EXPECT_EQ(modal->presentedViewController(), above);
    EXPECT_EQ(inner->presentedViewController(), above) << "the nearest presenting ancestor answers";
    EXPECT_EQ(pushed->presentedViewController(), modal);
    EXPECT_EQ(above->presentingViewController(), modal);

    // Dismissing from a child closes what its container presents, not the container itself.
    inner->dismissViewControllerAnimated(false);
    EXPECT_EQ(modal->presentedViewController(), nullptr);
    EXPECT_EQ(nav->presentedViewController(), modal);
    // Here the nearest presenting container is nav, so the modal itself is closed this time.
    pushed->dismissViewControllerAnimated(false);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(pushed->presentedViewController(), nullptr);
    EXPECT_EQ(modal->presentingViewController(), nullptr);
}

/*
 * Overlaps transitions on a navigation controller and checks that each one ends once, in order,
 * and that a completion belonging to an earlier one changes nothing. The controllers write their
 * appearance calls into one log owned by the fixture, so the order across controllers can be
 * compared as a whole. One test uses the built-in slide and moves the run loop's clock by hand;
 * the other installs an animator that holds its contexts, so the test decides when each transition
 * completes. The log is cleared after the preparing steps, so that the comparisons see just the
 * calls under test.
 */
#include "UITestSupport.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIViewControllerContextTransitioning.h"

namespace uinavigationtransitiontests {

namespace {

using Log = std::vector<std::string>;

// Writes its appearance calls, prefixed with its name, into a shared log.
class AppearanceLogController : public UIViewController {
public:
    // The log is held by reference, so several controllers add to the same vector in call order.
    AppearanceLogController(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void viewWillAppear(bool) override { log_.push_back(name_ + " willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + " didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + " willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + " didDisappear"); }

private:
    std::string name_;
    Log& log_;
};

// Keeps every context it is given; the test ends them.
class HeldAnimator : public UIViewControllerAnimatedTransitioning {
public:
    // In the order the transitions began. Holding the shared pointers keeps a context usable after
    // its transition has been overtaken.
    std::vector<std::shared_ptr<UIViewControllerContextTransitioning>> contexts;
    double transitionDuration(const UIViewControllerContextTransitioning&) const override { return 1; }
    // Does not complete the context, so the transition stays open until the test ends it.
    void animateTransition(const std::shared_ptr<UIViewControllerContextTransitioning>& c) override {
        contexts.push_back(c);
    }
};

class HeldAnimatorDelegate : public UINavigationControllerDelegate {
public:
    // One animator serves every operation, which puts the contexts of successive pushes in one
    // list.
    std::shared_ptr<HeldAnimator> animator = std::make_shared<HeldAnimator>();
    std::shared_ptr<UIViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(UINavigationController&,
                                                        UINavigationControllerOperation, UIViewController&,
                                                        UIViewController&) override {
        return animator;
    }
};

} // namespace

class NavigationTransitionTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window = makeWindow();
        root = make("root");
        nav = UINavigationController::create(root);
        window->setRootViewController(nav);
        // Installing the root can write appearance calls of its own; the tests start from an empty
        // log.
        log.clear();
    }
    std::shared_ptr<AppearanceLogController> make(const std::string& name) {
        return std::make_shared<AppearanceLogController>(name, log);
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<AppearanceLogController> root;
    std::shared_ptr<UINavigationController> nav;
    Log log;
};

// A push or pop that cuts a running slide short ends that slide at once; the slide's own completion,
// arriving later, must not end the new one early.
TEST_F(NavigationTransitionTest, InterruptedSlideDoesNotEndTheNextOneEarly) {
    constexpr double kDuration = UINavigationController::kTransitionDuration;
    struct Case {
        const char* name;
        bool popSecond; // the second transition pops back instead of pushing another controller
    };
    for (const Case& c : {Case{"push then push", false}, Case{"push then pop", true}}) {
        SCOPED_TRACE(c.name);
        // Both cases share one controller, so the stack goes back to the root alone before each.
        nav->setViewControllers({root}, false);
        RunLoop::main().runFor(0.01);
        log.clear();

        auto first = make("first");
        nav->pushViewController(first, true);
        // A third of the way in, just the "will" half of each pair may have been logged.
        RunLoop::main().runFor(kDuration / 3);
        EXPECT_EQ(log, (Log{"root willDisappear", "first willAppear"}));

        auto second = make("second");
        std::shared_ptr<UIViewController> to = second;
        // A pop returns to the root, so the root gets a second willAppear after its didDisappear;
        // "second" then stays off the stack.
        if (c.popSecond) {
            nav->popViewControllerAnimated(true);
            to = root;
        } else {
            nav->pushViewController(second, true);
        }
        const std::string toName = c.popSecond ? "root" : "second";
        const Log started{"root willDisappear", "first willAppear",    "root didDisappear",
                          "first didAppear",    "first willDisappear", toName + " willAppear"};
        EXPECT_EQ(log, started) << "the first slide is finished before the second begins";
        ASSERT_TRUE(nav->isTransitioning());

        // The first slide's completion comes in on the next turns of the run loop.
        RunLoop::main().runFor(0.01);
        EXPECT_TRUE(nav->isTransitioning()) << "a stale completion ended the new slide";
        // With the 0.01 already run, this stops 0.04 short of the full duration, so the new slide
        // must still be going; the 0.05 below carries it 0.01 past the end.
        RunLoop::main().runFor(kDuration - 0.05);
        EXPECT_TRUE(nav->isTransitioning());
        EXPECT_EQ(log, started);

        RunLoop::main().runFor(0.05);
        EXPECT_FALSE(nav->isTransitioning());
        Log finished = started;
        finished.push_back("first didDisappear");
        finished.push_back(toName + " didAppear");
        EXPECT_EQ(log, finished);
        EXPECT_EQ(nav->topViewController(), to);
        EXPECT_EQ(to->view()->superview(), nav->view());
        EXPECT_TRUE(to->view()->transform() == CGAffineTransformIdentity);
        // Once settled, the view of the controller that left is out of the hierarchy.
        EXPECT_EQ(first->view()->superview(), nullptr);
        EXPECT_EQ(first->appearanceState(), UIViewController::AppearanceState::Disappeared);
        EXPECT_EQ(to->appearanceState(), UIViewController::AppearanceState::Appeared);
    }
}

TEST_F(NavigationTransitionTest, LateCompletionFromACustomAnimatorIsIgnored) {
    auto delegate = std::make_shared<HeldAnimatorDelegate>();
    nav->setDelegate(delegate);
    auto first = make("first");
    auto second = make("second");
    nav->pushViewController(first, true);
    // The first context is still open here, so this push has to end the first transition without
    // its animator's help.
    nav->pushViewController(second, true);
    ASSERT_EQ(delegate->animator->contexts.size(), 2u);
    log.clear();

    // The first animator finishes late: the second transition keeps running.
    delegate->animator->contexts[0]->completeTransition(true);
    // As long as the duration the animator states: neither the stale completion nor time passing
    // may end the second transition.
    RunLoop::main().runFor(1);
    EXPECT_TRUE(nav->isTransitioning());
    EXPECT_TRUE(log.empty());

    delegate->animator->contexts[1]->completeTransition(true);
    // A completion from the current context takes effect at once, with no turn of the run loop.
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(log, (Log{"first didDisappear", "second didAppear"}));
    EXPECT_EQ(second->view()->superview(), nav->view());
    EXPECT_EQ(first->view()->superview(), nullptr);
}

} // namespace uinavigationtransitiontests

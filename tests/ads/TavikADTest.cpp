/*
 * Checks how TavikAD creates its single root navigation controller and how its static operations
 * push, pop, present, dismiss and log. The fixture resets the shared singletons and puts the run
 * loop on a manual clock, so an animation advances only when a test runs the loop. launch() builds
 * the root through the factory, shows it in a window and pushes a first screen. Recording screens
 * write their appearance calls into the fixture's list, which lets a test compare the order of
 * events across several controllers. The tests then read navigation state, layer values, that list
 * and the captured log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/TavikAD.h"
#include "foundation/ControllerHooks.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/GADRewardBasedVideoAd.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationTransition.h"
#include "platform/ui/UINavigationTransitionDelegate.h"
#include "platform/ui/UITransitioningViewController.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "support/LogCapture.h"

namespace tavikadpresentationtest {

namespace {

using Calls = std::vector<std::string>;

// Writes its appearance calls, prefixed with its name, into a shared list.
template <class Base> class Recording : public Base {
public:
    // Keeps a reference to the list, so the list must outlive every screen that writes to it.
    Recording(std::string name, Calls& calls) : name_(std::move(name)), calls_(calls) {}
    // The four overrides replace the base versions without calling them and drop the animated
    // flag; an entry tells only which screen was called and in what order.
    void viewWillAppear(bool) override { calls_.push_back(name_ + " willAppear"); }
    void viewDidAppear(bool) override { calls_.push_back(name_ + " didAppear"); }
    void viewWillDisappear(bool) override { calls_.push_back(name_ + " willDisappear"); }
    void viewDidDisappear(bool) override { calls_.push_back(name_ + " didDisappear"); }

private:
    std::string name_;
    Calls& calls_;
};

using Screen = Recording<UITransitioningViewController>;
using PlainScreen = Recording<UIViewController>;

// Two distinct types, so that the class names printed for a chain of presented controllers can be
// told apart.
class PresentedScreen : public UIViewController {};
class OtherPresentedScreen : public UIViewController {};

// Reads the presentation layer, which holds the values of a running animation, rather than the
// view's own properties, which may already have their final values.
bool atRest(const UIView& view) {
    const auto p = view.layer().presentationLayer();
    return p.transform == CGAffineTransformIdentity && p.opacity == 1;
}

// 2001-01-01 plus 500,000,000 seconds, so absolute times are easy to read.
constexpr double kWallTime = 978307200.0 + 5e8;

} // namespace

class TavikADTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        // Set before any factory call because the factory records the time: kWallTime less
        // 978307200 gives the 5e8 expected as adSystemInitTime.
        RunLoop::main().setWallTime(kWallTime);
        DeviceProfile::resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        UIDevice::currentDevice().resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        TavikAD::resetForTesting();
        ControllerHooks::sharedInstance().resetForTesting();
        AdNetworkSimulator::sharedInstance().resetForTesting();
        GADRewardBasedVideoAd::sharedInstance().resetForTesting();
    }
    void TearDown() override {
        // Resets the singletons a second time, so that no instance, hook or scheduled work reaches
        // a test of another fixture in the same process.
        TavikAD::resetForTesting();
        GADRewardBasedVideoAd::sharedInstance().resetForTesting();
        ControllerHooks::sharedInstance().resetForTesting();
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
    }

    std::shared_ptr<TavikAD> makeRoot() {
        // Both unit ids are far longer than the lengths the short-id test expects to be refused,
        // so ads stay enabled in tests that use this root.
        return TavikAD::initADNavigation("ca-app-pub-banner", "ca-app-pub-inter", true, "ca-app-pub-video",
                                         -1, "native", std::nullopt);
    }

    // The launch: the root controller in a visible window with a first screen pushed plainly.
    std::shared_ptr<TavikAD> launch() {
        auto root = makeRoot();
        window = UIWindow::create({{0, 0}, {414, 736}});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        first = std::make_shared<Screen>("first", calls);
        // The qualified name calls the base class push directly, so the first screen gets no
        // TavikAD transition.
        root->UINavigationController::pushViewController(first, false);
        RunLoop::main().runPending();
        // Drops the entries of the first screen's own appearance; a test then sees only the calls
        // it causes itself.
        calls.clear();
        return root;
    }

    std::shared_ptr<Screen> screen(const std::string& name) { return std::make_shared<Screen>(name, calls); }

    // Declared before the window and the first screen, hence destroyed after them, because the
    // screens hold a reference to it.
    Calls calls;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<Screen> first;
};

TEST_F(TavikADTest, FactoryCreatesOneInstanceWithDefaultsAndTrimmedIDs) {
    EXPECT_EQ(TavikAD::sharedInstance(), nullptr);
    // The ids carry spaces, tabs and line ends on either side. The native id has them too, but it
    // is the one that is not trimmed.
    auto root = TavikAD::initADNavigation(" \tbanner-1\n", "\ninter-12 ", false, "  video-1 ", 3, "  native ",
                                          " startapp\r\n");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(TavikAD::sharedInstance(), root);

    EXPECT_TRUE(root->isNavigationBarHidden());
    // One object serves both as navigation delegate and as the source of the transitions, which
    // the cast below confirms.
    EXPECT_EQ(root->delegate(), root->navigationDelegate());
    EXPECT_NE(std::dynamic_pointer_cast<UINavigationTransitionDelegate>(root->delegate()), nullptr);
    EXPECT_DOUBLE_EQ(root->navPushInterval(), 0.6);
    EXPECT_EQ(root->navPushOrientation(), 0);
    EXPECT_EQ(root->navPushType(), 0);

    EXPECT_EQ(root->googleBannerID(), "banner-1");
    EXPECT_EQ(root->googleInterstitialID(), "inter-12");
    EXPECT_EQ(root->googleRewardedVideoID(), "video-1");
    EXPECT_EQ(root->startAppID(), "startapp");
    EXPECT_EQ(root->googleNativeID(), "  native "); // kept as given
    EXPECT_FALSE(root->cacheInterstitial());
    EXPECT_EQ(root->googleRewardedVideoMaxShowCount(), 3);
    EXPECT_FALSE(root->bannerADDisabled());
    EXPECT_FALSE(root->interstitialADDisabled());
    EXPECT_DOUBLE_EQ(root->adSystemInitTime(), 5e8);

    // A second call with other ids changes nothing.
    RunLoop::main().setWallTime(kWallTime + 100);
    // Every argument differs and the clock has moved 100 s, so any value taken from this call
    // would show up below.
    auto again = TavikAD::initADNavigation("other-banner", "other-inter", true, "", 0, "", "");
    EXPECT_EQ(again, root);
    EXPECT_EQ(root->googleBannerID(), "banner-1");
    EXPECT_FALSE(root->cacheInterstitial());
    EXPECT_DOUBLE_EQ(root->adSystemInitTime(), 5e8);
}

TEST_F(TavikADTest, ShortUnitIDsLeaveAdsOffButNavigationWorks) {
    struct Case {
        std::optional<std::string> banner, interstitial;
    };
    const std::vector<Case> cases = {
        {"12345", "interstitial"},     // five characters
        {"  a   ", "interstitial"},    // six characters, one left after trimming
        {"banner-id", "\t 1234 \n"},   // the interstitial id too short
        {std::nullopt, "interstitial"} // none at all
    };
    for (const auto& c : cases) {
        // The factory returns an existing instance unchanged, so without this reset only the first
        // row would be tested.
        TavikAD::resetForTesting();
        auto root =
            TavikAD::initADNavigation(c.banner, c.interstitial, true, "video-id", -1, "native", "startapp");
        ASSERT_NE(root, nullptr);
        // One id that is too short switches off both kinds of ad. In the third row the banner id
        // is fine, but the interstitial id trims to the four characters 1234.
        EXPECT_TRUE(root->bannerADDisabled());
        EXPECT_TRUE(root->interstitialADDisabled());
        EXPECT_DOUBLE_EQ(root->adSystemInitTime(), 0);
        // None of the ids is kept, not even the valid ones, and the init time stays 0.
        EXPECT_EQ(root->googleBannerID(), std::nullopt);
        EXPECT_EQ(root->googleInterstitialID(), std::nullopt);
        EXPECT_EQ(root->googleRewardedVideoID(), std::nullopt);
        EXPECT_FALSE(root->cacheInterstitial());
        // Navigation is set up all the same.
        EXPECT_DOUBLE_EQ(root->navPushInterval(), 0.6);
        EXPECT_NE(root->navigationDelegate(), nullptr);
    }
}

TEST_F(TavikADTest, ClassOperationsDoNothingBeforeTheFactory) {
    LogCapture log(true);
    auto vc = std::make_shared<UIViewController>();
    TavikAD::setDefaultNavPushType(2);
    TavikAD::pushViewController(vc, true);
    TavikAD::pushViewController(vc, true, 5);
    EXPECT_EQ(vc->parentViewController(), nullptr);
    EXPECT_EQ(TavikAD::popViewControllerAnimated(true), nullptr);
    EXPECT_TRUE(TavikAD::popToRootViewControllerAnimated(true).empty());
    // No value here means there is no instance; with one, popping 0 controllers gives an empty
    // list instead.
    EXPECT_EQ(TavikAD::popTopViewControllers(0, true), std::nullopt);
    EXPECT_EQ(TavikAD::presentViewController(vc, true), nullptr);
    EXPECT_EQ(TavikAD::overPresentViewController(vc, true), nullptr);
    EXPECT_EQ(TavikAD::printTopViewControllerHierarchy("none"), 0);
    // The calls are silent as well as without effect, so code that runs before the factory gets no
    // hint in the log.
    EXPECT_EQ(log.count(), 0);
}

TEST_F(TavikADTest, DefaultPushSettingsChangeTheInstance) {
    // The instance must exist first, since the setters do nothing without one.
    auto root = makeRoot();
    TavikAD::setDefaultNavPushInterval(1.25);
    TavikAD::setDefaultNavPushOrientation(2);
    TavikAD::setDefaultNavPushType(9);
    EXPECT_DOUBLE_EQ(root->navPushInterval(), 1.25);
    EXPECT_EQ(root->navPushOrientation(), 2);
    EXPECT_EQ(root->navPushType(), 9);
}

TEST_F(TavikADTest, FactoryInstallsTheControllerHooks) {
    auto& hooks = ControllerHooks::sharedInstance();
    // The hook is an empty callable until the factory fills it in, so a caller has to test it
    // before calling.
    EXPECT_FALSE(hooks.rootViewController);
    auto root = launch();
    ASSERT_TRUE(hooks.rootViewController);
    EXPECT_EQ(hooks.rootViewController(), root);
    auto next = screen("next");
    // Kind 0 asks for a plain push, and without animation the new screen is on top as soon as the
    // hook returns.
    hooks.pushViewController(next, false, 0);
    EXPECT_EQ(root->topViewController(), next);
}

// Every kind: the pushed screen is animated with its transition for exactly the push interval, with the
// appearance calls of a push, and both views end at rest.
TEST_F(TavikADTest, EachPushKindAnimatesForThePushIntervalAndEndsWithTheScreenOnTop) {
    // Covers the full range of kinds; 0, -1 and 17 get a plain push and are tested separately.
    for (long long kind = 1; kind <= 16; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        TavikAD::resetForTesting();
        calls.clear();
        auto root = launch();
        // Spreads the orientations 0 to 3 over the kinds, for example 3 for kind 7. Only
        // directional kinds are checked for it.
        TavikAD::setDefaultNavPushOrientation(kind % 4);
        LogCapture log(true);
        auto next = screen("next");
        TavikAD::pushViewController(next, true, kind);

        // The transition is attached to the pushed controller itself, not to the root.
        ASSERT_NE(next->transition(), nullptr);
        const auto& transition = *next->transition();
        EXPECT_EQ(static_cast<long long>(transition.kind()), kind);
        EXPECT_DOUBLE_EQ(transition.duration(), 0.6);
        if (UINavigationTransition::isDirectional(transition.kind())) {
            EXPECT_EQ(transition.orientation(), kind % 4);
            EXPECT_EQ(transition.sourceRect(), next->view()->frame());
        }
        EXPECT_TRUE(log.hasMessage(
            fmt::format("Push controller[{}] using type[{}]", static_cast<const void*>(next.get()), kind),
            LogFlagInfo));

        RunLoop::main().runFor(0.3);
        EXPECT_TRUE(root->isTransitioning());
        EXPECT_EQ(next->appearanceState(), UIViewController::AppearanceState::Appearing);
        // Some kinds may move only one of the two views, so this fails only when neither has left
        // its resting state.
        EXPECT_FALSE(atRest(*next->view()) && atRest(*first->view())) << "nothing moves half way through";

        // Brings the time to 0.59 s, just short of the 0.6 s interval; the next step reaches 0.61
        // s and must find the push finished.
        RunLoop::main().runFor(0.29);
        EXPECT_TRUE(root->isTransitioning());
        RunLoop::main().runFor(0.02);
        EXPECT_FALSE(root->isTransitioning());
        EXPECT_EQ(root->topViewController(), next);
        EXPECT_EQ(calls,
                  (Calls{"first willDisappear", "next willAppear", "first didDisappear", "next didAppear"}));
        EXPECT_TRUE(atRest(*next->view()));
        EXPECT_TRUE(atRest(*first->view()));
        // The covered screen's view leaves the hierarchy once the push ends; only the top view
        // remains under the root.
        EXPECT_EQ(first->view()->superview(), nullptr);
        EXPECT_EQ(next->view()->superview(), root->view());
    }
}

TEST_F(TavikADTest, PopPlaysThePushedTransitionBackwards) {
    auto root = launch();
    auto next = screen("next");
    TavikAD::pushViewController(next, true, 2);
    // Longer than the 0.6 s interval, so the pop starts from a finished push.
    RunLoop::main().runFor(0.7);
    calls.clear();

    EXPECT_EQ(TavikAD::popViewControllerAnimated(true), next);
    RunLoop::main().runFor(0.3);
    EXPECT_TRUE(root->isTransitioning());
    // Kind 2 is a fade. Halfway through, at 0.3 of 0.6 s, both views are half opaque, one on its
    // way out and the other on its way in.
    EXPECT_NEAR(next->view()->layer().presentationLayer().opacity, 0.5, 0.01);
    EXPECT_NEAR(first->view()->layer().presentationLayer().opacity, 0.5, 0.01);
    RunLoop::main().runFor(0.31);
    EXPECT_FALSE(root->isTransitioning());
    EXPECT_EQ(root->topViewController(), first);
    EXPECT_EQ(calls,
              (Calls{"next willDisappear", "first willAppear", "next didDisappear", "first didAppear"}));
    EXPECT_TRUE(atRest(*first->view()));
    // The popped view gets its full alpha back, otherwise it would be invisible when shown again.
    EXPECT_DOUBLE_EQ(next->view()->alpha(), 1);
}

TEST_F(TavikADTest, PlainPushesForKindZeroOtherControllersAndKindsOutOfRange) {
    auto root = launch();
    LogCapture log(true);

    // The default kind is 0.
    auto a = screen("a");
    // The loop does not run between the four pushes, so each later one arrives while the slide
    // before it is unfinished. All of them must still end up on the stack.
    TavikAD::pushViewController(a, true);
    EXPECT_EQ(a->transition(), nullptr);
    // A plain controller cannot carry a transition.
    auto b = std::make_shared<PlainScreen>("b", calls);
    TavikAD::pushViewController(b, true, 5);
    auto c = screen("c");
    TavikAD::pushViewController(c, true, 17);
    EXPECT_EQ(c->transition(), nullptr);
    auto d = screen("d");
    TavikAD::pushViewController(d, true, -1);
    EXPECT_EQ(d->transition(), nullptr);
    // This line is logged only for a push with a transition, so its absence proves the plain path
    // for all four.
    EXPECT_EQ(log.count("Push controller"), 0);

    // The navigation controller's own slide.
    RunLoop::main().runFor(UINavigationController::kTransitionDuration + 0.01);
    EXPECT_FALSE(root->isTransitioning());
    // The first screen plus a, b, c and d: a kind that is out of range does not cost the push
    // itself.
    EXPECT_EQ(root->viewControllers().size(), 5u);
    EXPECT_EQ(root->topViewController(), d);
}

TEST_F(TavikADTest, PushUsesTheDefaultKindAndANonAnimatedPushIsImmediate) {
    auto root = launch();
    TavikAD::setDefaultNavPushType(15);
    auto next = screen("next");
    TavikAD::pushViewController(next, false);
    // The transition is attached even though this push is not animated.
    ASSERT_NE(next->transition(), nullptr);
    EXPECT_EQ(next->transition()->kind(), UINavigationTransitionKind::Flip);
    EXPECT_FALSE(root->isTransitioning());
    // The loop has not run since the push, so all four appearance calls were made inside it.
    EXPECT_EQ(calls,
              (Calls{"first willDisappear", "next willAppear", "first didDisappear", "next didAppear"}));
}

TEST_F(TavikADTest, PopTopViewControllers) {
    auto root = launch();
    auto second = screen("second");
    auto third = screen("third");
    TavikAD::pushViewController(second, false);
    TavikAD::pushViewController(third, false);
    LogCapture log(true);

    auto none = TavikAD::popTopViewControllers(0, false);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(root->viewControllers().size(), 3u);

    // Of three controllers at most two can be popped because the root has to stay, so 3 is refused
    // just like 4 and -1, and the stack is left alone.
    for (long long n : {3LL, 4LL, -1LL}) {
        EXPECT_EQ(TavikAD::popTopViewControllers(n, false), std::nullopt);
        EXPECT_TRUE(log.hasMessage(fmt::format("TotalVC=3, popVC={}", n), LogFlagError));
    }
    EXPECT_EQ(root->viewControllers().size(), 3u);

    auto popped = TavikAD::popTopViewControllers(2, false);
    ASSERT_TRUE(popped.has_value());
    // The popped controllers come back in stack order, the lowest first, not in the order in which
    // they would be popped one by one.
    EXPECT_EQ(*popped, (TavikAD::ViewControllers{second, third}));
    EXPECT_EQ(root->viewControllers(), (TavikAD::ViewControllers{first}));
}

TEST_F(TavikADTest, PopForwardsToTheInstance) {
    auto root = launch();
    auto second = screen("second");
    auto third = screen("third");
    TavikAD::pushViewController(second, false);
    TavikAD::pushViewController(third, false);
    EXPECT_EQ(TavikAD::popViewControllerAnimated(false), third);
    TavikAD::pushViewController(third, false);
    // Returns the controllers that were removed, not the one that is now on top.
    EXPECT_EQ(TavikAD::popToViewController(second, false), (TavikAD::ViewControllers{third}));
    EXPECT_EQ(TavikAD::popToRootViewControllerAnimated(false), (TavikAD::ViewControllers{second}));
    EXPECT_EQ(root->topViewController(), first);
}

TEST_F(TavikADTest, PresentIsFullScreenAndAlwaysAnimated) {
    auto root = launch();
    // Starts from another style to show that presenting sets the root back to full screen.
    root->setModalPresentationStyle(UIModalPresentationStyle::CurrentContext);
    auto modal = std::make_shared<PlainScreen>("modal", calls);
    EXPECT_EQ(TavikAD::presentViewController(modal, false), root);
    EXPECT_EQ(root->modalPresentationStyle(), UIModalPresentationStyle::FullScreen);
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_TRUE(modal->isBeingPresented()); // still animating although asked not to
    RunLoop::main().runFor(UIViewController::kPresentationDuration + 0.01);
    EXPECT_FALSE(modal->isBeingPresented());
    EXPECT_EQ(modal->appearanceState(), UIViewController::AppearanceState::Appeared);
    // A full-screen presentation covers the screen below, which therefore disappears, unlike in
    // the over-context test.
    EXPECT_EQ(first->appearanceState(), UIViewController::AppearanceState::Disappeared);
}

TEST_F(TavikADTest, OverPresentationStyleFollowsTheSystemVersion) {
    auto root = launch();
    auto modal = std::make_shared<PresentedScreen>();
    EXPECT_EQ(TavikAD::overPresentViewController(modal, false), root);
    EXPECT_EQ(modal->modalPresentationStyle(), UIModalPresentationStyle::OverCurrentContext);
    // As with a normal presentation, the animated flag of false is not followed.
    EXPECT_TRUE(modal->isBeingPresented());
    RunLoop::main().runFor(0.31);
    // Over the context: the screen under it stays.
    EXPECT_EQ(first->appearanceState(), UIViewController::AppearanceState::Appeared);

    // Above another presented controller.
    auto above = std::make_shared<OtherPresentedScreen>();
    // The form with three arguments names the presenter, and the presenter is also what it
    // returns.
    EXPECT_EQ(TavikAD::overPresentViewController(above, modal, true), modal);
    RunLoop::main().runFor(0.31);
    EXPECT_EQ(modal->presentedViewController(), above);

    // Before 8.0 the presenter gets the current-context style instead.
    TavikAD::dismissViewController(above, false, nullptr);
    // Changes only the version of the current profile. SetUp resets the profile, so the old
    // version does not reach the next test.
    auto profile = DeviceProfile::current();
    profile.systemVersion = "7.1.2";
    DeviceProfile::setCurrent(profile);
    auto old = std::make_shared<PresentedScreen>();
    auto presenter = TavikAD::overPresentViewController(old, true);
    EXPECT_EQ(presenter, root);
    EXPECT_EQ(root->modalPresentationStyle(), UIModalPresentationStyle::CurrentContext);
    // On the old system the presented controller keeps its default style; the root carries the
    // setting instead.
    EXPECT_EQ(old->modalPresentationStyle(), UIModalPresentationStyle::FullScreen);
    RunLoop::main().runFor(0.31);
}

TEST_F(TavikADTest, DismissingANestedPresentationClosesTheWholeChain) {
    auto root = launch();
    auto a = std::make_shared<PlainScreen>("a", calls);
    auto b = std::make_shared<PlainScreen>("b", calls);
    TavikAD::presentViewController(a, true);
    RunLoop::main().runFor(0.31);
    // Uses the controller's own method so that b hangs on a rather than on the root: root, a, b.
    a->presentViewController(b, false);
    calls.clear();

    LogCapture log(true);
    bool completed = false;
    // The presenter of b is a, which is itself presented by the root. The dismissal climbs that
    // one step, hence the single log entry, and closes everything above the root.
    TavikAD::dismissViewController(b, true, [&] { completed = true; });
    EXPECT_EQ(log.count("Find another presentingViewController", LogFlagError), 1);
    // The completion belongs to the end of the animation and must not run inside the call.
    EXPECT_FALSE(completed);
    RunLoop::main().runFor(UIViewController::kPresentationDuration + 0.01);
    EXPECT_TRUE(completed);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    // a was already covered by b, so only b leaves and the first screen comes back.
    EXPECT_EQ(calls, (Calls{"b willDisappear", "first willAppear", "b didDisappear", "first didAppear"}));
    EXPECT_EQ(a->appearanceState(), UIViewController::AppearanceState::Disappeared);
}

TEST_F(TavikADTest, DismissingAPresentedControllerNeedsNoClimb) {
    launch();
    auto a = std::make_shared<PlainScreen>("a", calls);
    TavikAD::presentViewController(a, true);
    RunLoop::main().runFor(0.31);
    LogCapture log(true);
    bool completed = false;
    // Without animation the completion runs before the call returns. The root presents a directly,
    // so there is nothing to climb and nothing is logged.
    TavikAD::dismissViewController(a, false, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(log.count(), 0);
}

TEST_F(TavikADTest, DismissingAPushedControllerPopsOnlyTheTopOne) {
    auto root = launch();
    auto second = screen("second");
    TavikAD::pushViewController(second, false);
    bool completed = false;
    {
        LogCapture log(true);
        // A pushed controller that is not on top is only reported; the stack does not change.
        TavikAD::dismissViewController(first, true, [&] { completed = true; });
        EXPECT_EQ(log.messages(), (std::vector<std::string>{"You should use pop..."}));
        EXPECT_EQ(root->viewControllers().size(), 2u);
    }
    {
        LogCapture log(true);
        // The top controller is popped instead, with a warning after the error.
        TavikAD::dismissViewController(second, false, [&] { completed = true; });
        EXPECT_TRUE(log.hasMessage("You should use pop...", LogFlagError));
        EXPECT_TRUE(log.hasMessage("Use pop instead...", LogFlagWarning));
        EXPECT_TRUE(root->isTransitioning()); // popped animated whatever was asked
        RunLoop::main().runFor(1);
    }
    EXPECT_EQ(root->topViewController(), first);
    // Neither path runs the completion, so a caller cannot depend on it for a controller that was
    // pushed.
    EXPECT_FALSE(completed);
}

TEST_F(TavikADTest, ResetRootViewControllerReplacesTheBottom) {
    auto root = launch();
    auto second = screen("second");
    TavikAD::pushViewController(second, false);
    auto replacement = screen("replacement");
    // Only the bottom entry is exchanged; the controller above it stays, and the old root
    // controller loses its parent.
    TavikAD::resetRootViewController(replacement);
    EXPECT_EQ(root->viewControllers(), (TavikAD::ViewControllers{replacement, second}));
    EXPECT_EQ(first->parentViewController(), nullptr);
}

TEST_F(TavikADTest, PrintTopViewControllerHierarchyOfAnEmptyStackNamesNoController) {
    // Uses makeRoot() because launch() would push a first screen and the stack would not be empty.
    auto root = makeRoot();
    ASSERT_TRUE(root->viewControllers().empty());
    LogCapture log(true);
    // The missing controller is printed as one line and counted as one, while a call without any
    // instance returns 0.
    EXPECT_EQ(TavikAD::printTopViewControllerHierarchy("Nothing"), 1);
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"---------- Nothing -----------", "(null)",
                                                        "----------------------------------"}));
}

TEST_F(TavikADTest, PrintTopViewControllerHierarchy) {
    launch();
    {
        LogCapture log(true);
        // The result counts the controllers printed, not the title and closing lines around them.
        EXPECT_EQ(TavikAD::printTopViewControllerHierarchy("Empty"), 1);
        EXPECT_EQ(log.messages(), (std::vector<std::string>{"---------- Empty -----------",
                                                            "Recording<UITransitioningViewController>",
                                                            "----------------------------------"}));
    }
    auto a = std::make_shared<PresentedScreen>();
    auto b = std::make_shared<OtherPresentedScreen>();
    TavikAD::presentViewController(a, true);
    RunLoop::main().runFor(0.31);
    a->presentViewController(b, false);
    LogCapture log(true);
    // Top screen, a and b make three. Each level of presentation adds two dashes before the class
    // name.
    EXPECT_EQ(TavikAD::printTopViewControllerHierarchy("Chain"), 3);
    const auto messages = log.messages(LogFlagInfo);
    // Filtering by the info level leaves just the controller lines, without title and closing
    // line, so index 0 is the top screen.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1], "--PresentedScreen");
    EXPECT_EQ(messages[2], "----OtherPresentedScreen");
}

TEST_F(TavikADTest, CheckNavigation) {
    auto root = launch();
    LogCapture log(true);
    TavikAD::checkNavigation(first);
    EXPECT_EQ(log.count(), 0);

    auto other = UINavigationController::create(std::make_shared<UIViewController>());
    // This controller does have a navigation controller, but not the shared one, and the message
    // names the class it found.
    TavikAD::checkNavigation(other->topViewController());
    EXPECT_TRUE(log.hasMessage("Check fail: navigation=UINavigationController", LogFlagError));
    // A controller outside any navigation stack fails the check too, with a null name.
    TavikAD::checkNavigation(std::make_shared<UIViewController>());
    EXPECT_TRUE(log.hasMessage("Check fail: navigation=(null)", LogFlagError));
}

TEST_F(TavikADTest, PushDuringATransitionEndsItAndRunsTheNewOneInFull) {
    auto root = launch();
    auto second = screen("second");
    auto third = screen("third");
    TavikAD::pushViewController(second, true, 2);
    // Stops halfway through the 0.6 s fade, so the next push has to deal with a running
    // transition.
    RunLoop::main().runFor(0.3);
    TavikAD::pushViewController(third, true, 5);
    // The fade ended at once and left the views as they were.
    EXPECT_DOUBLE_EQ(first->view()->alpha(), 1);
    // The second screen is already leaving before the loop has run again, so the interrupted push
    // was completed inside the call.
    EXPECT_EQ(second->appearanceState(), UIViewController::AppearanceState::Disappearing);
    // The fade's own end comes and goes without ending the cube.
    RunLoop::main().runFor(0.5);
    // The fade would have ended 0.3 s after the second push. At 0.5 s that moment has passed, and
    // the cube still has 0.1 s to go.
    EXPECT_TRUE(root->isTransitioning());
    EXPECT_EQ(third->appearanceState(), UIViewController::AppearanceState::Appearing);
    // At 0.61 s after its own start the cube is over: it got the whole interval, not what was left
    // of the fade's.
    RunLoop::main().runFor(0.11);
    EXPECT_FALSE(root->isTransitioning());
    EXPECT_EQ(root->topViewController(), third);
    EXPECT_EQ(third->appearanceState(), UIViewController::AppearanceState::Appeared);
    EXPECT_TRUE(atRest(*second->view()));
    EXPECT_TRUE(atRest(*third->view()));
}

} // namespace tavikadpresentationtest

/*
 * Draws a coloured, labelled box in place of an ad and plays out its loads, refreshes and taps.
 * startLoad() takes an outcome from the simulator and schedules it on the run loop; deliver() then
 * updates the state, calls the load or failure hook and plans the next refresh. A generation
 * number ties pending timers to the load that started them, so a newer load makes them void.
 * Timers and handlers hold the view weakly and do nothing once it is gone.
 */
#include "platform/sdk/AdPlaceholderView.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/AdPlaceholderViewController.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITapGestureRecognizer.h"

AdPlaceholderView::AdPlaceholderView(std::string network, std::string kind)
    : network_(std::move(network)), kind_(std::move(kind)) {}

AdPlaceholderView::~AdPlaceholderView() = default;

std::string AdPlaceholderView::title(const std::string& network, const std::string& kind) {
    std::string words = kind;
    if (kind == AdKinds::RewardedVideo)
        words = "rewarded video";
    else if (kind == AdKinds::NativeExpress)
        words = "native express";
    else if (kind == AdKinds::MoreApps)
        words = "more apps";
    else if (kind == AdKinds::InPlay)
        words = "in-play ad";
    // Kinds without a wording of their own appear as they are, so "AdMob" and "banner" give "AdMob
    // banner".
    return network + " " + words;
}

UIColor AdPlaceholderView::colorForNetwork(const std::string& network) {
    if (network == AdNetworks::AdMob) return UIColor(0.16, 0.45, 0.85);
    if (network == AdNetworks::StartApp) return UIColor(0.93, 0.49, 0.13);
    if (network == AdNetworks::GDT) return UIColor(0.13, 0.62, 0.38);
    if (network == AdNetworks::Chartboost) return UIColor(0.36, 0.55, 0.18);
    if (network == AdNetworks::UnityAds) return UIColor(0.13, 0.13, 0.16);
    if (network == AdNetworks::Vungle) return UIColor(0.55, 0.2, 0.62);
    return UIColor(0.45, 0.45, 0.5);
}

// Must run after construction, once a shared_ptr owns the view: weak_from_this() is empty before
// that, and the tap handler would then never find its view.
void AdPlaceholderView::setUpPlaceholder(CGRect frame) {
    initWithFrame(frame);
    setBackgroundColor(colorForNetwork(network_));
    setClipsToBounds(true);
    label_ = UILabel::create(bounds());
    // A banner 50 points high gets the 14-point font and a view of 80 or more the 20-point one;
    // the scale factor below lets long titles shrink further.
    label_->setFont(UIFont::boldSystemFontOfSize(frame.size.height >= 80 ? 20 : 14));
    label_->setTextColor(UIColor::whiteColor());
    label_->setTextAlignment(NSTextAlignment::Center);
    label_->setAdjustsFontSizeToFitWidth(true);
    label_->setMinimumScaleFactor(0.5);
    label_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(label_);
    updateLabel();

    auto tap = std::make_shared<UITapGestureRecognizer>();
    std::weak_ptr<UIView> weak = weak_from_this();
    tap->addTarget(this, [weak](UIGestureRecognizer& recognizer) {
        auto self = std::static_pointer_cast<AdPlaceholderView>(weak.lock());
        if (self && recognizer.state() == UIGestureRecognizerState::Recognized) self->tapAd();
    });
    addGestureRecognizer(tap);
}

void AdPlaceholderView::updateLabel() {
    if (!label_) return;
    std::string text = title(network_, kind_);
    // While an ad is held, no suffix is shown, even during a new load. Otherwise loading wins over
    // an earlier failure, as failed_ stays set until a load fills.
    if (!hasAd_) text += loading_ ? " (loading)" : failed_ ? " (no fill)" : "";
    label_->setText(text);
}

void AdPlaceholderView::recordCall(const std::string& call, std::string detail) {
    AdNetworkSimulator::sharedInstance().record(network_, kind_, call, adUnitID_, false, std::move(detail));
}

void AdPlaceholderView::recordCallback(const std::string& call, std::string detail) {
    AdNetworkSimulator::sharedInstance().record(network_, kind_, call, adUnitID_, true, std::move(detail));
}

void AdPlaceholderView::startLoad() {
    loading_ = true;
    updateLabel();
    // Raising the generation cancels whatever is pending. If a load with a 3-second delay gets
    // generation 1 and a second load starts meanwhile, generation_ is 2 when the first timer
    // fires, and deliver() drops that result.
    scheduleOutcome(AdNetworkSimulator::sharedInstance().nextOutcome(network_, kind_), ++generation_);
}

void AdPlaceholderView::scheduleOutcome(AdOutcome outcome, unsigned generation) {
    std::weak_ptr<UIView> weak = weak_from_this();
    // The delay is copied out first because the lambda's capture moves `outcome`, and the order in
    // which arguments are evaluated isn't fixed.
    const double delay = outcome.delay;
    RunLoop::main().after(delay, [weak, outcome = std::move(outcome), generation] {
        if (auto self = std::static_pointer_cast<AdPlaceholderView>(weak.lock()))
            self->deliver(outcome, generation);
    });
}

void AdPlaceholderView::deliver(const AdOutcome& outcome, unsigned generation) {
    if (generation != generation_) return;
    loading_ = false;
    if (outcome.fills()) {
        // A banner that loads cannot fail to show: it simply is on screen.
        hasAd_ = true;
        failed_ = false;
        // Kept for tapAd(), which needs the click-through setting of the ad on screen, not that of
        // a later load still pending.
        shown_ = outcome;
        ++receivedAdCount_;
        updateLabel();
        adDidLoad();
    } else {
        // A failed refresh takes away the ad shown before it, so taps are ignored until a load
        // fills again.
        hasAd_ = false;
        failed_ = true;
        updateLabel();
        adDidFail(AdNetworkSimulator::errorFor(network_, outcome));
    }
    if (generation != generation_) return; // the callback started a new load
    // Reached after a failure as well as a fill, so a banner without an ad keeps trying. With a
    // 60-second interval and a 0.5-second delay, ads arrive at 0.5, 61 and 121.5 seconds.
    const double refresh = AdNetworkSimulator::sharedInstance().refreshInterval(network_, kind_);
    if (refresh <= 0) return;
    std::weak_ptr<UIView> weak = weak_from_this();
    RunLoop::main().after(refresh, [weak, generation] {
        auto self = std::static_pointer_cast<AdPlaceholderView>(weak.lock());
        if (!self || generation != self->generation_) return;
        // A refresh switched off meanwhile stops here.
        if (AdNetworkSimulator::sharedInstance().refreshInterval(self->network_, self->kind_) <= 0) return;
        // A refresh keeps its generation, so it continues the chain of the same load, and it
        // leaves loading_ alone. Calling startLoad() here would mark the view as loading.
        self->scheduleOutcome(AdNetworkSimulator::sharedInstance().nextOutcome(self->network_, self->kind_),
                              generation);
    });
}

std::shared_ptr<AdPlaceholderViewController> AdPlaceholderView::landingPage() const {
    auto page = landingPage_.lock();
    // A page that is closed but still referenced elsewhere counts as none, so the next tap can
    // open a new one.
    return page && !page->isClosed() ? page : nullptr;
}

void AdPlaceholderView::tapAd() {
    // Ignores taps without an ad to show and taps while a landing page is open, which prevents a
    // second page on top of the first.
    if (!hasAd_ || landingPage()) return;
    if (shown_.clickThrough) {
        adWillLeaveApplication();
        return;
    }
    auto presenter = rootViewController();
    if (!presenter) presenter = AdPlaceholderViewController::keyWindowPresenter();
    const std::string refusal = AdPlaceholderViewController::refusalToPresentFrom(presenter);
    if (!refusal.empty()) {
        TLOG_WARN("[AdSimulator] {} can't show its landing page: {}", title(network_, kind_), refusal);
        return;
    }
    auto page = std::make_shared<AdPlaceholderViewController>(network_, "landing page");
    std::weak_ptr<UIView> weak = weak_from_this();
    auto forward = [weak](void (AdPlaceholderView::*hook)()) {
        return [weak, hook] {
            if (auto self = std::static_pointer_cast<AdPlaceholderView>(weak.lock())) ((*self).*hook)();
        };
    };
    page->setHandlers({nullptr, forward(&AdPlaceholderView::adWillDismissScreen),
                       forward(&AdPlaceholderView::adDidDismissScreen)});
    // Stored before the hook and the presentation, so a tap arriving during either already finds
    // the page open. The reference is weak and doesn't keep the page alive.
    landingPage_ = page;
    adWillPresentScreen();
    page->presentFrom(presenter);
}

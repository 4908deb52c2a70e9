// The one AdMob banner of the app, lent to the screen that shows now, and its keep-alive check.

#include <cmath>

#include <fmt/format.h>

#include "ads/TavikAD.h"
#include "ads/TavikADDelegate.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIViewController+TavikLogic.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sdk/GADBannerView.h"
#include "platform/sdk/GADRequest.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"

namespace {

// "<ClassName: 0x...>", as the platform describes an object.
std::string describe(const std::shared_ptr<UIViewController>& controller) {
    if (!controller) return "(null)";
    return fmt::format("<{}: {}>", UIViewControllerTavikLogic::classString(*controller),
                       static_cast<const void*>(controller.get()));
}

// Sends a banner status to the screen holding it: 0 when the banner is visible there, 1 when it is
// about to be taken away. A null holder, or one that doesn't implement TavikADDelegate, makes the
// cast give null and the call does nothing.
void tellStatus(const std::shared_ptr<UIViewController>& holder, long status) {
    if (auto delegate = std::dynamic_pointer_cast<TavikADDelegate>(holder)) delegate->ADStatusChange(status);
}

// Whether the holder implements ADStatusChange; asking it is the call itself, so the probe is the call.
bool tellStatusIfImplemented(const std::shared_ptr<UIViewController>& holder, long status) {
    auto delegate = std::dynamic_pointer_cast<TavikADDelegate>(holder);
    return delegate && delegate->ADStatusChange(status);
}

} // namespace

// --- Class-level operations ---

void TavikAD::getBannerADWithTarget(const std::shared_ptr<UIViewController>& target, double height,
                                    bool upperCorner) {
    // Moves the single banner to the target. The order matters: refuse early, take the banner from
    // its present holder, record the new holder and position, replace a banner marked dead, then
    // place it. The early returns leave the present holder untouched, so a refused request does
    // not cost another screen its banner.
    auto self = sharedInstance();
    if (!self) return;
    if (!self->googleBannerID_) {
        TLOG_ERROR("[GetAd][Failed]: Google ID empty...");
        return;
    }
    if (self->bannerADDisabled_) {
        TLOG_WARN("[GetAd][Failed]: Banner AD disabled...");
        return;
    }
    if (!target) {
        TLOG_ERROR("[GetAd][Failed]: controller is nil...");
        return;
    }
    // This also runs when the target already holds the banner: it is then told status 1, and 0
    // again below if the banner is visible. The weak pointer gives null for a holder that no
    // longer exists, and there is nobody to notify then.
    if (auto holder = self->useBannerADController_.lock()) {
        TLOG_ERROR("[GetAd][Failed]: useBannerADController={}", describe(holder));
        releaseBannerADWithTarget(holder);
    }
    self->useBannerADController_ = target;
    self->updateBannerHeight(height, upperCorner);
    // checkAlive only raises this flag. The banner is replaced here, between two holders, so that
    // a dead one is never pulled from a screen in the middle of its use.
    if (self->needDestroyBannerAD_) {
        self->needDestroyBannerAD_ = false;
        destroyBannerAD();
        TLOG_ERROR("Destroy dead banner ad......");
    }
    if (!self->googleBanner_) self->createGoogleBanner(nullptr);
    // The frame is computed after the banner exists because it is centred and aligned by the
    // banner's own size.
    const CGRect frame = self->bannerADFrame();
    auto banner = self->googleBanner_;
    if (!banner) return;
    banner->setFrame(frame);
    target->view()->addSubview(banner);
    target->view()->bringSubviewToFront(banner);
    // A hidden banner has not shown an ad yet; it reports itself when its first ad arrives.
    if (!banner->isHidden()) tellStatus(target, 0);
}

void TavikAD::releaseBannerADWithTarget(const std::shared_ptr<UIViewController>& target) {
    auto self = sharedInstance();
    if (!self) return;
    // Only the holder gives the banner back: a screen that lost it already must not take it off the next.
    auto holder = self->useBannerADController_.lock();
    if (!target || target != holder) return;
    // Removal comes before the reset because removeBannerADFromSuperview reads the holder to send
    // it status 1. In the other order the screen would never learn that its banner is gone. The
    // banner object itself stays, ready for the next screen.
    self->removeBannerADFromSuperview(self->googleBanner_);
    self->useBannerADController_.reset();
}

// The height depends on device and orientation alone, so it stays the same when banners are
// disabled; 0 means that the ad system has not been started.
double TavikAD::bannerADHeightAbsolute() {
    auto self = sharedInstance();
    return self ? self->bannerADHeight() : 0;
}

// For layouts that should close the gap once banners are disabled: the result is 0 then, and
// otherwise the same as bannerADHeightAbsolute.
double TavikAD::bannerADHeightConsiderPay() {
    auto self = sharedInstance();
    if (!self || self->bannerADDisabled_) return 0;
    return bannerADHeightAbsolute();
}

std::shared_ptr<UIViewController> TavikAD::getUseBannerADController() {
    auto self = sharedInstance();
    return self ? self->useBannerADController_.lock() : nullptr;
}

void TavikAD::updateBannerPosition(double height, bool upperCorner, bool animated, double interval) {
    auto self = sharedInstance();
    if (!self) return;
    self->updateBannerHeight(height, upperCorner);
    // The new offset is stored before either branch, and updateBannerFrame reads it back. An
    // interval of 0 or less moves the banner at once even when animation was asked for.
    if (animated && interval > 0) {
        UIView::animateWithDuration(interval, weakly(self, &TavikAD::updateBannerFrame));
    } else {
        self->updateBannerFrame();
    }
}

void TavikAD::updateAlivePoint() {
    auto self = sharedInstance();
    // A keep-alive time of 0 means that no banner has been created yet. Leaving it at 0 keeps
    // checkAlive from judging a banner that never existed.
    if (!self || self->keepAlive_ <= 0) return;
    const double now = absoluteTimeNow();
    const double interval = now - self->keepAlive_;
    self->keepAlive_ = now;
    TLOG_ERROR("[BannerAD][KeepAlive] Update from outside: interval={:.1f}, total={:.1f}", interval,
               now - self->adSystemInitTime_);
}

void TavikAD::destroyBannerAD() {
    auto self = sharedInstance();
    if (!self) return;
    // The view is detached first, while the pointer is still set, so the holder hears about it.
    // The holder stays recorded; the next getBannerADWithTarget call finds no banner and creates
    // one.
    self->removeBannerADFromSuperview(self->googleBanner_);
    self->googleBanner_.reset();
}

void TavikAD::disableBannerAD() {
    auto self = sharedInstance();
    if (!self) {
        TLOG_ERROR("@@@ ### *** Disable banner AD Before System Start");
        return;
    }
    if (self->bannerADDisabled_) return;
    // The flag goes up before the banner is dropped, so a screen that reacts to status 1 by asking
    // for a banner again is refused.
    self->bannerADDisabled_ = true;
    destroyBannerAD();
    TLOG_INFO("@@@ ### *** Disable banner AD");
}

void TavikAD::enableBannerAD() {
    auto self = sharedInstance();
    if (!self) {
        TLOG_ERROR("@@@ ### *** Enable banner AD Before System Start");
        return;
    }
    if (!self->bannerADDisabled_) return;
    // Only lifts the refusal. No banner is created here; one appears when a screen next calls
    // getBannerADWithTarget.
    self->bannerADDisabled_ = false;
    TLOG_INFO("@@@ ### *** Enable banner AD");
}

// --- Instance operations ---

double TavikAD::bannerADHeight() const {
    // Nominal heights in points, usable before a banner exists. bannerADFrame prefers the size of
    // the real banner.
    if (UIDeviceHardware::isPad()) return 90;
    return UIDeviceHardware::isLandscape() ? 32 : 50;
}

CGRect TavikAD::bannerADFrame() const {
    CGFloat w = 0;
    CGFloat h = bannerADHeight();
    if (googleBanner_) {
        w = googleBanner_->frame().size.width;
        h = googleBanner_->frame().size.height;
    } else {
        TLOG_ERROR("Can't be here...");
    }
    const CGSize screen = UIScreen::mainScreen().bounds().size;
    const CGFloat x = (screen.width - w) / 2;
    // bannerCornerHeight_ is the gap to the chosen edge, top or bottom. A 728x90 banner on a
    // 768x1024 screen with gap 0 at the bottom gets x = (768 - 728) / 2 = 20 and y = 1024 - 0 - 90
    // = 934; with the upper corner chosen y is 0.
    const CGFloat y = upperCorner_ ? bannerCornerHeight_ : screen.height - bannerCornerHeight_ - h;
    return CGRectMake(x, y, w, h);
}

void TavikAD::setBannerADRealHeight(double height) {
    // Keeps the largest height seen: after 50, a banner of 32 changes nothing and one of 90 raises
    // it.
    if (height <= bannerADRealHeight_) return;
    TLOG_WARN("Update banner ad height: {} -> {}", static_cast<int>(bannerADRealHeight_),
              static_cast<int>(height));
    bannerADRealHeight_ = height;
}

void TavikAD::updateBannerFrame() {
    if (googleBanner_) googleBanner_->setFrame(bannerADFrame());
}

// Stores the position only. Callers must set the frame afterwards, as updateBannerPosition and
// getBannerADWithTarget do.
void TavikAD::updateBannerHeight(double height, bool upperCorner) {
    bannerCornerHeight_ = height;
    upperCorner_ = upperCorner;
}

void TavikAD::updateKeepAlive(const char* source) {
    const double old = keepAlive_;
    // The old time is read first to log the gap. On the first call it is 0, and the gap is logged
    // as 0.0 rather than as the whole clock value.
    keepAlive_ = absoluteTimeNow();
    TLOG_WARN("[BannerAD][KeepAlive] Update from {}: interval={:.1f}, total={:.1f}", source,
              old > 0 ? keepAlive_ - old : 0.0, keepAlive_ - adSystemInitTime_);
}

void TavikAD::createGoogleBanner(const std::shared_ptr<UIViewController>& controller) {
    // The clock starts at creation, not at the first ad, so a banner that never receives one also
    // counts as dead after kKeepAliveInterval.
    updateKeepAlive("google create");
    GADAdSize size;
    const bool landscape = UIDeviceHardware::isLandscape();
    if (useShorterBannerForLandscape_ && landscape)
        size = UIDeviceHardware::isPad() ? kGADAdSizeLeaderboard : kGADAdSizeBanner;
    else
        size = landscape ? kGADAdSizeSmartBannerLandscape : kGADAdSizeSmartBannerPortrait;
    googleBanner_ = GADBannerView::create(size);
    if (!googleBanner_) {
        TLOG_ERROR("Create google banner with size({}) fail...", NSStringFromGADAdSize(size));
        return;
    }
    auto self = strongSelf();
    googleBanner_->setAdUnitID(googleBannerID_.value_or(""));
    googleBanner_->setRootViewController(self);
    // Delegate and root controller are set before loadRequest, so that the result of the very
    // first load has a receiver.
    googleBanner_->setDelegate(self);
    googleBanner_->setFrame(bannerADFrame());
    // Hidden until adViewDidReceiveAd reveals it, which keeps an empty strip off the screen while
    // the first ad loads.
    googleBanner_->setHidden(true);
    if (controller) controller->view()->addSubview(googleBanner_);
    googleBanner_->loadRequest(createGADRequest());
}

void TavikAD::removeBannerADFromSuperview(const std::shared_ptr<GADBannerView>& banner) {
    // A banner that is in no view is not on show, so the holder gets no status 1 for it. This also
    // makes repeated removal harmless.
    if (!banner || !banner->superview()) return;
    if (tellStatusIfImplemented(useBannerADController_.lock(), 1))
        TLOG_INFO("[ADStatus][TriggerWhenRelease]: Change to disappear");
    banner->removeFromSuperview();
}

void TavikAD::checkAlive(TimerId) {
    if (bannerADDisabled_) {
        TLOG_INFO("[BannerAD][KeepAlive] Banner AD disabled...");
        return;
    }
    if (keepAlive_ <= 0) {
        TLOG_INFO("[BannerAD][KeepAlive] Banner AD not init...");
        return;
    }
    // If the clock was set back, the difference would be negative; it is taken as 0 and the banner
    // counts as alive.
    const double interval = std::max(0.0, absoluteTimeNow() - keepAlive_);
    if (interval > kKeepAliveInterval) {
        TLOG_ERROR("[BannerAD][KeepAlive] Banner AD dead: lastTimePoint={:.1f}, interval={:.1f}", keepAlive_,
                   interval);
        // Just a mark for the next getBannerADWithTarget call. An ad that arrives later renews the
        // keep-alive time but does not clear it.
        needDestroyBannerAD_ = true;
    } else {
        TLOG_INFO("[BannerAD][KeepAlive] Banner AD alive: lastTimePoint={:.1f}, interval={:.1f}", keepAlive_,
                  interval);
    }
}

// --- AdMob banner callbacks ---

void TavikAD::adViewDidReceiveAd(GADBannerView& bannerView) {
    // A banner dropped meanwhile may still report; only the current one counts.
    if (&bannerView != googleBanner_.get()) return;
    setBannerADRealHeight(bannerView.frame().size.height);
    updateKeepAlive("google load");
    if (bannerADDisabled_) {
        // Dropping the last reference can free the banner that this callback refers to, so the
        // method returns without touching it again.
        destroyBannerAD();
        return;
    }
    // True for the first ad only. Later refreshes find the banner visible and renew the keep-alive
    // time without telling the holder again.
    if (bannerView.isHidden()) {
        bannerView.setHidden(false);
        tellStatus(useBannerADController_.lock(), 0);
        TLOG_INFO("@@@ Google banner become alive");
    }
}

void TavikAD::adView(GADBannerView& bannerView, const AdError& didFailToReceiveAdWithError) {
    if (&bannerView != googleBanner_.get()) return;
    TLOG_INFO("@@@ Google banner dead[[{}]], use apple instead...",
              didFailToReceiveAdWithError.description());
    // The holder is told status 1 if the banner was in its view, and remains recorded as holder. A
    // new banner is loaded only when a screen asks again.
    destroyBannerAD();
}

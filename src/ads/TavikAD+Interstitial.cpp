// Full-screen interstitials: the launch splash, normal, unlimited and modulo requests, their limits and
// network choice (AdMob, StartApp, GDT), the AdMob caching mode and the automatic-interstitial timer.

#include <algorithm>

#include "ads/ADConfigClient.h"
#include "ads/ADConfigInfo.h"
#include "ads/GDTHelper.h"
#include "ads/TavikAD.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIInfo.h"
#include "foundation/UIViewController+Tavik.h"
#include "foundation/UIViewController+TavikLogic.h"
#include "platform/core/Crypto.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sdk/ASIdentifierManager.h"
#include "platform/sdk/GADInterstitial.h"
#include "platform/sdk/GADRequest.h"
#include "platform/sdk/GDTMobInterstitial.h"
#include "platform/sdk/GDTSplashAd.h"
#include "platform/sdk/STAAbstractAd.h"
#include "platform/sdk/STAStartAppSDK.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

namespace {

// The screens the networks show their interstitials in, as the visible-screen check expects them.
constexpr const char* kAdMobInterstitialScreen = "GADInterstitialViewController";
constexpr const char* kStartAppAdScreen = "STAAdViewController";

// Builds the common prefix of the StartApp log lines, so that they can be filtered together.
std::string startAppLine(const char* operation) {
    return std::string("[StartAppAD] >>>>>>>>>> ") + operation;
}

std::string interstitialClassNameOf(const std::shared_ptr<UIViewController>& controller) {
    return controller ? UIViewControllerTavikLogic::classString(*controller) : "(null)";
}

} // namespace

// --- Requests ---

bool TavikAD::__showSplashInterstitial() {
    auto& hooks = TavikAD::hooks();
    // The very first launch only records that the app was used and shows no ad. With the hook
    // missing, every launch is treated as a first one.
    if (!(hooks.hasUsedApp && hooks.hasUsedApp())) {
        if (hooks.setHasUsedApp) hooks.setHasUsedApp(true);
        TLOG_WARN("[SplashFail] FirstTime disabled...");
        return false;
    }
    // A missing hook counts as an offline release, so without a clear answer no splash is shown.
    if (!hooks.offlineRelease || hooks.offlineRelease()) {
        TLOG_WARN("[SplashFail] OfflineRelease disabled...");
        return false;
    }
    auto& config = ADConfigInfo::sharedInstance();
    if (config.disableSplashInterstitial()) {
        TLOG_WARN("[SplashFail] Flag disabled...");
        return false;
    }
    // On a pad only the AdMob launch bit serves. The mask is applied to this request alone: written into
    // the shared settings it would be archived and turn off every later interstitial of the pad.
    auto source = static_cast<unsigned long long>(config.interstitialSource());
    if (UIDeviceHardware::isPad()) source &= kSourceAdMobSplash;
    // The first bit set in this order wins, and its result is final: with StartApp and GDT both
    // set, GDT is not tried. A network that can't start is replaced by AdMob inside
    // __showInterstitial. After the pad mask at most the AdMob bit is left.
    for (unsigned long long bit : {kSourceStartAppSplash, kSourceAdMobSplash, kSourceGDTSplash}) {
        if (source & bit) return __showInterstitial(bit, true);
    }
    TLOG_ERROR("[SplashFail] Source disabled...");
    return false;
}

namespace {

// AdMob comes before GDT, so GDT serves only when the AdMob bit is clear. The splash bits play no
// part here, and with neither normal bit set the request fails.
bool showFromNormalSource(bool hasLimit) {
    const auto source = static_cast<unsigned long long>(ADConfigInfo::sharedInstance().interstitialSource());
    for (unsigned long long bit : {TavikAD::kSourceAdMob, TavikAD::kSourceGDT}) {
        if (source & bit) return TavikAD::__showInterstitial(bit, hasLimit);
    }
    TLOG_ERROR("Normal source disabled...");
    return false;
}

} // namespace

bool TavikAD::__showNormalInterstitial() {
    return showFromNormalSource(true);
}

// Skips the interval and count limits for this request. An ad presented through
// presentInterstitial is still counted, so it does delay or use up later limited requests.
bool TavikAD::__showUnlimitedInterstitial() {
    return showFromNormalSource(false);
}

bool TavikAD::__showModuloInterstitial() {
    auto self = sharedInstance();
    if (!self) return false;
    // Counts every call, even while the modulo is off. With modulo 3, calls 1 and 2 return false
    // and call 3 asks for an ad.
    const long long count = ++self->moduloInterstitialHitCount_;
    auto& config = ADConfigInfo::sharedInstance();
    const long long modulo =
        UIInfo::isChinese() ? config.interstitialChinaModulo() : config.interstitialModulo();
    // The test for values below 1 must come first: it turns the feature off and keeps the
    // remainder from dividing by 0.
    if (modulo < 1 || count % modulo != 0) return false;
    if (__showUnlimitedInterstitial()) {
        TLOG_INFO("[ModuloInterstitial] Show ad success: count={}, modulo={}", count, modulo);
        return true;
    }
    TLOG_WARN("[ModuloInterstitial] Show ad fail: count={}, modulo={}", count, modulo);
    // With modulo 3, a failed third call goes back to 2, so the next call is number 3 again
    // instead of waiting until 6.
    --self->moduloInterstitialHitCount_; // the next call tries again
    return false;
}

// The common gate of all requests. True means that an ad was requested or presented, not that it
// has been seen: loading ends in later callbacks. When StartApp or GDT can't start, control leaves
// the switch and AdMob takes over; an unknown source gives false.
bool TavikAD::__showInterstitial(unsigned long long source, bool hasLimit) {
    auto self = sharedInstance();
    if (!self) return false;
    // Required for StartApp and GDT sources too, since each of them can end in the AdMob fallback
    // below.
    if (!self->googleInterstitialID_) {
        TLOG_ERROR("[GetInterAD][Failed]: Google ID empty...");
        return false;
    }
    if (self->interstitialADDisabled_) {
        TLOG_ERROR("[GetInterAD][Failed]: AD disabled...");
        return false;
    }
    if (!UIViewControllerTavikLogic::canPresentAD(false)) {
        TLOG_ERROR("[GetInterAD][Failed]: Can't present...");
        return false;
    }
    if (hasLimit && !checkInterstitialIntervalAndCount()) return false;
    switch (source) {
    case kSourceStartAppSplash:
        if (self->showStartAppSplash()) return true;
        break;
    case kSourceGDTSplash:
        if (self->showGDTSplash()) return true;
        break;
    case kSourceGDT:
        if (self->showGDTInterstitial()) return true;
        break;
    case kSourceAdMobSplash:
    case kSourceAdMob:
        break;
    default:
        return false;
    }
    return self->showAdMobInterstitial();
}

// True only says that the splash was handed to the SDK. If it then fails to load or show,
// failedLoadAd or failedShowAd leads to AdMob through tryAdMobFromStartApp.
bool TavikAD::showStartAppSplash() {
    if (!startAppReady()) return false;
    STASplashPreferences preferences;
    preferences.isLandscape = UIDeviceHardware::isLandscape();
    preferences.splashMode = 1;
    preferences.splashUserDefinedImageName = "startapp-launch";
    preferences.splashLoadingIndicatorType = 0;
    STAStartAppSDK::sharedInstance().showSplashAdWithDelegate(strongSelf(), preferences);
    return true;
}

bool TavikAD::showGDTSplash() {
    if (!gdtAppKey_ || !gdtSplashPlacementID_) return false;
    // Kept in a member because the splash loads after this method has returned and must outlive
    // the call.
    gdtSplash_ = GDTSplashAd::create(*gdtAppKey_, *gdtSplashPlacementID_);
    gdtSplash_->setDelegate(GDTHelper::instance());
    gdtSplash_->setFetchDelay(kGDTSplashFetchDelay);
    gdtSplash_->loadAdAndShowInWindow(UIApplication::sharedApplication().keyWindow());
    return true;
}

bool TavikAD::showGDTInterstitial() {
    if (!gdtAppKey_ || !gdtInterstitialPlacementID_) return false;
    // One object is reused for later requests until setNeedNewGDTInterstitial(true) replaces it.
    // Here that call guarantees a non-null pointer for the load below.
    if (!gdtInterstitial_) setNeedNewGDTInterstitial(true);
    // GDTHelper presents it once it has loaded.
    gdtInterstitial_->loadAd();
    return true;
}

bool TavikAD::showAdMobInterstitial() {
    // Without caching each request loads a fresh ad, which is presented as soon as it arrives.
    // With caching a preloaded ad is presented at once, and the load-then-show path is only the
    // fallback.
    if (!cacheInterstitial_) {
        createGoogleInterstitialAD();
        return true; // shown by interstitialDidReceiveAd
    }
    // The local copy keeps the ad alive while presentInterstitial runs, as that method may clear
    // googleInterstitial_.
    if (auto cached = googleInterstitial_) {
        const bool ready = cached->isReady();
        const bool used = cached->hasBeenUsed();
        if (ready && !used) {
            presentInterstitial(cached);
            return true;
        }
        TLOG_ERROR("GoogleInterstitial invalid: isReady={}, hasBeenUsed={}", ready ? 1 : 0, used ? 1 : 0);
        googleInterstitial_.reset();
    }
    // In caching mode an arriving ad is normally just stored. This flag makes
    // interstitialDidReceiveAd present it, since a caller is waiting for one.
    forceShowInterstitial_ = true;
    createGoogleInterstitialAD();
    return true;
}

// --- Limits and statistics ---

bool TavikAD::checkInterstitialIntervalAndCount() {
    auto self = sharedInstance();
    if (!self) return false;
    auto& config = ADConfigInfo::sharedInstance();
    // A time of 0 means that nothing has been shown yet, so the first ad does not wait. With a
    // minimum of 60, an ad 45 after the last one is refused and one exactly 60 after it passes.
    if (self->lastInterstitialTimePoint_ > 0) {
        const double elapsed = absoluteTimeNow() - self->lastInterstitialTimePoint_;
        if (elapsed < config.interstitialTimeInterval()) {
            TLOG_WARN("Interstitial show interval not enough[cur={}, min={}]",
                      static_cast<long long>(elapsed),
                      static_cast<long long>(config.interstitialTimeInterval()));
            return false;
        }
    }
    // With a maximum of 3, counts 0 to 2 pass and 3 is refused. A maximum of 0 refuses every
    // limited request.
    if (self->interstitialCurrentShowCount_ >= config.interstitialMaxShowCount()) {
        TLOG_WARN("Interstitial show count exceeds max[cur={}, max={}]", self->interstitialCurrentShowCount_,
                  config.interstitialMaxShowCount());
        return false;
    }
    return true;
}

// Called when an ad is presented, not when it is requested, so failed loads use up neither the
// interval nor the count.
void TavikAD::addAnInterstitialStat() {
    auto self = sharedInstance();
    if (!self) return;
    self->lastInterstitialTimePoint_ = absoluteTimeNow();
    ++self->interstitialCurrentShowCount_;
    ++self->interstitialTotalShowCount_;
}

void TavikAD::resetInterstitialCurrentShowCount() {
    auto self = sharedInstance();
    if (!self) return;
    // Only the count behind the maximum is cleared. The time of the last ad stays, so the minimum
    // interval still applies, and the total goes on.
    self->interstitialCurrentShowCount_ = 0;
    TLOG_INFO("@@@ ### *** Reset interstitial current show count");
}

// --- Switches ---

bool TavikAD::interstitialADActive() {
    auto self = sharedInstance();
    return self && !self->interstitialADDisabled_;
}

void TavikAD::disableInterstitialAD() {
    auto self = sharedInstance();
    if (!self) {
        TLOG_ERROR("@@@ ### *** Disable interstitial AD Before System Start");
        return;
    }
    if (self->interstitialADDisabled_) return;
    self->interstitialADDisabled_ = true;
    TLOG_INFO("@@@ ### *** Disable interstitial AD");
}

void TavikAD::enableInterstitialAD() {
    auto self = sharedInstance();
    if (!self) {
        TLOG_ERROR("@@@ ### *** Enable interstitial AD Before System Start");
        return;
    }
    if (!self->interstitialADDisabled_) return;
    self->interstitialADDisabled_ = false;
    TLOG_INFO("@@@ ### *** Enable interstitial AD");
}

// Stores the keys for later requests. Existing GDT objects keep the ones they were created with;
// an absent key makes the matching GDT request fall back to AdMob.
void TavikAD::setGDT(const std::optional<std::string>& appKey, const std::optional<std::string>& intersID,
                     const std::optional<std::string>& splashID) {
    gdtAppKey_ = appKey;
    gdtInterstitialPlacementID_ = intersID;
    gdtSplashPlacementID_ = splashID;
}

// --- AdMob interstitial life cycle ---

void TavikAD::presentInterstitial(const std::shared_ptr<GADInterstitial>& interstitial) {
    if (!interstitial) return;
    const double now = absoluteTimeNow();
    // Covers times from the start up to, but not including, the start plus kStartupWindow. A clock
    // set back to before the start counts as outside the window.
    const bool inStartupWindow = now >= adSystemInitTime_ && now < adSystemInitTime_ + kStartupWindow;
    // Checked again although __showInterstitial has done so: the ad may have taken a while to
    // load, and another screen may be on top by now. The ad is then dropped, not kept for later.
    if (!UIViewControllerTavikLogic::canPresentAD(false)) {
        TLOG_ERROR("Can't present google interstitial...");
        googleInterstitial_.reset();
        return;
    }
    // Only a StartApp ad really shown blocks it: the switch from a failed StartApp splash to AdMob also
    // raises the show count, and would otherwise drop the very interstitial it asked for.
    if (inStartupWindow && startAppAdShown_) {
        TLOG_ERROR("Can't present google startup interstitial...");
        googleInterstitial_.reset();
        return;
    }
    addAnInterstitialStat();
    interstitial->presentFromRootViewController(strongSelf());
}

void TavikAD::createGoogleInterstitialAD() {
    // Replaces any earlier interstitial. Callbacks of the old one may still come, which is why
    // dropGoogleInterstitial compares pointers.
    googleInterstitial_ = GADInterstitial::create(googleInterstitialID_.value_or(""));
    googleInterstitial_->setDelegate(strongSelf());
    googleInterstitial_->loadRequest(createGADRequest());
}

// The single source of requests for banners, interstitials, rewarded videos and native views; a
// change here reaches all of them.
std::shared_ptr<GADRequest> TavikAD::createGADRequest() const {
    return GADRequest::request();
}

std::string TavikAD::admobDeviceID() const {
    return Crypto::md5Hex(ASIdentifierManager::sharedManager().advertisingIdentifier());
}

void TavikAD::dropGoogleInterstitial(const GADInterstitial* onlyIf) {
    // Null drops whatever is held. With an argument, only that very ad is dropped, so a late
    // callback from a replaced ad can't discard its successor.
    if (!onlyIf || onlyIf == googleInterstitial_.get()) googleInterstitial_.reset();
}

void TavikAD::interstitialDidReceiveAd(GADInterstitial& ad) {
    TLOG_INFO("@@@ [Interstitial][Google][{}]", "interstitialDidReceiveAd:");
    // In caching mode without a waiting request nothing happens here: the ad stays in
    // googleInterstitial_ until showAdMobInterstitial takes it. The flag is cleared before
    // presenting, so it serves one ad only.
    if (!cacheInterstitial_ || forceShowInterstitial_) {
        forceShowInterstitial_ = false;
        presentInterstitial(std::static_pointer_cast<GADInterstitial>(ad.shared_from_this()));
    }
}

void TavikAD::interstitial(GADInterstitial& ad, const AdError& didFailToReceiveAdWithError) {
    TLOG_ERROR("@@@ [Interstitial][Google][{}]: error={}",
               "interstitial:didFailToReceiveAdWithError:", didFailToReceiveAdWithError.description());
    dropGoogleInterstitial(&ad);
}

void TavikAD::interstitialWillPresentScreen(GADInterstitial&) {
    TLOG_INFO("@@@ [Interstitial][Google][{}]", "interstitialWillPresentScreen:");
}

void TavikAD::interstitialWillDismissScreen(GADInterstitial&) {
    TLOG_INFO("@@@ [Interstitial][Google][{}]", "interstitialWillDismissScreen:");
    checkVC("[Interstitial][Google]", kAdMobInterstitialScreen);
}

void TavikAD::interstitialDidDismissScreen(GADInterstitial& ad) {
    TLOG_INFO("@@@ [Interstitial][Google][{}]", "interstitialDidDismissScreen:");
    // An AdMob interstitial can be shown only once. Caching mode therefore loads the next one
    // straight away, which also replaces the used one.
    if (cacheInterstitial_)
        createGoogleInterstitialAD();
    else
        dropGoogleInterstitial(&ad);
}

void TavikAD::interstitialWillLeaveApplication(GADInterstitial& ad) {
    TLOG_INFO("[Google][Interstitial] {}", "interstitialWillLeaveApplication:");
    dropGoogleInterstitial(&ad);
}

void TavikAD::checkVC(const std::string& title, const std::string& expectName) {
    printTopViewControllerHierarchy(title);
    const std::string rootName =
        interstitialClassNameOf(UIViewControllerTavik::viewControllerHitTest(strongSelf()));
    const std::string topName =
        interstitialClassNameOf(UIViewControllerTavik::viewControllerHitTest(topViewController()));
    // A diagnostic only: it logs an error when neither lookup finds the expected screen class, a
    // sign that an SDK has renamed it. One match is enough, and the ad itself is not affected.
    if (rootName != expectName && topName != expectName)
        TLOG_ERROR("Name of AD-VC has changed: before=[{}], now=[{},{}]", expectName, rootName, topName);
}

// --- Configuration and the automatic-interstitial timer ---

void TavikAD::gotConfig() {
    auto client = ADConfigClient::sharedInstance();
    const long long refreshCount = client ? client->refreshCount() : 0;
    // Only the first configuration starts the timer, as restarting it at each refresh would begin
    // the first delay anew. A missing client gives 0 and is ignored as well.
    if (refreshCount == 1) {
        auto& config = ADConfigInfo::sharedInstance();
        gotFirstShowInterval(config.firstShowInterval(), config.autoShowInterval());
    } else {
        TLOG_WARN("[ADSystem] Ignore ad config refresh count[{}]...", refreshCount);
    }
    // Runs for every configuration, not just the first, so that caching mode has an ad loading
    // before the first request.
    if (cacheInterstitial_) createGoogleInterstitialAD();
}

void TavikAD::gotFirstShowInterval(double firstShowInterval, double autoShowInterval) {
    TLOG_INFO("[IntersAD]: firstShowInterval={:.1f} autoShowInterval={:.1f}", firstShowInterval,
              autoShowInterval);
    // The old timer is cancelled first, or two would run side by side and ask for ads twice.
    if (timer_) RunLoop::main().cancel(timer_);
    // A period of 0 or less from the configuration would fire without pause: such a timer fires once.
    const bool repeats = autoShowInterval > 0;
    // With a first interval of 30 and a period of 120 the timer fires at 30, 150, 270 and so on. A
    // negative first interval is taken as 0.
    timer_ = RunLoop::main().schedule(
        repeats ? autoShowInterval : 0, repeats,
        weakly(strongSelf(), [](TavikAD& self) { self.interstitialAutoShown(self.timer_); }),
        std::max(0.0, firstShowInterval));
}

void TavikAD::interstitialAutoShown(TimerId) {
    // Read at each firing, so a changed setting takes effect at the next tick while the timer
    // keeps running. The request is a limited one: a tick that comes too soon after another ad
    // shows nothing.
    if (ADConfigInfo::sharedInstance().disableTimerInterstitial()) {
        TLOG_WARN("Timer interstitial disabled...");
        return;
    }
    __showNormalInterstitial();
}

// --- GDT ---

void TavikAD::setNeedNewGDTInterstitial(bool needNew) {
    needNewGDTInterstitial_ = needNew;
    // False only clears the flag and keeps the present object; true replaces it at once with one
    // built from the current keys.
    if (!needNew) return;
    gdtInterstitial_ =
        GDTMobInterstitial::create(gdtAppKey_.value_or(""), gdtInterstitialPlacementID_.value_or(""));
    gdtInterstitial_->setDelegate(GDTHelper::instance());
}

// --- StartApp ---

void TavikAD::tryAdMobFromStartApp() {
    // Allows the switch once, and only if StartApp has neither loaded nor shown anything. Raising
    // both counts to 1 closes the door: if failedLoadAd is followed by failedShowAd, the second
    // finds 1 and 1 and returns, so AdMob is not asked twice.
    if (startAppLoadSuccessCount_ != 0 || startAppShowSuccessCount_ != 0) return;
    TLOG_ERROR("Interstitial: Switch from StartApp to AdMob...");
    ++startAppLoadSuccessCount_;
    ++startAppShowSuccessCount_;
    __showInterstitial(kSourceAdMobSplash, false);
}

void TavikAD::didLoadAd(STAAbstractAd&) {
    ++startAppLoadSuccessCount_;
    TLOG_WARN("{}: {}", startAppLine("didLoadAd:"), startAppLoadSuccessCount_);
}

void TavikAD::failedLoadAd(STAAbstractAd&, const AdError& withError) {
    TLOG_ERROR("{}: {}", startAppLine("failedLoadAd:withError:"), withError.description());
    tryAdMobFromStartApp();
}

void TavikAD::didShowAd(STAAbstractAd&) {
    ++startAppShowSuccessCount_;
    startAppAdShown_ = true;
    // One StartApp ad is expected in a process; any further one is logged as an error so that it
    // stands out.
    if (startAppShowSuccessCount_ == 1)
        TLOG_WARN("{}: {}", startAppLine("didShowAd:"), startAppShowSuccessCount_);
    else
        TLOG_ERROR("{}: {}", startAppLine("didShowAd:"), startAppShowSuccessCount_);
    // StartApp presents its ads itself and bypasses presentInterstitial, so the limits have to be
    // updated here.
    addAnInterstitialStat();
    checkVC("[Interstitial][StartApp]", kStartAppAdScreen);
}

void TavikAD::failedShowAd(STAAbstractAd&, const AdError& withError) {
    // Code 0 is not treated as a failure: it is logged as information and no AdMob ad is requested
    // in its place.
    if (withError.code != 0) {
        TLOG_ERROR("{}: {}", startAppLine("failedShowAd:withError:"), withError.description());
        tryAdMobFromStartApp();
    } else {
        TLOG_INFO("{}: {}", startAppLine("failedShowAd:withError:"), withError.localizedDescription());
    }
}

void TavikAD::didCloseAd(STAAbstractAd&) {
    TLOG_WARN("{}", startAppLine("didCloseAd:"));
}

void TavikAD::didClickAd(STAAbstractAd&) {
    TLOG_WARN("{}", startAppLine("didClickAd:"));
}

void TavikAD::didCloseInAppStore(STAAbstractAd&) {
    TLOG_WARN("{}", startAppLine("didCloseInAppStore:"));
}

void TavikAD::didCompleteVideo(STAAbstractAd&) {
    TLOG_WARN("{}", startAppLine("didCompleteVideo:"));
}

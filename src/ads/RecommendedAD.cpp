/*
 * Fetches promoted apps from the promotion server, shows them as a list screen or a tile grid, and
 * keeps a list of apps for other screens to pick from. An exchange runs from requestAD or cacheAD
 * through a background address lookup, the connection, one request packet and one reply to
 * presentSelfAD. One shared instance holds the mode, the reply and the busy flag across these
 * steps without a lock, so background work returns to the main queue before touching it. Names and
 * pictures for the grid arrive later and are matched by app id.
 */
#include "ads/RecommendedAD.h"

#include "ads/ADConfigInfo.h"
#include "ads/ADHTTPClient.h"
#include "ads/DownloadedImage.h"
#include "ads/PackageCoder.h"
#include "ads/SKStoreProductViewController+Tavik.h"
#include "ads/TavikAD.h"
#include "ads/TavikBackend.h"
#include "ads/TavikNetClient.h"
#include "ads/ZQAppObject.h"
#include "ads/ZQAppsAD.h"
#include "foundation/NSString+Tavik.h"
#include "foundation/TavikCache.h"
#include "foundation/UIButton+Tavik.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIImageView+Tavik.h"
#include "foundation/UIInfo.h"
#include "foundation/UILabel+Tavik.h"
#include "foundation/UIScrollView+Tavik.h"
#include "foundation/UIView+HUD.h"
#include "foundation/UIViewController+TavikLogic.h"
#include "platform/core/Dispatch.h"
#include "platform/core/HTTPClient.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITapGestureRecognizer.h"

#include <cmath>

namespace {

// The game-over screens show the cached app icons as tiles of at most 220 pixels (73 points on the 3x phone,
// 102 on the iPad): the icons are decoded for that, not whole.
const CGSize kSelfAppIconSize = CGSizeMake(110, 110);

// Filled in from outside through the returned reference. sendSearchRequest and key test each hook
// before calling it and use a fixed value when it is unset.
RecommendedAD::Hooks& environment() {
    static RecommendedAD::Hooks hooks;
    return hooks;
}

// Returned by reference so that sharedInstance can fill the pointer and resetForTesting can empty
// it. Creation has no lock, so first use belongs on the main thread like the rest of the state.
std::shared_ptr<RecommendedAD>& singleton() {
    static std::shared_ptr<RecommendedAD> instance;
    return instance;
}

// The array as the platform's log lines show one: "(\n    1,\n    2\n)".
std::string arrayDescription(const ValueArray& array) {
    std::string out = "(";
    for (std::size_t i = 0; i < array.size(); ++i)
        out += (i ? ",\n    " : "\n    ") + array[i].asString();
    // An empty array gives "()" on one line; otherwise the closing bracket stands on its own line.
    return out + (array.empty() ? ")" : "\n)");
}

// Null without a root controller, in which case showing and hiding the progress HUD are skipped.
std::shared_ptr<UIView> rootView() {
    auto root = TavikAD::sharedInstance();
    return root ? root->view() : nullptr;
}

} // namespace

RecommendedAD::Hooks& RecommendedAD::hooks() {
    return environment();
}

std::shared_ptr<RecommendedAD> RecommendedAD::sharedInstance() {
    auto& instance = singleton();
    if (!instance) instance = std::make_shared<RecommendedAD>();
    return instance;
}

void RecommendedAD::resetForTesting() {
    auto& instance = singleton();
    // The waiting retry is cancelled first, so that no timer of the old instance stays in the main
    // run loop.
    if (instance && instance->pendingRetry_) RunLoop::main().cancel(*instance->pendingRetry_);
    instance.reset();
}

// The channels are 8-bit values scaled to 0..1, so 64 becomes about 0.251. The divisor has to stay
// a floating-point number: integer division would turn all three into 0.
RecommendedAD::RecommendedAD() : textColor_(64 / 255.0, 33 / 255.0, 7 / 255.0, 1) {}
RecommendedAD::~RecommendedAD() = default;

// ---- Class-level operations

bool RecommendedAD::requestAD(std::uint32_t clickType) {
    // The mode and click type are stored before the request starts, because requestSelfServerAD
    // reads the mode at once and sendSearchRequest reads the click type after the connection is
    // made.
    auto self = sharedInstance();
    self->forCache_ = false;
    self->adClickType_ = clickType;
    const bool started = self->requestSelfServerAD();
    // A refused request leaves a fetch that is already running marked as running.
    if (started) self->inCachingAppsInfoList_ = true;
    return started;
}

// Runs the same exchange silently: no check whether an ad may be presented, no progress HUD and no
// screen at the end. The app list is filled only when presentSelfAD takes its nonzero show type
// branch.
bool RecommendedAD::cacheAD() {
    auto self = sharedInstance();
    self->forCache_ = true;
    self->adClickType_ = kClickTypeCache;
    const bool started = self->requestSelfServerAD();
    // Set after the call, yet not too late: on the main thread, the failure path that clears the
    // flag is queued and can run only after this method has returned.
    if (started) self->inCachingAppsInfoList_ = true;
    return started;
}

// Returns the list when there is one and otherwise null, arranging a fetch for a later ask. The
// first ask fetches at once; later asks, made while no fetch is running, wait for kRetryDelay.
// Callers are expected to ask again, as nothing reports the list's arrival.
std::shared_ptr<const std::vector<std::shared_ptr<ZQAppObject>>> RecommendedAD::cachedAppList() {
    auto self = sharedInstance();
    if (self->cachedAppsInfoList_) return self->cachedAppsInfoList_;
    if (self->inCachingAppsInfoList_) {
        TLOG_ERROR("Caching apps info list, ignore this request...");
        return nullptr;
    }
    if (!self->firstFetchStarted_) {
        self->firstFetchStarted_ = true;
        cacheAD();
        return nullptr;
    }
    // One later fetch at most: repeated asks while it waits do not pile up connections.
    if (!self->pendingRetry_) {
        // The handle is emptied before the fetch starts, so that a later ask can schedule another
        // retry if this one brings no list either.
        self->pendingRetry_ = RunLoop::main().after(kRetryDelay, weakly(self, [](RecommendedAD& s) {
                                                        s.pendingRetry_.reset();
                                                        cacheAD();
                                                    }));
    }
    return nullptr;
}

// Draws `count` different apps at random from those whose icon is already cached. The result is
// empty when there is no list yet, when the list is shorter than `count`, or when too few icons
// are cached. A count of 0 gives an empty vector, but only once a list exists.
std::optional<std::vector<SelfApp>> RecommendedAD::getSelfApp(std::size_t count) {
    auto list = cachedAppList();
    if (!list || list->size() < count) return std::nullopt;
    std::vector<SelfApp> result;
    if (count == 0) return result;
    // Works on a copy, because drawn apps are erased and the shared list must stay whole.
    std::vector<std::shared_ptr<ZQAppObject>> remaining = *list;
    // Each round returns or removes one app, so this many rounds see the whole list. With five
    // apps, two wanted and one icon cached, all five are drawn and the result is empty.
    const std::size_t tries = remaining.size();
    for (std::size_t t = 0; t < tries && !remaining.empty(); ++t) {
        const std::size_t pick = Random::uniform(std::uint32_t(remaining.size()));
        const auto app = remaining[pick];
        if (auto icon = TavikCache::sharedInstance().searchImage(app->iconURL())) {
            result.push_back(SelfApp{app->appId(), icon});
            if (result.size() == count) return result;
        }
        // Removes the drawn app whether its icon was found or not, which is what prevents the same
        // entry from being picked twice.
        remaining.erase(remaining.begin() + long(pick));
    }
    return std::nullopt;
}

// Reads the stored list directly instead of through cachedAppList, so filling icons never starts a
// fetch. Icons already cached are skipped, and the others are stored under their URL, the key that
// getSelfApp searches.
void RecommendedAD::fillAppIcon() {
    auto list = sharedInstance()->cachedAppsInfoList_;
    if (!list) return;
    for (const auto& app : *list) {
        const std::string url = app->iconURL();
        if (url.empty() || TavikCache::sharedInstance().searchImage(url)) continue;
        // The download blocks its thread until it ends, so it has to stay off the main thread.
        // Only the URL is captured, so the task does not depend on the list or the instance
        // staying alive.
        DispatchQueue::global().async([url] {
            auto result = HTTPClient::sendSynchronousRequest(HTTPRequest(url, kIconTimeout));
            auto image =
                result.error ? nullptr : DownloadedImage::imageWithData(result.data, kSelfAppIconSize);
            if (image) TavikCache::sharedInstance().updateImage(image, url);
            dispatchAsyncToMain([url, decoded = image != nullptr] {
                if (decoded)
                    TLOG_WARN("[SelfApp] Decode image data for url: {}", url);
                else
                    TLOG_ERROR("[SelfApp] Can't decode image data for url: {}", url);
            });
        });
    }
}

std::int64_t RecommendedAD::lastError() {
    return sharedInstance()->lastError_;
}

void RecommendedAD::setClientADShowType(std::int32_t showType) {
    sharedInstance()->clientADShowType_ = showType;
}

// Puts a new constant vector in place instead of changing the old one, so a caller still holding
// the earlier pointer from cachedAppList keeps a stable list.
void RecommendedAD::setCachedAppsInfoList(std::vector<std::shared_ptr<ZQAppObject>> apps) {
    cachedAppsInfoList_ = std::make_shared<const std::vector<std::shared_ptr<ZQAppObject>>>(std::move(apps));
}

// ---- The exchange

bool RecommendedAD::requestSelfServerAD() {
    // Starts the exchange and returns true once it is under way, which does not yet mean
    // connected. A false result comes with the reason in lastError_. Connection failures happen
    // later and are logged without changing lastError_ here.
    lastError_ = kStarted;
    if (ADConfigInfo::sharedInstance().disableRecommended()) {
        TLOG_ERROR("Recommend ad disabled...");
        lastError_ = kDisabled;
        return false;
    }
    // Only a visible request needs permission to present; a cache request may run at any moment.
    if (!forCache_ && !UIViewControllerTavikLogic::canPresentAD(true)) {
        TLOG_ERROR("Ignore recommend ad when request...");
        lastError_ = kCannotPresent;
        return false;
    }
    showADHUD(UIInfo::isChinese() ? "玩命获取数据中..." : "Getting data...");
    auto self = std::static_pointer_cast<RecommendedAD>(shared_from_this());
    TavikNetClient::sharedInstance().setDelegate(self);

    // The queued work holds the instance weakly, so a pending lookup does not prolong its life
    // after a reset.
    std::weak_ptr<RecommendedAD> weak = self;
    // The address is looked up away from the main thread, and only the connection attempt goes
    // back to it. An empty host means that no service address was found.
    DispatchQueue::global().async([weak] {
        std::optional<std::string> host =
            TavikBackend::oldMachineForAD()
                ? std::optional<std::string>(TavikBackend::getPromotionServerHost())
                : TavikBackend::getServiceIP();
        const std::uint16_t port = TavikBackend::getPromotionServerPort();
        dispatchAsyncToMain([weak, host, port] {
            auto s = weak.lock();
            if (!s) return;
            TavikNetClient& client = TavikNetClient::sharedInstance();
            AsyncSocketError error;
            // Testing the host first keeps an empty optional from being dereferenced. Once
            // connecting has started, the client's callbacks carry the exchange on; below this
            // line a missing address and a refused connection are handled alike.
            if (host && client.connectToHost(*host, port, &error)) return;
            if (!host) error.description = "No address for the promotion server";
            TLOG_ERROR("Encounter error when request ad: {}", error.localizedDescription());
            s->hideADHUD();
            // Nothing will end this request; a running exchange keeps its own flag.
            if (client.state() == TavikNetClient::State::Idle) s->inCachingAppsInfoList_ = false;
        });
    });
    return true;
}

// The request goes out as soon as the connection stands, since the server's reply is what the rest
// of the exchange waits for.
void RecommendedAD::clientDidConnectToHost(TavikNetClient&, const std::string&, std::uint16_t) {
    sendSearchRequest();
}

void RecommendedAD::sendSearchRequest() {
    const Hooks& env = environment();
    const ADConfigInfo& config = ADConfigInfo::sharedInstance();
    ADRequestList request;
    request.clientVension = 1;
    request.appID = env.appStoreIDString ? env.appStoreIDString() : "";
    request.vendorID = env.developerVendorID ? env.developerVendorID() : 0;
    request.iPad = UIDeviceHardware::isPad();
    request.hasPaid = false;
    // Widened as a signed number first, so a negative setting keeps its sign bits: -1 becomes
    // 18446744073709551615.
    request.showType = std::uint64_t(std::int64_t(config.recommendedShowType()));
    request.clickType = adClickType_;
    // An unset hook counts as offline, so the request then names only the app's own vendor and not
    // the configured vendor list.
    const bool offline = env.offlineRelease ? env.offlineRelease() : true;
    if (offline)
        request.validVendorIDs =
            ValueArray{Value(env.developerVendorIDString ? env.developerVendorIDString() : std::string())};
    else
        request.validVendorIDs = config.recommendedVendorIDs();

    auto packet = PackageCoder::encodePackage(request, PackageCoder::kAppListType);
    if (!packet) {
        // The coder refused the body (and said why): send nothing and end the exchange.
        disconnect();
        return;
    }
    TavikNetClient::sharedInstance().sendData(*packet, TavikNetClient::kRequestTag);
    TLOG_INFO("RequestAD: version={}, appID={}, vendorID={}, iPad={}, hasPaid={}, showType={}, clickType={}, "
              "validVendorIDs={}",
              request.clientVension, request.appID, request.vendorID, int(request.iPad), int(request.hasPaid),
              request.showType, request.clickType, arrayDescription(request.validVendorIDs));
}

// Handles the one reply of an exchange. The new list replaces the old one even when it could not
// be decoded, so code that uses an index has to check it against the current list each time.
void RecommendedAD::clientDidRecvData(TavikNetClient&, const Data& data, const std::string&, std::uint16_t,
                                      std::int64_t) {
    auto list = PackageCoder::decodePackage(data, PackageCoder::kAppListType);
    cachedResponseList_ = list ? std::make_shared<ADResponseList>(std::move(*list)) : nullptr;
    if (!cachedResponseList_ || cachedResponseList_->appList.empty()) {
        inCachingAppsInfoList_ = false;
        hideADHUD();
        TLOG_ERROR("[SelfAD] Got empty ad list from server...");
    } else {
        // Ids are normalized here, once, because they later serve as cache keys, as keys of metas_
        // and as the text getMeta compares.
        for (auto& info : cachedResponseList_->appList)
            info.appID = NSStringTavik::deleteNewLine(info.appID);
        adShowType_ = std::int32_t(cachedResponseList_->appShowType);
        presentSelfAD();
    }
    // Both outcomes close the connection. The busy flag is already cleared by then, so a close
    // without error finds nothing left to do in clientDidDisconnectToHost.
    disconnect();
}

// Separates three endings. An error is logged and ends the fetch. A close without error while the
// busy flag is set means that no reply was handled, so it ends the fetch too. A close without
// error after the flag was cleared is the normal end and returns early.
void RecommendedAD::clientDidDisconnectToHost(TavikNetClient&, const std::string&, std::uint16_t,
                                              const std::optional<AsyncSocketError>& error) {
    if (error) {
        TLOG_ERROR("[SelfAD] Disconnect error: {}", error->localizedDescription());
    } else if (!inCachingAppsInfoList_) {
        return; // the reply was handled
    }
    // Every end of an exchange ends the fetch, also a close after a refused reply.
    inCachingAppsInfoList_ = false;
    hideADHUD();
}

void RecommendedAD::sendClickNotify(const std::string& /*appID*/, std::int64_t /*rank*/) {}

void RecommendedAD::disconnect() {
    TavikNetClient::sharedInstance().disconnect();
}

// ---- Presenting

void RecommendedAD::showADHUD(const std::string& text) {
    if (forCache_) return;
    if (auto view = rootView()) UIViewHUD::showHTNormalHUD(view, kHUDTimeout, text, std::nullopt);
}

// Unlike showing, hiding ignores the cache mode: a cacheAD call may have switched the mode while
// the HUD of a visible request was still up.
void RecommendedAD::hideADHUD() {
    if (auto view = rootView()) UIViewHUD::hideHTNormalHUD(view);
}

// Chooses the screen for the reply: a nonzero show type gives the list screen and 0 the tile grid.
// In cache mode neither is shown, but the list screen still loads its apps, because its callback
// is what fills the cached app list.
void RecommendedAD::presentSelfAD() {
    hideADHUD();
    // A type set through setClientADShowType wins over the server's, unless it is kServerShowType,
    // which means that the reply decides.
    const std::int32_t showType = clientADShowType_ == kServerShowType ? adShowType_ : clientADShowType_;
    if (showType != 0) {
        TLOG_INFO("Using ZQApps SelfAD...");
        std::vector<std::string> ids;
        if (cachedResponseList_)
            for (const auto& info : cachedResponseList_->appList)
                ids.push_back(info.appID);
        auto list = std::make_shared<ZQAppsAD>();
        list->setPageTitle(UIInfo::isChinese() ? "精彩推荐" : "More Apps");
        // Keeps the list screen alive while it loads. In cache mode it is never pushed, and the
        // callback's weak pointer would otherwise find it gone.
        listScreen_ = list;
        // Both pointers are weak so that the callback keeps neither object alive; the callback
        // gives up if either has gone.
        std::weak_ptr<RecommendedAD> weakSelf = std::static_pointer_cast<RecommendedAD>(shared_from_this());
        std::weak_ptr<ZQAppsAD> weakList = list;
        list->loadAppsWithAppIds(ids,
                                 [weakSelf, weakList](bool success, const std::optional<HTTPError>& error) {
                                     auto self = weakSelf.lock();
                                     auto l = weakList.lock();
                                     if (!self || !l || !success || error) return;
                                     self->setCachedAppsInfoList(l->compatibleAppsArray());
                                     fillAppIcon();
                                 });
        // Asked again although requestSelfServerAD already did, because the situation may have
        // changed while the reply was on its way.
        if (!forCache_ && UIViewControllerTavikLogic::canPresentAD(true))
            TavikAD::pushViewController(list, true);
    } else {
        TLOG_INFO("Using Shelf SelfAD...");
        if (!forCache_) {
            // The grid follows the reply being shown.
            if (isViewLoaded()) {
                // The view is built once and kept with the shared instance, so viewDidLoad will
                // not run again for a new reply and the grid is rebuilt by hand. The loop goes
                // over a copy because removing a view changes the subview list.
                for (const auto& v : std::vector<std::shared_ptr<UIView>>(view()->subviews()))
                    v->removeFromSuperview();
                // The old entries point to views that were just removed, so they go before
                // InitNetUI registers new ones.
                metas_.clear();
                InitNetUI();
            }
            TavikAD::overPresentViewController(std::static_pointer_cast<RecommendedAD>(shared_from_this()),
                                               true);
        }
    }
    inCachingAppsInfoList_ = false;
}

// ---- The shelf

void RecommendedAD::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The layout descriptions have to be loaded first, as InitNetUI takes its frames from them. A
    // rebuild from presentSelfAD reuses those already loaded.
    decodeNetImage();
    InitNetUI();
}

void RecommendedAD::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

// The force flag belongs to UIInfo and not to this object, so it is switched on just for these
// lookups and then put back to its saved value.
void RecommendedAD::decodeNetImage() {
    const bool saved = UIInfo::getForceToUseNewVersion();
    UIInfo::setForceToUseNewVersion(true);
    background_ = UIInfo::infoWithImageNamePrefix("self-ad-bg");
    cancel_ = UIInfo::infoWithImageNamePrefix("self-ad-cancel");
    firstIcon_ = UIInfo::infoWithImageNamePrefix("self-ad-first-icon");
    firstText_ = UIInfo::infoWithImageNamePrefix("self-ad-first-text");
    download_ = UIInfo::infoWithImageNamePrefix("self-ad-download");
    secondIconFrame_ = UIInfo::infoWithImageNamePrefix("self-ad-second-frame");
    secondIcon_ = UIInfo::infoWithImageNamePrefix("self-ad-second-icon");
    secondText_ = UIInfo::infoWithImageNamePrefix("self-ad-second-text");
    UIInfo::setForceToUseNewVersion(saved);
}

// Builds the whole grid from the current reply: app 0 gets the large place at the top, and the
// others fill a scrolling table. The visible part holds 4 by 4 tiles on a pad, 3 by 4 on the phone
// 4 and 3 by 5 elsewhere.
void RecommendedAD::InitNetUI() {
    if (UIDeviceHardware::isPad()) {
        cornerRadius_ = 20, adPerLine_ = 4, adLineNum_ = 4;
    } else if (UIDeviceHardware::isPhone4()) {
        cornerRadius_ = 10, adPerLine_ = 3, adLineNum_ = 4;
    } else {
        cornerRadius_ = 10, adPerLine_ = 3, adLineNum_ = 5;
    }
    auto self = std::static_pointer_cast<RecommendedAD>(shared_from_this());
    const auto& root = view();
    root->setBackgroundColor(UIColor::clearColor());
    auto cover = UIView::create(root->bounds());
    cover->setBackgroundColor(UIColor::blackColor());
    cover->setAlpha(0.6);
    // Added before the other views, so the dimming layer lies beneath them.
    root->addSubview(cover);

    auto panel = UIImageViewTavik::imageViewWithBGImagePrefix(background_, root);
    panel->setUserInteractionEnabled(true);
    auto close = UIButtonTavik::buttonWithBGImagePrefix(cancel_, root);
    close->addTarget(self, &RecommendedAD::pressCancelButton, UIControlEventTouchUpInside);

    // The tag is the app's index in the reply. The handler holds the controller weakly, because
    // the controller owns the views that own the recognizers and a strong pointer would close the
    // circle.
    auto tapTo = [self](const std::shared_ptr<UIView>& v, long tag) {
        auto tap = std::make_shared<UITapGestureRecognizer>();
        tap->addTarget(v.get(),
                       weakly(self, [tag](RecommendedAD& s, UIGestureRecognizer&) { s.pressADButton(tag); }));
        v->addGestureRecognizer(tap);
    };

    firstIconView_ = UIImageViewTavik::imageViewWithBGImagePrefix(firstIcon_, panel);
    firstIconView_->setTag(0);
    firstIconView_->setUserInteractionEnabled(true);
    tapTo(firstIconView_, 0);
    auto firstLabel = UILabelTavik::labelWithBGImagePrefix(firstText_, panel);
    // No screenshot view is passed, here or for the tiles below, so the grid looks up icons and
    // names only.
    fillImageView(firstIconView_, nullptr, firstLabel, 0);
    auto get = UIButtonTavik::buttonWithBGImagePrefix(download_, panel);
    get->addTarget(self, &RecommendedAD::pressGetButton, UIControlEventTouchUpInside);

    scrollView_ = UIScrollViewTavik::scrollViewWithBGImagePrefix(secondIconFrame_, root, self);
    scrollView_->setBackgroundPatternImage(nullptr);
    const long count = cachedResponseList_ ? long(cachedResponseList_->appList.size()) : 0;
    const long others = std::max(0L, count - 1);
    // Rounds up to whole rows and never goes below the visible number. With 3 tiles per line and 5
    // lines, 20 apps leave 19 others and (19 + 2) / 3 = 7 rows; 4 apps still give 5 rows, the rest
    // of them empty frames.
    const long rows = std::max((others + adPerLine_ - 1) / adPerLine_, long(adLineNum_));
    const CGRect rowRect = secondIconFrame_ ? secondIconFrame_->imageRect() : CGRectZero;
    const CGRect iconRect = secondIcon_ ? secondIcon_->imageRect() : CGRectZero;
    const CGRect textRect = secondText_ ? secondText_->imageRect() : CGRectZero;
    const double iconGap = secondIcon_ ? secondIcon_->imageAdditionalInfo() : 0;
    const CGFloat rowHeight = rowRect.size.height;
    for (long r = 0; r < rows; ++r) {
        auto row = UIImageViewTavik::imageViewWithBGImagePrefix(secondIconFrame_, scrollView_);
        CGRect f = row->frame();
        f.origin.y += CGFloat(r) * rowHeight;
        row->setFrame(f);
        row->setUserInteractionEnabled(true);
        row->setTag(int(r));
        for (long k = 0; k < adPerLine_; ++k) {
            // Counts the tiles without app 0, hence the + 1 wherever an index into the reply is
            // needed. With 3 per line, row 2 and column 1 give g = 7, which is app 8.
            const long g = r * adPerLine_ + k;
            if (g >= others) break;
            // The subtraction turns the icon position into one relative to its row. With width 80,
            // gap 20, icon at 30 and row at 10, column 2 starts at 2 * 100 + 30 - 10 = 220.
            // Fractions are cut off to keep tiles on whole points.
            const CGFloat x =
                std::trunc(k * (iconRect.size.width + iconGap) + iconRect.origin.x - rowRect.origin.x);
            const CGFloat y = std::trunc(iconRect.origin.y - rowRect.origin.y);
            auto icon = UIImageView::create(CGRectMake(x, y, iconRect.size.width, iconRect.size.height));
            icon->setUserInteractionEnabled(true);
            icon->setTag(int(g + 1));
            tapTo(icon, g + 1);
            row->addSubview(icon);
            // The label starts at the icon's x, so only the vertical position and the size come
            // from the text layout.
            auto label = UILabel::create(CGRectMake(x, std::trunc(textRect.origin.y - rowRect.origin.y),
                                                    textRect.size.width, textRect.size.height));
            row->addSubview(label);
            fillImageView(icon, nullptr, label, g + 1);
        }
    }
    // The frame shows adLineNum_ rows while the content size covers all of them, so the table has
    // more to scroll to only when there are more rows than that.
    CGRect sf = scrollView_->frame();
    sf.size.height = CGFloat(adLineNum_) * rowHeight;
    scrollView_->setFrame(sf);
    scrollView_->setContentSize(CGSizeMake(sf.size.width, CGFloat(rows) * rowHeight));
    TLOG_INFO("Total app num: {}", count);
}

// The app version is part of the key, so pictures and names stored by one version are not found by
// the next. Id "123" under version "2.1" gives "123-v2.1", or "123-screenshot-v2.1" for a
// screenshot. A missing or empty version counts as "1.0".
std::string RecommendedAD::key(const std::string& appID, bool screenshot) const {
    const Hooks& env = environment();
    std::optional<std::string> version = env.applicationVersion ? env.applicationVersion() : std::nullopt;
    if (!version || version->empty()) version = "1.0";
    return appID + (screenshot ? "-screenshot" : "") + "-v" + *version;
}

// Fills one tile from the cache, or starts the lookup that will fill it. A cache hit needs the
// icon, the name and, if there is a view for it, the screenshot; when one is missing, the whole
// tile goes through the lookup. An index outside the current reply leaves the tile untouched.
void RecommendedAD::fillImageView(const std::shared_ptr<UIImageView>& iconView,
                                  const std::shared_ptr<UIImageView>& screenshotView,
                                  const std::shared_ptr<UILabel>& label, long index) {
    if (!cachedResponseList_ || index < 0 || std::size_t(index) >= cachedResponseList_->appList.size())
        return;
    const std::string appID = cachedResponseList_->appList[std::size_t(index)].appID;
    TavikCache& cache = TavikCache::sharedInstance();
    auto icon = cache.searchImage(key(appID, false));
    auto shot = screenshotView ? cache.searchImage(key(appID, true)) : nullptr;
    auto name = cache.searchValue(key(appID, false));
    if (icon && name && (!screenshotView || shot)) {
        fillImageView(iconView, index, icon);
        fillScreenshot(screenshotView, index, shot);
        fillLabel(label, index, name->asString());
        return;
    }
    TLOG_INFO("[SelfAD] Cache missed at [{}]...", index);
    // Sets the image the view already has, just to give the waiting tile its clipping and rounded
    // corners.
    fillImageView(iconView, index, iconView->image());
    auto meta = std::make_shared<RecommendedADImageViewMeta>();
    meta->index = index;
    meta->iconView = iconView;
    meta->screenshotView = screenshotView;
    meta->nameView = label;
    // Registered before the lookup starts, since the answer carries only the app id and finds its
    // views through this entry.
    metas_[appID] = meta;
    auto lookup = ADHTTPClient::sharedADHTTPClient();
    if (lookup) {
        lookup->setDelegate(std::static_pointer_cast<RecommendedAD>(shared_from_this()));
        lookup->getAppInfo(appID, screenshotView != nullptr);
    }
    for (const auto& v :
         {std::static_pointer_cast<UIView>(iconView), std::static_pointer_cast<UIView>(screenshotView)}) {
        if (!v) continue;
        UIViewHUD::showHTProgressHUD(v, true);
        // Progress starts at 0.1, moves to 0.5 when the app's details arrive and gains another 0.5
        // when the download has ended.
        UIViewHUD::updateHTHUDProgress(v, 0.1);
    }
}

void RecommendedAD::fillScreenshot(const std::shared_ptr<UIImageView>& view, long index,
                                   const std::shared_ptr<UIImage>& image) {
    if (!view) return;
    fillImageView(view, index, image);
    // Has to follow the shared fill, which rounds the corners; screenshots are shown square.
    view->setCornerRadius(0);
}

void RecommendedAD::fillImageView(const std::shared_ptr<UIImageView>& view, long /*index*/,
                                  const std::shared_ptr<UIImage>& image) {
    if (!view) return;
    view->setImage(image);
    view->setClipsToBounds(true);
    view->setCornerRadius(cornerRadius_);
}

void RecommendedAD::fillLabel(const std::shared_ptr<UILabel>& label, long /*index*/,
                              const std::string& text) {
    if (!label) return;
    // The centre is saved and put back, so the label stays centred on its place even if setting
    // the text changes its size.
    const CGPoint centre = label->center();
    UILabelTavik::setText(label, text, std::string("Helvetica"), "Bold", textColor_, 0);
    label->setCenter(centre);
}

// Finds the views waiting for an app id, or null when the answer is out of date. A new reply may
// have replaced the list since the lookup began, so the stored index must still be in range and
// still name the same app. If "A" waited at index 3 and the list now has "B" there, the late
// answer is dropped.
std::shared_ptr<RecommendedADImageViewMeta> RecommendedAD::getMeta(const std::string& appID) {
    auto it = metas_.find(appID);
    if (it == metas_.end()) {
        TLOG_WARN("Can't find meta for id[{}]", appID);
        return nullptr;
    }
    const auto& meta = it->second;
    if (!cachedResponseList_ || meta->index < 0 ||
        std::size_t(meta->index) >= cachedResponseList_->appList.size()) {
        TLOG_ERROR("Can't find cached response list for id[{}]", appID);
        return nullptr;
    }
    const std::string& listed = cachedResponseList_->appList[std::size_t(meta->index)].appID;
    if (listed != appID) {
        TLOG_ERROR("Cached response list for id[{}] not match: {}", appID, listed);
        return nullptr;
    }
    return meta;
}

void RecommendedAD::adHTTPClient(ADHTTPClient&, const std::optional<std::string>& didGotIconURL,
                                 const std::optional<std::string>& screenshotURL,
                                 const std::optional<std::string>& appName, const std::string& appID) {
    if (!DispatchQueue::isMainThread()) TLOG_ERROR("Fuck, not current thread...");
    auto meta = getMeta(appID);
    if (!meta) return;
    const std::string name = appName.value_or("");
    // Stored at once, so a later grid needs only the picture to count as a cache hit. A missing
    // name is stored as empty text.
    TavikCache::sharedInstance().updateValue(Value(name), key(appID, false));
    fillLabel(meta->nameView, long(meta->index), name);
    UIViewHUD::updateHTHUDProgress(meta->iconView, 0.5);
    if (meta->screenshotView) UIViewHUD::updateHTHUDProgress(meta->screenshotView, 0.5);
    if (didGotIconURL) downloadImage(*didGotIconURL, appID, false);
    if (screenshotURL) downloadImage(*screenshotURL, appID, true);
}

// Ends the progress display and leaves the tile's picture as it is. Nothing was cached for the
// failed lookup, so the next rebuild of the grid asks for this app again.
void RecommendedAD::adHTTPClient(ADHTTPClient&, const std::optional<HTTPError>& didFailWithError,
                                 const std::string& appID) {
    TLOG_ERROR("[SelfAD] Get info from iTunes for id[{}] failed: {}", appID,
               didFailWithError ? didFailWithError->localizedDescription() : std::string("(null)"));
    if (auto meta = getMeta(appID)) {
        UIViewHUD::hideHTProgressHUD(meta->iconView);
        if (meta->screenshotView) UIViewHUD::hideHTProgressHUD(meta->screenshotView);
    }
}

// Downloads and decodes one picture on a background queue, then stores and shows it on the main
// queue. It gives up early when the app id no longer matches the current reply.
void RecommendedAD::downloadImage(const std::string& url, const std::string& appID, bool screenshot) {
    const auto meta = getMeta(appID);
    if (!meta) return;
    std::weak_ptr<RecommendedAD> weak = std::static_pointer_cast<RecommendedAD>(shared_from_this());
    // The view's size now, on the main thread: the picture is decoded for it.
    const auto& view = screenshot ? meta->screenshotView : meta->iconView;
    const CGSize shownSize = view ? view->bounds().size : CGSizeZero;
    DispatchQueue::global().async([weak, url, appID, screenshot, shownSize] {
        auto result = HTTPClient::sendSynchronousRequest(HTTPRequest(url, kIconTimeout));
        auto image = result.error ? nullptr : DownloadedImage::imageWithData(result.data, shownSize);
        dispatchAsyncToMain([weak, appID, screenshot, image] {
            auto self = weak.lock();
            if (!self) return;
            // Looked up again instead of captured, because the grid may have been rebuilt during
            // the download. A stale result then reaches neither the cache nor a view.
            auto meta = self->getMeta(appID);
            if (!meta) return;
            std::shared_ptr<UIImageView> view = screenshot ? meta->screenshotView : meta->iconView;
            if (!view) return;
            UIViewHUD::updateHTHUDProgressDelta(view, 0.5);
            // Hidden before the image is tested, so that a failed download does not leave the
            // progress display on the tile.
            UIViewHUD::hideHTProgressHUD(view);
            if (!image) return;
            TavikCache::sharedInstance().updateImage(image, self->key(appID, screenshot));
            if (screenshot)
                self->fillScreenshot(view, long(meta->index), image);
            else
                self->fillImageView(view, long(meta->index), image);
        });
    });
}

// ---- Taps

void RecommendedAD::pressADButton(long tag) {
    presentADAtIndex(tag);
}

void RecommendedAD::pressGetButton() {
    presentADAtIndex(0);
}

// The bounds check covers a tap on a tile whose reply has since been replaced by a shorter list or
// by none.
void RecommendedAD::presentADAtIndex(long index) {
    if (!cachedResponseList_ || index < 0 || std::size_t(index) >= cachedResponseList_->appList.size())
        return;
    const std::string appID = cachedResponseList_->appList[std::size_t(index)].appID;
    auto self = std::static_pointer_cast<RecommendedAD>(shared_from_this());
    SKStoreProductViewControllerTavik::presentWithRoot(self, 1, self, appID);
    sendClickNotify(appID, index);
}

void RecommendedAD::productViewControllerDidFinish(SKStoreProductViewController& page) {
    page.dismissViewControllerAnimated(true);
}

void RecommendedAD::pressCancelButton() {
    // Only takes the screen down. The shared instance keeps its view and reply, which is why
    // presentSelfAD rebuilds the grid when the view is already loaded.
    TavikAD::dismissViewController(std::static_pointer_cast<RecommendedAD>(shared_from_this()), true, {});
}

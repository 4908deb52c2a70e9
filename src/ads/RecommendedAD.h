#pragma once
// The cross-promotion controller. Asks the promotion server for a list of the maker's apps (over
// TavikNetClient) and shows it either as its own shelf screen (one large app with a download button
// above a scrolling grid of the others) or as the app-list screen ZQAppsAD. It also keeps the list of
// the last list reply, with icons, for the game-over scenes (cachedAppList, getSelfApp).
//
// A process-wide singleton; the public operations are class-level and run on the main thread.

#include "ads/ADHTTPClientProcotol.h"
#include "ads/RecommendedADImageViewMeta.h"
#include "ads/SelfApp.h"
#include "ads/TavikNetClientProtocol.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/sdk/SKStoreProductViewController.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ADResponseList;
class UIImage;
class UIImageView;
class UIInfo;
class UILabel;
class ZQAppObject;

class RecommendedAD : public UIViewController,
                      public UIScrollViewDelegate,
                      public TavikNetClientProtocol,
                      public ADHTTPClientProcotol,
                      public SKStoreProductViewControllerDelegate {
public:
    // Outcomes of the last request start (lastError).
    enum : std::int64_t { kStarted = 0, kDisabled = 1, kCannotPresent = 2 };
    // Click types this app sends.
    static constexpr std::uint32_t kClickTypeCache = 0;
    static constexpr std::uint32_t kClickTypeVisible = 4;
    // The client's show type that means "take the server's".
    static constexpr std::int32_t kServerShowType = 2;
    static constexpr double kRetryDelay = 30;
    static constexpr double kHUDTimeout = 15;
    static constexpr double kIconTimeout = 15;

    // What the request and the cache keys need from the store presence, installed by it at launch. An
    // empty hook means "not there yet": ids read empty or 0, the app counts as not yet in the store, and
    // the version as "1.0".
    struct Hooks {
        std::function<std::string()> appStoreIDString;
        std::function<std::int64_t()> developerVendorID;
        std::function<std::string()> developerVendorIDString;
        std::function<bool()> offlineRelease;
        // This app's version; "1.0" is used when there is none.
        std::function<std::optional<std::string>()> applicationVersion;
    };
    static Hooks& hooks();

    static std::shared_ptr<RecommendedAD> sharedInstance();
    // A fresh singleton, with the retry and first-fetch state of a new process.
    static void resetForTesting();

    // A visible request with the click type (4 in this app); false when cross-promotion is off or no
    // screen may be shown now (lastError says which).
    static bool requestAD(std::uint32_t clickType);
    // A silent background fetch (click type 0) that fills the cached list.
    static bool cacheAD();
    // The apps of the last successful list load; nullptr while there is none, in which case a fetch may
    // have been started (at once the first time, else 30 seconds later, one pending at most).
    static std::shared_ptr<const std::vector<std::shared_ptr<ZQAppObject>>> cachedAppList();
    // n random cached apps whose icon is in the cache; nullopt when there are not enough.
    static std::optional<std::vector<SelfApp>> getSelfApp(std::size_t count);
    // Downloads the icons of the cached list that the cache lacks (on a worker, 15 seconds each).
    static void fillAppIcon();
    static std::int64_t lastError();
    static void setClientADShowType(std::int32_t showType);

    RecommendedAD();
    ~RecommendedAD() override;

    bool requestSelfServerAD();
    // TavikNetClientProtocol.
    void clientDidConnectToHost(TavikNetClient& client, const std::string& host, std::uint16_t port) override;
    void clientDidDisconnectToHost(TavikNetClient& client, const std::string& host, std::uint16_t port,
                                   const std::optional<AsyncSocketError>& error) override;
    void clientDidRecvData(TavikNetClient& client, const Data& data, const std::string& host,
                           std::uint16_t port, std::int64_t tag) override;
    void sendSearchRequest();
    // No click report is sent.
    void sendClickNotify(const std::string& appID, std::int64_t rank);
    void disconnect();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }
    void InitNetUI();
    void decodeNetImage();
    void pressCancelButton();
    void pressGetButton();
    void pressADButton(long tag);
    void presentADAtIndex(long index);
    void showADHUD(const std::string& text);
    void hideADHUD();
    void presentSelfAD();
    // The cache key of an app's shelf icon ("123-v2.1") or screenshot ("123-screenshot-v2.1").
    std::string key(const std::string& appID, bool screenshot) const;
    void fillImageView(const std::shared_ptr<UIImageView>& iconView,
                       const std::shared_ptr<UIImageView>& screenshotView,
                       const std::shared_ptr<UILabel>& label, long index);
    void fillScreenshot(const std::shared_ptr<UIImageView>& view, long index,
                        const std::shared_ptr<UIImage>& image);
    void fillImageView(const std::shared_ptr<UIImageView>& view, long index,
                       const std::shared_ptr<UIImage>& image);
    void fillLabel(const std::shared_ptr<UILabel>& label, long index, const std::string& text);
    std::shared_ptr<RecommendedADImageViewMeta> getMeta(const std::string& appID);
    void productViewControllerDidFinish(SKStoreProductViewController& page) override;
    // The App Store lookup's answers (ADHTTPClientProcotol).
    void adHTTPClient(ADHTTPClient& client, const std::optional<std::string>& didGotIconURL,
                      const std::optional<std::string>& screenshotURL,
                      const std::optional<std::string>& appName, const std::string& appID) override;
    void adHTTPClient(ADHTTPClient& client, const std::optional<HTTPError>& didFailWithError,
                      const std::string& appID) override;
    void downloadImage(const std::string& url, const std::string& appID, bool screenshot);

    bool forCache() const { return forCache_; }
    void setForCache(bool value) { forCache_ = value; }
    std::uint32_t adClickType() const { return adClickType_; }
    void setAdClickType(std::uint32_t value) { adClickType_ = value; }
    std::int64_t lastErrorValue() const { return lastError_; }
    std::int32_t clientADShowType() const { return clientADShowType_; }
    const std::shared_ptr<const std::vector<std::shared_ptr<ZQAppObject>>>& cachedAppsInfoList() const {
        return cachedAppsInfoList_;
    }
    void setCachedAppsInfoList(std::vector<std::shared_ptr<ZQAppObject>> apps);
    bool inCachingAppsInfoList() const { return inCachingAppsInfoList_; }
    void setInCachingAppsInfoList(bool value) { inCachingAppsInfoList_ = value; }

    std::int32_t adShowType() const { return adShowType_; }
    const std::shared_ptr<ADResponseList>& cachedResponseList() const { return cachedResponseList_; }
    std::int32_t adPerLine() const { return adPerLine_; }
    std::int32_t adLineNum() const { return adLineNum_; }
    std::int32_t cornerRadius() const { return cornerRadius_; }
    const std::map<std::string, std::shared_ptr<RecommendedADImageViewMeta>>& metas() const { return metas_; }
    // The shelf's grid.
    const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<UIImageView>& firstIconView() const { return firstIconView_; }
    // The list screen made for the last list reply.
    std::shared_ptr<UIViewController> listScreen() const { return listScreen_; }

private:
    std::shared_ptr<UIInfo> background_, cancel_, firstIcon_, firstText_, download_, secondIconFrame_,
        secondIcon_, secondText_;
    std::int32_t adShowType_ = 0;
    std::shared_ptr<ADResponseList> cachedResponseList_;
    std::map<std::string, std::shared_ptr<RecommendedADImageViewMeta>> metas_;
    std::int32_t adPerLine_ = 0;
    std::int32_t adLineNum_ = 0;
    std::int32_t cornerRadius_ = 0;
    UIColor textColor_;
    bool forCache_ = false;
    bool inCachingAppsInfoList_ = false;
    std::uint32_t adClickType_ = 0;
    std::int32_t clientADShowType_ = kServerShowType;
    std::int64_t lastError_ = kStarted;
    std::shared_ptr<const std::vector<std::shared_ptr<ZQAppObject>>> cachedAppsInfoList_;

    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<UIImageView> firstIconView_;
    std::shared_ptr<UIViewController> listScreen_;
    // A later fetch scheduled by cachedAppList (one at most).
    std::optional<TimerId> pendingRetry_;
    bool firstFetchStarted_ = false;
};

#pragma once
// The app's identity in the App Store and its store presence, and the rating prompt.
//
// The presence is one persisted flag, `online`: an App Store lookup that finds this app (same bundle
// identifier) sets it YES when the store holds the installed version or a newer one, NO when it holds an
// older one; nothing else changes it. Before such a lookup it is NO, so `offlineRelease` is YES.
//
// The rating prompt counts uses, decides on every activation whether to ask, and shows its alert only
// after a fresh lookup has succeeded. State lives in the standard user defaults under "Lauvio..." keys,
// each write flushed at once.
//
// Lookups run on a background thread of their own, one at a time, with a 10 s request; their results are
// handed to the main thread, which runs everything else here.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "appshell/LauvioDelegate.h"
#include "platform/core/HTTPError.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Value.h"
#include "platform/ui/UIAlertView.h"

inline constexpr const char* kTavikMsgAppVersionChanged = "Tavik_Msg_App_Version_Changed";
inline constexpr const char* kLauvioDidDetectAppUpdateNotification = "LauvioDidDetectAppUpdate";
inline constexpr const char* kLauvioDidPromptForRatingNotification = "LauvioDidPromptForRating";
inline constexpr const char* kLauvioUserDidAttemptToRateAppNotification = "LauvioUserDidAttemptToRateApp";
inline constexpr const char* kLauvioUserDidDeclineToRateAppNotification = "LauvioUserDidDeclineToRateApp";
inline constexpr const char* kLauvioDidOpenAppStoreNotification = "LauvioDidOpenAppStore";
inline constexpr const char* kLauvioCouldNotConnectToAppStoreNotification = "LauvioCouldNotConnectToAppStore";

inline constexpr const char* kLauvioErrorDomain = "LauvioErrorDomain";
inline constexpr const char* kLauvioHTTPResponseErrorDomain = "HTTPResponseErrorDomain";
inline constexpr int kLauvioErrorBundleIdDoesNotMatchAppStore = 1;
inline constexpr int kLauvioErrorApplicationNotFoundOnAppStore = 2;
inline constexpr int kLauvioErrorCouldNotOpenRatingPageURL = 4;

class UIAlertView;

class Lauvio : public UIAlertViewDelegate, public std::enable_shared_from_this<Lauvio> {
public:
    // The store's genre id of games.
    static constexpr std::uint64_t kGameGenreID = 6014;
    // Each lookup's request time-out.
    static constexpr double kLookupTimeout = 10;
    // The longest the first launch waits for the first lookup: its request time-out is an idle limit, so a
    // server that trickles could otherwise hold the launch for ever.
    static constexpr double kFirstRunWaitLimit = 15;

    // Created on the first request (the launch makes it on the main thread).
    static Lauvio& sharedInstance();
    // Lets a lookup under way end (running main-queue work meanwhile), then drops the instance and the
    // cached identity; the next request creates afresh. The wait limit goes back to its default.
    static void resetForTesting();
    static void setFirstRunWaitLimitForTesting(double seconds);
    // A lookup thread is still running (its hand-over to the main thread may be waiting).
    static bool isLookupRunning();
    // Answers the lower layers' hooks (the root controller, the ad configuration, the store page, the
    // controller helpers) from the shared instance. The app delegate calls it at launch.
    static void installHooks();

    Lauvio();
    ~Lauvio() override;

    // ---- Identity (from the main bundle's Info.plist, read once per process)
    static std::string applicationName();
    static std::string applicationVersion();
    static std::string applicationBundleID();
    // The storefront code for a locale's country code: "150" → "eu", anything but two ASCII letters → "us".
    static std::string storefrontForCountryCode(const std::optional<std::string>& countryCode);
    const std::string& appStoreCountry() const { return appStoreCountry_; }

    // ---- Store identity and presence
    std::uint64_t appStoreID() const;
    std::string appStoreIDString() const;
    std::string appStoreURL() const;
    std::uint64_t appStoreGenreID() const { return appStoreGenreID_.load(); }
    std::uint64_t developerVendorID();
    std::string developerVendorIDString();
    std::uint32_t adClickType() const { return adClickType_; }
    void setAdClickType(std::uint32_t type) { adClickType_ = type; }

    bool online() const;
    void setOnline(bool online);
    bool offlineRelease() const { return !online(); }
    bool offlineDebug() const { return false; }
    bool detectOnline() const;
    void setDetectOnline(bool detected);
    std::int64_t userRatingCount() const;
    void setUserRatingCount(std::int64_t count);
    std::optional<std::string> developerName() const;
    void setDeveloperName(const std::string& name);

    bool versionHasChanged() const { return versionHasChanged_; }
    const std::optional<std::string>& versionChangedOldVersion() const { return versionChangedOldVersion_; }
    const std::optional<std::string>& versionChangedNewVersion() const { return versionChangedNewVersion_; }

    // The first-run wait: returns at once once the first lookup of the install has ended, else waits for
    // it, at most kFirstRunWaitLimit seconds.
    void waitForOnlineDetect();
    // One lookup on a new background thread; does nothing while another runs.
    void checkForConnectivityInBackground();
    void setAppStoreIDOnMainThread(std::uint64_t appStoreID);

    // The member of a parsed lookup record (null when absent).
    static Value valueForKey(const std::string& key, const Value& json);
    // Without spaces, lower-cased.
    static std::string normalizedString(const std::string& text);
    // Developer account name → store artist id (8 digits).
    static const std::map<std::string, std::string>& developerVendorInfo();
    // The lookup service's root, from the settings ("AppStoreLookupBaseURL"); empty when refused.
    static std::string lookupBaseURL();

    // ---- Rating prompt settings
    std::uint64_t usesUntilPrompt() const { return usesUntilPrompt_; }
    void setUsesUntilPrompt(std::uint64_t uses) { usesUntilPrompt_ = uses; }
    std::uint64_t eventsUntilPrompt() const { return eventsUntilPrompt_; }
    void setEventsUntilPrompt(std::uint64_t events) { eventsUntilPrompt_ = events; }
    float daysUntilPrompt() const { return daysUntilPrompt_; }
    void setDaysUntilPrompt(float days) { daysUntilPrompt_ = days; }
    bool promptForNewVersionIfUserRated() const { return promptForNewVersionIfUserRated_; }
    void setPromptForNewVersionIfUserRated(bool prompt) { promptForNewVersionIfUserRated_ = prompt; }
    void setMessageTitle(std::optional<std::string> text) { messageTitle_ = std::move(text); }
    void setMessage(std::optional<std::string> text) { message_ = std::move(text); }
    void setUpdateMessage(std::optional<std::string> text) { updateMessage_ = std::move(text); }
    void setCancelButtonLabel(std::optional<std::string> text) { cancelButtonLabel_ = std::move(text); }
    void setRateButtonLabel(std::optional<std::string> text) { rateButtonLabel_ = std::move(text); }
    // The alert texts in force ("%@" replaced by the app's name).
    std::string messageTitle();
    std::string message();
    std::string updateMessage();
    std::string cancelButtonLabel();
    std::string rateButtonLabel();
    bool showCancelButton() { return !cancelButtonLabel().empty(); }

    // The set delegate, else the application delegate when it is one (kept weakly), else defaults.
    std::shared_ptr<LauvioDelegate> delegate();
    void setDelegate(const std::shared_ptr<LauvioDelegate>& delegate) { delegate_ = delegate; }
    bool checkingForPrompt() const { return checkingForPrompt_; }
    const std::shared_ptr<UIAlertView>& visibleAlert() const { return visibleAlert_; }

    // ---- Persisted counters
    std::optional<double> firstUsed() const; // seconds since 1970
    std::int64_t usesCount() const;
    std::int64_t totalUsesCount() const;
    std::int64_t eventCount() const;
    bool declinedThisVersion() const;
    void setDeclinedThisVersion(bool declined);
    bool declinedAnyVersion() const;
    bool ratedVersion(const std::string& version) const;
    bool ratedThisVersion() const { return ratedVersion(applicationVersion()); }
    void setRatedThisVersion(bool rated);
    bool ratedAnyVersion() const;
    bool hasUsedApp() const;
    void setHasUsedApp(bool used);

    // ---- Rating prompt
    void applicationLaunched();
    void applicationWillEnterForeground();
    void becomeActive();
    void incrementUseCount();
    void incrementEventCount();
    void logEvent(bool deferPrompt);
    void promptIfAllCriteriaMet();
    bool shouldPromptForRating();
    void promptForRating();
    void connectionSucceeded();
    void connectionError(const std::optional<HTTPError>& error);
    void showSelfAD();
    void didDismissAlert(UIAlertView& alert, long buttonIndex);
    void rate();
    void declineThisVersion();
    void openRatingsPageInAppStore();
    bool openRatingsPageInAppStoreForAppID(std::uint64_t appID);
    std::string ratingsURLForAppID(std::uint64_t appID) const;
    std::string localizedStringForKey(const std::string& key, const std::string& defaultValue);

    void alertViewDidDismissWithButtonIndex(UIAlertView& alertView, long buttonIndex) override;

private:
    void init();
    // The lookup itself, on its background thread.
    void runLookup();
    // The error of a lookup, or none for success.
    std::optional<HTTPError> lookUpStore();
    void applyStoreRecord(const Value& record);
    void countingSteps();
    std::string withAppName(std::string text) const;
    void setCount(const char* key, std::int64_t value);

    std::atomic<std::uint64_t> appStoreID_{0};
    std::atomic<std::uint64_t> appStoreGenreID_{0};
    std::atomic<std::uint64_t> developerVendorID_{0};
    std::atomic<std::uint32_t> adClickType_{0};
    std::string appStoreCountry_;
    bool versionHasChanged_ = false;
    std::optional<std::string> versionChangedOldVersion_;
    std::optional<std::string> versionChangedNewVersion_;
    ObserverToken foregroundObserver_;

    std::uint64_t usesUntilPrompt_ = 5;
    std::uint64_t eventsUntilPrompt_ = 5;
    float daysUntilPrompt_ = 0;
    bool promptForNewVersionIfUserRated_ = true;
    std::optional<std::string> messageTitle_, message_, updateMessage_, cancelButtonLabel_, rateButtonLabel_;
    std::weak_ptr<LauvioDelegate> delegate_;
    std::shared_ptr<LauvioDelegate> defaultDelegate_;
    bool checkingForPrompt_ = false;
    std::shared_ptr<UIAlertView> visibleAlert_;
    std::shared_ptr<class Bundle> stringsBundle_;
    bool stringsBundleChosen_ = false;

    struct FirstRunSignal;
    std::shared_ptr<FirstRunSignal> firstRun_;
};

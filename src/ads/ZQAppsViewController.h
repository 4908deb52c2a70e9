#pragma once
// A table screen of apps looked up in the App Store lookup service: one row per app (icon, name, genre,
// stars, rating count, price button); a tap on a row or its price button opens the app's store page.
// Lookups go to the "AppStoreLookupBaseURL" setting; answers arrive on the main thread.

#include "platform/core/HTTPError.h"
#include "platform/core/Value.h"
#include "platform/sdk/SKStoreProductViewController.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZQAppObject;
class ZQAppViewCell;

class ZQAppsViewController : public UIViewController,
                             public UITableViewDataSource,
                             public UITableViewDelegate,
                             public SKStoreProductViewControllerDelegate {
public:
    using CompletionBlock = std::function<void(bool success, const std::optional<HTTPError>& error)>;
    // The lookup's "results" (none on failure) and the error (none when there was none to give).
    using RequestCompletion =
        std::function<void(const std::optional<ValueArray>& results, const std::optional<HTTPError>& error)>;

    static constexpr CGFloat kRowHeight = 83;
    static constexpr double kStorePageTimeout = 15;

    ZQAppsViewController();

    // Identifiers that are not decimal digits are left out (logged): they would change the lookup path.
    void loadAppsWithAppIds(const std::vector<std::string>& appIds, CompletionBlock completionBlock);
    void loadAppsWithArtistId(std::int64_t artistId, CompletionBlock completionBlock);
    void loadAllAppsWithArtistId(std::int64_t artistId, CompletionBlock completionBlock) {
        loadAppsWithArtistId(artistId, std::move(completionBlock));
    }
    void loadAppsWithBundleIds(const std::vector<std::string>& bundleIds, CompletionBlock completionBlock);
    void loadAppsWithSearchTerm(const std::string& term, CompletionBlock completionBlock);
    void loadAppsWithPath(const std::string& path, const std::string& defaultTitle,
                          CompletionBlock completionBlock);
    // The request step: a GET of the lookup base address + path + "&entity=software&limit=200" and the
    // locale parameters, 15 seconds.
    virtual void loadRequestPath(const std::string& path, RequestCompletion completion);

    // The apps shown: sorted newest first when sortByTime, without incompatible and blocked apps unless
    // shouldShowIncompatibleApps.
    std::vector<std::shared_ptr<ZQAppObject>> compatibleAppsArray() const;

    bool isLoading() const { return isLoading_; }
    const std::string& defaultTitle() const { return defaultTitle_; }
    bool shouldShowIncompatibleApps() const { return shouldShowIncompatibleApps_; }
    void setShouldShowIncompatibleApps(bool value);
    bool sortByTime() const { return sortByTime_; }
    void setSortByTime(bool value) { sortByTime_ = value; }
    void setDidViewAppBlock(std::function<void(std::int64_t appId)> block) {
        didViewAppBlock_ = std::move(block);
    }
    const std::string& pageTitle() const { return pageTitle_; }
    void setPageTitle(const std::string& title);
    const std::vector<std::string>& blockedApps() const { return blockedApps_; }
    void setBlockedApps(std::vector<std::string> apps);
    const std::string& affiliateToken() const { return affiliateToken_; }
    void setAffiliateToken(std::string token) { affiliateToken_ = std::move(token); }
    const std::string& campaignToken() const { return campaignToken_; }
    void setCampaignToken(std::string token) { campaignToken_ = std::move(token); }
    std::int64_t filterByTimeSeconds() const { return filterByTimeSeconds_; }
    void setFilterByTimeSeconds(std::int64_t seconds) { filterByTimeSeconds_ = seconds; }
    const std::vector<std::shared_ptr<ZQAppObject>>& appsArray() const { return appsArray_; }
    // Also scrolls back to the top.
    void setAppsArray(std::vector<std::shared_ptr<ZQAppObject>> apps);

    // Opens the store page of the row's app, with a HUD and a 15-second watcher.
    void presentAppObjectAtIndexPath(long row);
    void productViewControllerDidFinish(SKStoreProductViewController& page) override;

    void viewDidLoad() override;
    bool prefersStatusBarHidden() const override { return true; }

    // The table: one section, a row per shown app, cells reused under "Cell".
    long numberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;
    void accessoryButtonTappedForRowWithIndexPath(UITableView& tableView, NSIndexPath indexPath);

    // The rows now on screen and the table holding them.
    std::vector<std::shared_ptr<ZQAppViewCell>> cells() const;
    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }
    void reloadData();

    // The lookup service's base address (ends in "/"): the "AppStoreLookupBaseURL" setting, HTTPS unless it
    // is this machine; empty (logged) otherwise.
    static std::string lookupBaseURL();
    // "&country=XX&l=xx" from the current locale, each part only when the locale has it.
    static std::string localeParameters();
    // Whether the text is a non-empty run of decimal digits.
    static bool isDigits(const std::string& text);

protected:
    // Where the rows go: the whole view by default.
    virtual CGRect tableFrame() const;
    // Sends a GET on a worker and answers on the main queue with the parsed "results".
    static void getResults(const std::string& url, double timeout, bool logFailures,
                           RequestCompletion completion);
    void updateTitle();
    virtual void titleDidChange() {}

private:
    bool isLoading_ = false;
    std::string defaultTitle_;
    bool shouldShowIncompatibleApps_ = false;
    bool sortByTime_ = false;
    std::function<void(std::int64_t)> didViewAppBlock_;
    std::string pageTitle_;
    std::vector<std::string> blockedApps_;
    std::string affiliateToken_;
    std::string campaignToken_;
    std::int64_t filterByTimeSeconds_ = 0;
    std::vector<std::shared_ptr<ZQAppObject>> appsArray_;

    std::shared_ptr<UITableView> tableView_;
};

/*
 * Turns a lookup path into a table of apps and opens the store page of a chosen one. The loadApps
 * methods build a path and meet in loadAppsWithPath, which marks the screen as loading, calls the
 * virtual loadRequestPath and filters the answer into appsArray_. getResults sends the request
 * from a worker queue and answers on the main queue. Row counts, cells and taps all go through
 * compatibleAppsArray, so a row number means the same app in each of them as long as the list and
 * its settings stay unchanged.
 */
#include "ads/ZQAppsViewController.h"

#include "ads/ADHTTPClient.h"
#include "ads/TavikAD.h"
#include "ads/ZQAppObject.h"
#include "ads/ZQAppViewCell.h"
#include "foundation/UIInfo.h"
#include "foundation/UIView+HUD.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Dispatch.h"
#include "platform/core/HTTPClient.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Weakly.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

namespace {

std::string localized(const std::string& key) {
    return Bundle::mainBundle().localizedString(key);
}

std::string join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? separator : "") + parts[i];
    return out;
}

// Works byte by byte: a space (0x20) becomes "%20", and the two-byte UTF-8 letter 0xC3 0xA9
// becomes "%C3%A9". The unsigned type matters, since a negative char is not a valid argument to
// isalnum and would give a negative index into hex.
std::string percentEscaped(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

ZQAppsViewController::ZQAppsViewController() = default;

bool ZQAppsViewController::isDigits(const std::string& text) {
    // all_of is true for an empty range, so empty text needs its own test.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string ZQAppsViewController::lookupBaseURL() {
    // The same service and the same HTTPS rule as the promoted apps' lookups.
    const std::string base = ADHTTPClient::lookupServiceURL();
    // An empty base stays empty instead of becoming "/", so a lookup URL built on it does not
    // start with "http" and getResults turns it down.
    return base.empty() ? base : base + "/";
}

std::string ZQAppsViewController::localeParameters() {
    const auto& languages = DeviceProfile::current().preferredLanguages;
    if (languages.empty()) return {};
    // "en-US" / "zh-Hans-CN": the language first, the region (two letters) last when there is one.
    std::vector<std::string> parts;
    std::string part;
    // The added "-" closes the last part, which would otherwise be left in part when the loop
    // ends.
    for (char c : languages.front() + "-") {
        if (c == '-' || c == '_') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    std::string out;
    // Two characters with a capital first mark a region: "zh-Hans-CN" gives "&country=CN&l=zh",
    // while "zh-Hans" gives just "&l=zh" because "Hans" is too long.
    if (parts.size() > 1 && parts.back().size() == 2 && isupper((unsigned char)parts.back()[0]))
        out += "&country=" + percentEscaped(parts.back());
    if (!parts.empty()) out += "&l=" + percentEscaped(parts.front());
    return out;
}

void ZQAppsViewController::loadAppsWithAppIds(const std::vector<std::string>& appIds,
                                              CompletionBlock completionBlock) {
    std::vector<std::string> ids;
    for (const auto& id : appIds) {
        if (isDigits(id))
            ids.push_back(id);
        else
            TLOG_ERROR("[ZQApps] AppID({}) not valid, skipped...", id);
    }
    // With no valid id left, the path is a bare "lookup?id=" and still goes through the normal
    // load.
    loadAppsWithPath("lookup?id=" + join(ids, ","), localized("Results"), std::move(completionBlock));
}

void ZQAppsViewController::loadAppsWithArtistId(std::int64_t artistId, CompletionBlock completionBlock) {
    loadAppsWithPath("lookup?id=" + std::to_string(artistId), localized("Results"),
                     std::move(completionBlock));
}

void ZQAppsViewController::loadAppsWithBundleIds(const std::vector<std::string>& bundleIds,
                                                 CompletionBlock completionBlock) {
    std::vector<std::string> escaped;
    // Escaping each id before joining keeps the commas as separators; a comma inside an id becomes
    // "%2C".
    for (const auto& id : bundleIds)
        escaped.push_back(percentEscaped(id));
    loadAppsWithPath("lookup?bundleId=" + join(escaped, ","), localized("Results"),
                     std::move(completionBlock));
}

void ZQAppsViewController::loadAppsWithSearchTerm(const std::string& term, CompletionBlock completionBlock) {
    // The path needs the escaped term, while the title shows it as typed.
    loadAppsWithPath("search?term=" + percentEscaped(term), term, std::move(completionBlock));
}

void ZQAppsViewController::loadAppsWithPath(const std::string& path, const std::string& defaultTitle,
                                            CompletionBlock completionBlock) {
    // Set before the request because an override of loadRequestPath may answer before it returns,
    // as ZQAppsAD does when every id is archived. Set afterwards, the flag would stay true and the
    // title would stay on "Loading...". The controller must already be owned by a shared_ptr, or
    // shared_from_this throws.
    isLoading_ = true;
    defaultTitle_ = defaultTitle;
    updateTitle();
    loadRequestPath(
        path,
        weakly(std::static_pointer_cast<ZQAppsViewController>(shared_from_this()),
               [completionBlock](ZQAppsViewController& self, const std::optional<ValueArray>& results,
                                 const std::optional<HTTPError>& error) {
                   self.isLoading_ = false;
                   if (error) {
                       // A failure leaves the earlier apps in the table and changes only the
                       // default title, so a page title, when set, is still the one shown.
                       self.defaultTitle_ = localized("Error");
                       if (completionBlock) completionBlock(false, error);
                       self.updateTitle();
                       return;
                   }
                   std::optional<std::string> artistName;
                   std::vector<std::shared_ptr<ZQAppObject>> kept;
                   std::unordered_set<std::int64_t> seen;
                   const double now = RunLoop::main().wallTime();
                   for (const Value& result : results.value_or(ValueArray{})) {
                       if (result["wrapperType"].asString() == "artist")
                           artistName = result["artistName"].asString();
                       auto app = ZQAppObject::initWithResult(result);
                       // The first kept record of an id wins; repeats and records that give no app
                       // object are dropped.
                       if (!app || seen.count(app->appId())) continue;
                       // Zero turns the filter off. With a limit of 86400 and now at 1000000, a
                       // version dated 950000 has age 50000 and stays, while one dated 900000 has
                       // age 100000 and goes. A missing date counts as 0, so its age is the whole
                       // of now.
                       if (self.filterByTimeSeconds_ != 0 &&
                           !(now - app->currentVersionDate().value_or(0) < double(self.filterByTimeSeconds_)))
                           continue;
                       seen.insert(app->appId());
                       kept.push_back(app);
                   }
                   self.setAppsArray(std::move(kept));
                   // Comes after setAppsArray so that the count covers the kept apps, not the raw
                   // records: with no time filter, twelve app records with two repeats give
                   // "Name(10)".
                   if (artistName)
                       self.defaultTitle_ = *artistName + "(" + std::to_string(self.appsArray_.size()) + ")";
                   if (completionBlock) completionBlock(true, std::nullopt);
                   self.updateTitle();
               }));
}

void ZQAppsViewController::getResults(const std::string& url, double timeout, bool logFailures,
                                      RequestCompletion completion) {
    if (url.rfind("http", 0) != 0) {
        // No usable base address (refused, logged): fail as an unusable URL, on the main queue as usual.
        dispatchAsyncToMain([url, completion = std::move(completion)] {
            completion(std::nullopt, HTTPError::urlError(URLErrorCode::BadURL, url));
        });
        return;
    }
    // The request blocks until it is answered, so it runs on a worker; the answer is parsed and
    // delivered on the main queue, where the screen's state may be changed.
    DispatchQueue::global().async([url, timeout, logFailures, completion = std::move(completion)] {
        HTTPRequest request(url, timeout);
        request.maxBodyBytes = ADHTTPClient::kMaxLookupBytes;
        auto result = HTTPClient::sendSynchronousRequest(request);
        dispatchAsyncToMain([result = std::move(result), url, logFailures, completion] {
            if (result.error) {
                if (logFailures)
                    TLOG_ERROR("[ZQApps] Network error: {}", result.error->localizedDescription());
                completion(std::nullopt, result.error);
                return;
            }
            auto object = PropertyList::fromJSON(std::string(result.data.begin(), result.data.end()));
            // A body that is not a JSON object counts as an error, carrying status 0 when there
            // was no response to take one from.
            if (!object || !object->isDictionary()) {
                HTTPError parseError =
                    HTTPError::invalidJSON(result.response ? result.response->statusCode : 0, url);
                if (logFailures) TLOG_ERROR("[ZQApps] Data error: {}", parseError.localizedDescription());
                completion(std::nullopt, parseError);
                return;
            }
            const Value& results = (*object)["results"];
            // A dictionary without a "results" array gives neither results nor an error, which
            // callers treat as an empty list.
            completion(results.isArray() ? std::optional<ValueArray>(results.array()) : std::nullopt,
                       std::nullopt);
        });
    });
}

void ZQAppsViewController::loadRequestPath(const std::string& path, RequestCompletion completion) {
    // The fixed parameters begin with "&", so the path must already contain its "?".
    const std::string url = lookupBaseURL() + path + "&entity=software&limit=200" + localeParameters();
    getResults(url, 15, false,
               [completion](const std::optional<ValueArray>& results, const std::optional<HTTPError>& error) {
                   // Missing results become an empty array, so the completion gets nullopt only
                   // together with an error.
                   completion(error ? std::nullopt
                                    : std::optional<ValueArray>(results.value_or(ValueArray{})),
                              error);
               });
}

std::vector<std::shared_ptr<ZQAppObject>> ZQAppsViewController::compatibleAppsArray() const {
    // Sorting a copy leaves appsArray_ in lookup order, so turning sortByTime off brings that
    // order back. The stable sort keeps apps with equal rank in lookup order too.
    std::vector<std::shared_ptr<ZQAppObject>> apps = appsArray_;
    if (sortByTime_)
        std::stable_sort(apps.begin(), apps.end(), [](const auto& a, const auto& b) {
            return a->compare(*b) == ZQAppObject::ComparisonResult::Ascending;
        });
    if (shouldShowIncompatibleApps_) return apps;
    std::vector<std::shared_ptr<ZQAppObject>> shown;
    for (const auto& app : apps) {
        if (!app->isCompatible()) continue;
        const bool blocked = std::any_of(blockedApps_.begin(), blockedApps_.end(), [&](const std::string& b) {
            // A blocked entry can be either a decimal app id or a bundle id, and must match in
            // full.
            return b == std::to_string(app->appId()) || b == app->bundleId();
        });
        if (!blocked) shown.push_back(app);
    }
    return shown;
}

void ZQAppsViewController::setShouldShowIncompatibleApps(bool value) {
    shouldShowIncompatibleApps_ = value;
    reloadData();
}

void ZQAppsViewController::setBlockedApps(std::vector<std::string> apps) {
    blockedApps_ = std::move(apps);
    reloadData();
}

void ZQAppsViewController::setPageTitle(const std::string& title) {
    pageTitle_ = title;
    updateTitle();
}

void ZQAppsViewController::setAppsArray(std::vector<std::shared_ptr<ZQAppObject>> apps) {
    appsArray_ = std::move(apps);
    reloadData();
    // The top of the content sits at minus the inset: with a top inset of 20 the offset is -20,
    // and 0 would leave the first row's upper 20 points under the inset.
    if (tableView_) tableView_->setContentOffset(CGPointMake(0, -tableView_->contentInset().top));
}

void ZQAppsViewController::updateTitle() {
    // Loading text outranks the page title, which outranks the default title. A page title set
    // during a load therefore shows once the load ends.
    if (isLoading_)
        setTitle(localized("Loading..."));
    else
        setTitle(!pageTitle_.empty() ? pageTitle_ : defaultTitle_);
    titleDidChange();
}

CGRect ZQAppsViewController::tableFrame() const {
    return viewIfLoaded() ? viewIfLoaded()->bounds() : CGRectZero;
}

void ZQAppsViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    // tableFrame is virtual, so a subclass's frame is used here, before the rest of its own
    // viewDidLoad has run.
    tableView_ = UITableView::create(tableFrame(), UITableViewStyle::Plain);
    tableView_->setBackgroundColor(UIColor::whiteColor());
    tableView_->setRowHeight(kRowHeight);
    auto self = std::static_pointer_cast<ZQAppsViewController>(shared_from_this());
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    view()->addSubview(tableView_);
}

void ZQAppsViewController::reloadData() {
    // Setters may run before the view loads; the values they store are read once the table exists
    // and asks for its rows.
    if (tableView_) tableView_->reloadData();
}

long ZQAppsViewController::numberOfRowsInSection(UITableView&, long) {
    return long(compatibleAppsArray().size());
}

std::shared_ptr<UITableViewCell> ZQAppsViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                             NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<ZQAppViewCell>(tableView.dequeueReusableCellWithIdentifier("Cell"));
    if (!cell) cell = ZQAppViewCell::create("Cell", tableView.bounds().size.width);
    const auto apps = compatibleAppsArray();
    // A row outside the current list gets its cell back without a new app object instead of
    // reading past the end.
    if (indexPath.row >= 0 && std::size_t(indexPath.row) < apps.size())
        cell->setAppObject(apps[std::size_t(indexPath.row)]);
    return cell;
}

void ZQAppsViewController::didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    presentAppObjectAtIndexPath(indexPath.row);
}

void ZQAppsViewController::accessoryButtonTappedForRowWithIndexPath(UITableView&, NSIndexPath indexPath) {
    presentAppObjectAtIndexPath(indexPath.row);
}

std::vector<std::shared_ptr<ZQAppViewCell>> ZQAppsViewController::cells() const {
    std::vector<std::shared_ptr<ZQAppViewCell>> out;
    if (!tableView_) return out;
    for (const auto& cell : tableView_->visibleCells())
        if (auto c = std::dynamic_pointer_cast<ZQAppViewCell>(cell)) out.push_back(c);
    return out;
}

void ZQAppsViewController::presentAppObjectAtIndexPath(long row) {
    const auto apps = compatibleAppsArray();
    if (row < 0 || std::size_t(row) >= apps.size()) return;
    const auto& app = apps[std::size_t(row)];
    // Runs before the store page loads, so a tap is reported even if the page then fails or times
    // out.
    if (didViewAppBlock_) didViewAppBlock_(app->appId());

    ValueDictionary parameters{
        {SKStoreProductParameterITunesItemIdentifier, Value(std::to_string(app->appId()))}};
    if (!affiliateToken_.empty()) {
        parameters["at"] = Value(affiliateToken_);
        // The campaign token goes out only alongside an affiliate token.
        if (!campaignToken_.empty()) parameters["ct"] = Value(campaignToken_);
    }
    auto page = std::make_shared<SKStoreProductViewController>();
    page->setDelegate(std::static_pointer_cast<ZQAppsViewController>(shared_from_this()));
    auto root = TavikAD::sharedInstance();
    std::shared_ptr<UIView> hudView = root ? root->view() : nullptr;
    // Without a root view the page still loads, just with no HUD.
    if (hudView)
        UIViewHUD::showHTNormalHUD(hudView, kStorePageTimeout,
                                   UIInfo::isChinese() ? "加载中..." : "Loading...", std::nullopt);

    // Whichever comes first, the answer or the watcher, decides; the other only logs.
    auto done = std::make_shared<bool>(false);
    std::weak_ptr<UIView> weakHUD = hudView;
    // The handler's copy of page keeps the controller alive after this method returns, while the
    // HUD's view is held weakly and may go away first.
    page->loadProductWithParameters(
        Value(parameters), [done, weakHUD, page](bool result, const std::optional<std::string>& error) {
            // If the answer comes after 4 seconds, it sets the flag and hides the HUD, and the
            // watcher at 15 only logs. If it comes after 18, the watcher has already ended the
            // wait and the page is not presented.
            if (*done) {
                TLOG_ERROR("[AppStore][Download][Product] Timeout...");
                return;
            }
            TLOG_INFO("[AppStore][Download][Product] Normal...");
            *done = true;
            if (auto v = weakHUD.lock()) UIViewHUD::hideHTNormalHUD(v);
            if (!result) {
                TLOG_ERROR("[AppStore][Download][Product] Load error: {}", error.value_or("(null)"));
                return;
            }
            TavikAD::presentViewController(page, true);
            TLOG_INFO("[AppStore][Download][Product] Load success...");
        });
    // The shared flag is a plain bool without a lock, so both callbacks have to run on the same
    // thread.
    RunLoop::main().after(kStorePageTimeout, [done, weakHUD] {
        if (*done) {
            TLOG_INFO("[AppStore][Download][Watcher] Normal...");
            return;
        }
        *done = true;
        if (auto v = weakHUD.lock()) UIViewHUD::hideHTNormalHUD(v);
        TLOG_ERROR("[AppStore][Download][Watcher] Timeout...");
    });
}

void ZQAppsViewController::productViewControllerDidFinish(SKStoreProductViewController& page) {
    // TavikAD presented the page, so it also dismisses it. shared_from_this joins the page's
    // existing ownership instead of starting a second one.
    TavikAD::dismissViewController(std::static_pointer_cast<UIViewController>(page.shared_from_this()), true,
                                   {});
}

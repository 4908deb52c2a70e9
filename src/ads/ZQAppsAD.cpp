/*
 * Answers an id lookup from disk archives and the network, and draws a bar above the app table.
 * The base class calls loadRequestPath, which splits the path into ids, takes what the disk store
 * holds, sends one request for the rest and hands back a single merged list. Fetched records are
 * written to disk under their ids, so a later load can do without asking for them. The bar is
 * built after the base class has made the table, and title changes reach it through
 * titleDidChange.
 */
#include "ads/ZQAppsAD.h"

#include "foundation/TavikCache.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectCache.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"

namespace {

// Must match the text the base class puts before its id lists: it both recognises the path and
// starts the new request, and a path without it yields no ids.
constexpr const char* kLookupPrefix = "lookup?id=";

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        // Empty pieces are dropped, so "12,,34," gives "12" and "34".
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? "," : "") + parts[i];
    return out;
}

std::optional<Value> archivedResult(ObjectCache& store, const std::string& appId) {
    auto data = store.diskDataForKey(appId);
    if (!data) return std::nullopt;
    auto value = KeyedArchive::unarchiveObjectWithData(*data);
    // An archive that does not decode to a non-empty dictionary is deleted and counts as a miss,
    // so the id is requested again.
    if (value && value->isDictionary() && !value->dictionary().empty()) return value;
    TLOG_ERROR("[ZQApps] AppID({}) remove cached data...", appId);
    store.removeObjectForKey(appId);
    return std::nullopt;
}

} // namespace

void ZQAppsAD::loadRequestPath(const std::string& path, RequestCompletion completion) {
    std::vector<std::string> ids;
    if (path.rfind(kLookupPrefix, 0) == 0) ids = split(path.substr(std::string(kLookupPrefix).size()), ',');
    // Only decimal identifiers reach the request and the disk store's keys.
    std::erase_if(ids, [](const std::string& id) { return !isDigits(id); });
    if (ids.empty()) TLOG_ERROR("[ZQApps] Path({}) not valid...", path);

    ObjectCache& store = TavikCache::sharedInstance().sharedStore();
    std::vector<Value> archived;
    std::vector<std::string> left;
    // For "lookup?id=11,22,33" with only 22 archived, left becomes 11 and 33 and the request asks
    // for "11,33".
    for (const auto& id : ids) {
        if (auto result = archivedResult(store, id))
            archived.push_back(*result);
        else
            left.push_back(id);
    }
    TLOG_INFO("[ZQApps] TotalNum={}, CacheNum={}, RequestNum={}", ids.size(), archived.size(), left.size());
    // Also taken when the path gave no ids: the caller then gets an empty list and no error. The
    // completion runs before this method returns, unlike in the network branch.
    if (left.empty()) {
        TLOG_INFO("[ZQApps] Path({}) all hit cache...", path);
        completion(ValueArray(archived.begin(), archived.end()), std::nullopt);
        return;
    }

    const std::string url =
        lookupBaseURL() + kLookupPrefix + join(left) + "&entity=software" + localeParameters();
    getResults(url, 20, true,
               [ids, archived, completion](const std::optional<ValueArray>& fetched,
                                           const std::optional<HTTPError>& error) {
                   const ValueArray results = fetched.value_or(ValueArray{});
                   // With archived records in hand, a failed request is not reported: the list
                   // just goes out shorter. The error reaches the caller only when both sources
                   // are empty.
                   if (archived.empty() && results.empty()) {
                       completion(std::nullopt, error);
                       return;
                   }
                   ObjectCache& store = TavikCache::sharedInstance().sharedStore();
                   ValueArray merged;
                   // Walking the ids, not the answer, restores the path's order whatever order the
                   // service used.
                   for (const auto& id : ids) {
                       const std::int64_t wanted = std::stoll(id);
                       auto byId = [wanted](const Value& r) {
                           // A missing trackId reads as -1, which no id can equal because ids hold
                           // digits only.
                           return r.isDictionary() && r["trackId"].asInt(-1) == wanted;
                       };
                       auto f = std::find_if(results.begin(), results.end(), byId);
                       if (f != results.end()) {
                           merged.push_back(*f);
                           const Data archive = KeyedArchive::archivedDataWithRootObject(*f);
                           if (archive.empty() || !store.storeDataToDisk(archive, id))
                               TLOG_ERROR("[ZQApps] AppID({}) network data error...", id);
                           continue;
                       }
                       auto a = std::find_if(archived.begin(), archived.end(), byId);
                       if (a != archived.end()) {
                           merged.push_back(*a);
                           continue;
                       }
                       TLOG_ERROR("[ZQApps] AppID({}) not found in network and local...", id);
                   }
                   TLOG_INFO("[ZQApps] Merge callback: {}", merged.size());
                   completion(merged, std::nullopt);
               });
}

CGRect ZQAppsAD::tableFrame() const {
    // The base class calls this while building the table, before bar_ exists, so the height comes
    // from the constant. A view 480 high gives a table 436 high; without the clamp an unloaded
    // view would give -44.
    CGRect bounds = viewIfLoaded() ? viewIfLoaded()->bounds() : CGRectZero;
    return CGRectMake(0, kBarHeight, bounds.size.width,
                      std::max<CGFloat>(0, bounds.size.height - kBarHeight));
}

void ZQAppsAD::viewDidLoad() {
    ZQAppsViewController::viewDidLoad();
    const CGFloat width = view()->bounds().size.width;
    bar_ = UIView::create(CGRectMake(0, 0, width, kBarHeight));
    bar_->setBackgroundColor(UIColor(0.97, 0.97, 0.97, 1));
    barImage_ = UIImageView::create(bar_->bounds());
    barImage_->setClipsToBounds(true);
    bar_->addSubview(barImage_);
    auto line = UIView::create(CGRectMake(0, kBarHeight - 0.5, width, 0.5));
    line->setBackgroundColor(UIColor(0.7, 0.7, 0.7, 1));
    bar_->addSubview(line);

    // Leaving 80 points on both sides keeps the text centred and clear of the button, which ends
    // at 78.
    titleLabel_ = UILabel::create(CGRectMake(80, 0, std::max<CGFloat>(0, width - 160), kBarHeight));
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
    titleLabel_->setTextAlignment(NSTextAlignment::Center);
    bar_->addSubview(titleLabel_);

    cancelButton_ = UIButton::buttonWithType(UIButtonType::System);
    cancelButton_->setFrame(CGRectMake(8, 0, 70, kBarHeight));
    cancelButton_->setTitle(std::string("Cancel"), UIControlStateNormal);
    cancelButton_->setTitleColor(UIColor(0, 0.48, 1, 1), UIControlStateNormal);
    cancelButton_->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    cancelButton_->addTarget(
        this, [this](UIControl&, UIEvent*) { onDone(); }, UIControlEventTouchUpInside);
    bar_->addSubview(cancelButton_);
    view()->addSubview(bar_);
    // A title set before the view loaded found no label, so it is copied now.
    titleDidChange();
}

void ZQAppsAD::titleDidChange() {
    if (titleLabel_) titleLabel_->setText(title());
}

void ZQAppsAD::viewWillAppear(bool animated) {
    ZQAppsViewController::viewWillAppear(animated);
    auto nav = navigationController();
    // Remembered for viewWillDisappear, which puts this state back.
    if (nav) savedNavigationBarHidden_ = nav->isNavigationBarHidden();
    // The screen draws its own bar; the navigation controller's stays hidden underneath.
    if (bar_) {
        // The setters only store their values, so a colour or image changed after loading shows at
        // the next appearance.
        bar_->setBackgroundColor(navigationBarBackgroundColor_.value_or(UIColor(0.97, 0.97, 0.97, 1)));
        barImage_->setImage(navigationBarBackgroundImage_);
    }
}

void ZQAppsAD::viewWillDisappear(bool animated) {
    ZQAppsViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(savedNavigationBarHidden_, false);
}

void ZQAppsAD::onDone() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

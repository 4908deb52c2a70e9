/*
 * Routes requests for an App Store page to installed hooks and builds the alert for an app that is
 * not in the store. A request settles on an id, checks it, then goes by type: 0 opens the rating
 * page, any other value opens the page of that id. The hooks are shared by the whole process and
 * must be installed before a request can open a page.
 */
#include "ads/SKStoreProductViewController+Tavik.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/NSString+Tavik.h"
#include "foundation/UIInfo.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/sdk/SKStoreProductViewController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIViewController.h"

namespace SKStoreProductViewControllerTavik {

// Built on the first call and returned by reference, so what an installer assigns is seen by later
// calls.
Hooks& hooks() {
    static Hooks installed;
    return installed;
}

bool presentWithRoot(const std::shared_ptr<UIViewController>& root, long long type,
                     const std::shared_ptr<SKStoreProductViewControllerDelegate>& delegate,
                     const std::optional<std::string>& appID) {
    (void)root, (void)delegate;
    std::string storeID;
    if (appID) {
        storeID = *appID;
        TLOG_INFO("[AppStore] Got appStoreID({}) from caller", storeID);
    } else {
        // Without the hook the id becomes "0", which still has to pass the check below.
        storeID = hooks().appStoreIDString ? hooks().appStoreIDString() : "0";
        TLOG_INFO("[AppStore] Got appStoreID({}) from Lauvio", storeID);
    }
    const bool valid = NSStringTavik::validAppIDString(storeID);
    if (type == 0) {
        if (!valid) {
            TLOG_ERROR("[AppStore][Rate] AppID invalid.");
            return false;
        }
        TLOG_INFO("[AppStore][Rate] Goto app store page.");
        // This hook takes no id: one passed by the caller is checked but does not choose the page.
        if (hooks().openRatingsPageInAppStore)
            hooks().openRatingsPageInAppStore();
        else
            TLOG_ERROR("[AppStore] No rating prompt to open the page");
        return true;
    }
    // The page is opened by the id's number, so anything but digits would open some other app's page.
    const bool digits =
        !storeID.empty() && storeID.size() <= 20 &&
        std::all_of(storeID.begin(), storeID.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Twenty digits is the length of the largest unsigned 64-bit number, 18446744073709551615, so
    // longer ids are refused before the conversion.
    if (!valid || !digits) {
        TLOG_ERROR("[AppStore][Download] AppID invalid.");
        return false;
    }
    TLOG_INFO("[AppStore][Download] Goto app store page.");
    if (hooks().openRatingsPageInAppStoreForAppID)
        hooks().openRatingsPageInAppStoreForAppID(std::strtoull(storeID.c_str(), nullptr, 10));
    else
        TLOG_ERROR("[AppStore] No rating prompt to open the page");
    return true;
}

bool presentWithRoot(const std::shared_ptr<UIViewController>& root, long long type) {
    // The cast gives null when root is not a store delegate, and nullopt makes the id come from
    // the hook.
    return presentWithRoot(root, type, std::dynamic_pointer_cast<SKStoreProductViewControllerDelegate>(root),
                           std::nullopt);
}

void generateError(const std::optional<std::string>& message,
                   const std::shared_ptr<UIAlertViewDelegate>& delegate) {
    const bool chinese = UIInfo::isChinese();
    std::string text;
    // A caller's message is shown untranslated; only the title and button follow the language.
    if (message) {
        text = *message;
    } else {
        std::string name;
        if (hooks().applicationName)
            name = hooks().applicationName();
        else
            name = Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleDisplayName").asString();
        text = chinese ? name + "还没有上线" : name + " is not yet on the App Store.";
    }
    auto alert = UIAlertView::create(chinese ? "出错啦" : "Error", text, delegate,
                                     std::string(chinese ? "知道了" : "OK"));
    alert->show();
}

} // namespace SKStoreProductViewControllerTavik

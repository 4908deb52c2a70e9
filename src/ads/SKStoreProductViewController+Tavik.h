#pragma once
// Opening App Store pages: this app's ratings page, or the ratings page of a promoted app, through the
// rating prompt's store-page operations; and the "not yet on the App Store" alert. No in-app product
// view is shown: the root controller and delegate are taken for the callers' sake only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class SKStoreProductViewControllerDelegate;
class UIAlertViewDelegate;
class UIViewController;

namespace SKStoreProductViewControllerTavik {

// What the pages need from the rating prompt, installed by it at launch. While empty: no App Store id
// ("0"), the bundle's name, and nothing opens.
struct Hooks {
    std::function<std::string()> appStoreIDString;
    std::function<std::string()> applicationName;
    std::function<void()> openRatingsPageInAppStore;
    std::function<bool(std::uint64_t appID)> openRatingsPageInAppStoreForAppID;
};
Hooks& hooks();

// Type 0 rates this app (the id is only checked); any other type opens the page of the app with that id
// (this app's when none is given). False, with an error line, for an invalid id.
bool presentWithRoot(const std::shared_ptr<UIViewController>& root, long long type,
                     const std::shared_ptr<SKStoreProductViewControllerDelegate>& delegate,
                     const std::optional<std::string>& appID);
// This app's page.
bool presentWithRoot(const std::shared_ptr<UIViewController>& root, long long type);
// "Error" alert with the message, or "<app name> is not yet on the App Store." when none is given.
void generateError(const std::optional<std::string>& message,
                   const std::shared_ptr<UIAlertViewDelegate>& delegate);

} // namespace SKStoreProductViewControllerTavik

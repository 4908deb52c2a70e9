#pragma once
// The StoreKit product page: a plain screen that names the product it was asked to load and closes on a
// tap, telling its delegate. Every load is recorded for tests.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/ui/UIViewController.h"

class SKStoreProductViewController;
class UILabel;

// The parameter that names the product: its store id as decimal text.
inline constexpr const char* SKStoreProductParameterITunesItemIdentifier = "id";

class SKStoreProductViewControllerDelegate {
public:
    virtual ~SKStoreProductViewControllerDelegate() = default;
    // The user closed the page; the presenter dismisses it (the page also dismisses itself when shown).
    virtual void productViewControllerDidFinish(SKStoreProductViewController& controller) {
        (void)controller;
    }
};

class SKStoreProductViewController : public UIViewController {
public:
    // Success and, on failure, a description of the error.
    using LoadCompletion = std::function<void(bool result, const std::optional<std::string>& error)>;

    SKStoreProductViewController();
    ~SKStoreProductViewController() override;

    std::shared_ptr<SKStoreProductViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SKStoreProductViewControllerDelegate>& delegate) {
        delegate_ = delegate;
    }

    // Loads the product named by SKStoreProductParameterITunesItemIdentifier. The completion runs on the main
    // queue: success for a store id of digits, failure (nothing shown) otherwise.
    void loadProductWithParameters(const Value& parameters, LoadCompletion completion);
    // The store id loaded; empty before a successful load.
    const std::string& productIdentifier() const { return productIdentifier_; }

    void loadView() override;
    std::shared_ptr<UILabel> productLabel();
    // A tap on the page: it goes (when presented) and the delegate hears of it.
    void tapPage();

    // Store ids asked for, in order, successful or not.
    static std::vector<std::string> loadedProductsForTesting();
    static void resetForTesting();

private:
    void refreshLabel();

    std::weak_ptr<SKStoreProductViewControllerDelegate> delegate_;
    std::string productIdentifier_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UILabel> productLabel_;
    std::shared_ptr<UILabel> hintLabel_;
};

/*
 * Stands in for the App Store product page with a plain page that shows the product id and closes
 * on a tap. loadProductWithParameters records each requested id, checks its form and answers
 * through a completion posted to the main queue; no store is contacted. Loading and showing may
 * come in either order, because refreshLabel runs after both. The list of requested ids is shared
 * by all instances and guarded by one mutex, so tests can read it.
 */
#include "platform/sdk/SKStoreProductViewController.h"

#include <algorithm>
#include <mutex>

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/SystemText.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace {

// A function-local static is built on first use, and C++ makes that initialization thread-safe.
std::mutex& recordMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to the shared list, so callers hold recordMutex for as long as they use it.
std::vector<std::string>& loadedProducts() {
    static std::vector<std::string> list;
    return list;
}

// Accepts 1 to 20 ASCII digits: "123456" passes, while "", "id123" and a 21-digit string fail.
// Only the form is checked, not whether the product exists.
bool isStoreID(const std::string& text) {
    return !text.empty() && text.size() <= 20 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

SKStoreProductViewController::SKStoreProductViewController() {
    setTitle(SystemText::localized("App Store"));
}

SKStoreProductViewController::~SKStoreProductViewController() = default;

void SKStoreProductViewController::loadProductWithParameters(const Value& parameters,
                                                             LoadCompletion completion) {
    const std::string identifier = parameters[SKStoreProductParameterITunesItemIdentifier].asString();
    {
        std::lock_guard lock(recordMutex());
        // Recorded before the check, so rejected ids and repeats appear in the list as well. The
        // block ends the lock before the label or completion is touched.
        loadedProducts().push_back(identifier);
    }
    std::optional<std::string> error;
    // A rejected id leaves an earlier product and its label in place.
    if (isStoreID(identifier)) {
        productIdentifier_ = identifier;
        refreshLabel();
    } else {
        error = SystemText::localized("Cannot connect to App Store");
        TLOG_ERROR("[StoreKit] No product for id[{}]", identifier);
    }
    if (!completion) return;
    // Posted instead of called here, so success and failure reach the caller the same way. It
    // captures no controller, so it can still run after this one is gone. With no error the
    // completion gets true and an empty optional.
    dispatchAsyncToMain([completion = std::move(completion), error] { completion(!error, error); });
}

void SKStoreProductViewController::loadView() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    auto view = UIView::create(bounds);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setBackgroundColor(UIColor::colorWithWhite(0.96, 1));

    const CGFloat width = bounds.size.width;
    // The product line is centred on the middle, from -16 to +16; the title ends at -32 and the
    // hint starts at +32, which leaves 16-point gaps.
    const CGFloat middle = bounds.size.height / 2;
    titleLabel_ = UILabel::create(CGRectMake(0, middle - 72, width, 40));
    titleLabel_->setText(SystemText::localized("App Store"));
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(28));
    titleLabel_->setTextColor(UIColor::colorWithRed(0, 0.48, 1, 1));
    titleLabel_->setTextAlignment(NSTextAlignment::Center);
    view->addSubview(titleLabel_);

    productLabel_ = UILabel::create(CGRectMake(0, middle - 16, width, 32));
    productLabel_->setFont(UIFont::systemFontOfSize(20));
    productLabel_->setTextColor(UIColor::darkGrayColor());
    productLabel_->setTextAlignment(NSTextAlignment::Center);
    // A long id shrinks to fit the width, down to half size: from 20 to 10 points.
    productLabel_->setAdjustsFontSizeToFitWidth(true);
    productLabel_->setMinimumScaleFactor(0.5);
    view->addSubview(productLabel_);

    hintLabel_ = UILabel::create(CGRectMake(0, middle + 32, width, 24));
    hintLabel_->setText(SystemText::localized("Tap to close"));
    hintLabel_->setFont(UIFont::systemFontOfSize(15));
    hintLabel_->setTextColor(UIColor::grayColor());
    hintLabel_->setTextAlignment(NSTextAlignment::Center);
    view->addSubview(hintLabel_);

    // Flexible margins above and below keep the three lines around the middle when the page
    // changes height.
    for (const auto& label : {titleLabel_, productLabel_, hintLabel_})
        label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
                                   UIViewAutoresizingFlexibleBottomMargin);

    // The controller owns the view, which holds the recognizer and its handler, so the handler
    // must not own the controller.
    std::weak_ptr<SKStoreProductViewController> weak =
        std::static_pointer_cast<SKStoreProductViewController>(shared_from_this());
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(this, [weak](UIGestureRecognizer& recognizer) {
        auto self = weak.lock();
        // Other recognizer states are ignored, so one tap closes the page once.
        if (self && recognizer.state() == UIGestureRecognizerState::Recognized) self->tapPage();
    });
    view->addGestureRecognizer(tap);
    setView(view);
    // Fills in an id that was loaded before the label existed.
    refreshLabel();
}

void SKStoreProductViewController::refreshLabel() {
    // No label yet means the view is not loaded; loadView calls this again at its end.
    if (!productLabel_) return;
    productLabel_->setText(productIdentifier_.empty()
                               ? SystemText::localized("Loading...")
                               : SystemText::localized("Product id") + productIdentifier_);
}

std::shared_ptr<UILabel> SKStoreProductViewController::productLabel() {
    view();
    return productLabel_;
}

void SKStoreProductViewController::tapPage() {
    // The delegate may drop the last other reference.
    auto self = shared_from_this();
    // Dismisses itself first, then tells the delegate. When nothing presents the page, the
    // dismissal is skipped but the delegate still hears of the tap.
    if (presentingViewController()) dismissViewControllerAnimated(false);
    if (auto d = delegate()) d->productViewControllerDidFinish(*this);
}

std::vector<std::string> SKStoreProductViewController::loadedProductsForTesting() {
    std::lock_guard lock(recordMutex());
    // The copy is made before the lock is released, so the caller's list does not change with
    // later loads.
    return loadedProducts();
}

// Clears only the shared record; existing controllers keep their product.
void SKStoreProductViewController::resetForTesting() {
    std::lock_guard lock(recordMutex());
    loadedProducts().clear();
}

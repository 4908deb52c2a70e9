/*
 * Builds a fixed-size button whose tap opens the share dialog with the content held at that
 * moment. The dialog gets no delegate, so the outcome reaches just the simulator's records.
 */
#include "platform/sdk/FBSDKShareButton.h"

#include "platform/core/SystemText.h"
#include "platform/sdk/AdPlaceholderViewController.h"
#include "platform/sdk/FBSDKShareDialog.h"

std::shared_ptr<FBSDKShareButton> FBSDKShareButton::create() {
    auto button = std::make_shared<FBSDKShareButton>();
    button->initWithFrame(CGRectMake(0, 0, 88, 28));
    button->setTitle(SystemText::localized("Share"), UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->setBackgroundColor(UIColor(0.23, 0.35, 0.6));
    button->setCornerRadius(3);
    // The handler must not own the button that holds it, or neither would be freed.
    std::weak_ptr<FBSDKShareButton> weak = button;
    button->addTarget(
        button.get(),
        [weak](UIControl&, UIEvent*) {
            auto self = weak.lock();
            // Without content a tap does nothing and records nothing. The returned dialog can be
            // dropped, because the presented page's handler keeps it alive.
            if (self && self->shareContent_)
                FBSDKShareDialog::showFromViewController(AdPlaceholderViewController::keyWindowPresenter(),
                                                         *self->shareContent_, nullptr);
        },
        UIControlEventTouchUpInside);
    return button;
}

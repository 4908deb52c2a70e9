/*
 * Builds a fixed-size button whose tap records the object id it holds at that moment, so the id
 * can be set or changed after creation. Each tap adds another record; there is no liked state to
 * toggle.
 */
#include "platform/sdk/FBSDKLikeControl.h"

#include "platform/core/SystemText.h"
#include "platform/sdk/AdNetworkSimulator.h"

std::shared_ptr<FBSDKLikeControl> FBSDKLikeControl::create() {
    auto control = std::make_shared<FBSDKLikeControl>();
    control->initWithFrame(CGRectMake(0, 0, 72, 28));
    control->setTitle(SystemText::localized("Like"), UIControlStateNormal);
    control->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    control->setBackgroundColor(UIColor(0.23, 0.35, 0.6));
    control->setCornerRadius(3);
    // A strong capture would make the control own itself through its own handler, and it would
    // never be freed.
    std::weak_ptr<FBSDKLikeControl> weak = control;
    control->addTarget(
        control.get(),
        [weak](UIControl&, UIEvent*) {
            if (auto self = weak.lock())
                AdNetworkSimulator::sharedInstance().record("Facebook", "like", "like", {}, false,
                                                            self->objectID_);
        },
        UIControlEventTouchUpInside);
    return control;
}

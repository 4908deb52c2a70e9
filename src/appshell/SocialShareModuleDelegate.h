#pragma once
// What the share module tells the screen that started a UMeng share. Every operation is optional: each
// answers whether it is implemented, and the defaults answer false.

#include "platform/sdk/UMSocialResponseEntity.h"

class SocialShareModuleDelegate {
public:
    virtual ~SocialShareModuleDelegate() = default;
    // The user chose a platform in the UMeng sheet.
    virtual bool startShare() { return false; }
    // The UMeng share ended or its sheet closed: code 200 for success.
    virtual bool finishShare(const UMSocialResponseEntity& response) {
        (void)response;
        return false;
    }
    // The save to the photo album finished.
    virtual bool finishSaveToLocal(bool success) {
        (void)success;
        return false;
    }
};

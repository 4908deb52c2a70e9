/*
 * Receives a share's ending: results, an error or a cancellation. The dialog holds its delegate
 * weakly, so the owner must keep it alive until then.
 */
#pragma once

#include "platform/core/Value.h"
#include "platform/sdk/AdError.h"

class FBSDKShareDialog;

class FBSDKSharingDelegate {
public:
    virtual ~FBSDKSharingDelegate() = default;
    // sharer:didCompleteWithResults:
    virtual void sharer(FBSDKShareDialog& sharer, const ValueDictionary& results) = 0;
    // sharer:didFailWithError:
    virtual void sharer(FBSDKShareDialog& sharer, const AdError& error) = 0;
    virtual void sharerDidCancel(FBSDKShareDialog& sharer) = 0;
};

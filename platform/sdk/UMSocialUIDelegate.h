#pragma once
// The UMeng share client's callbacks to the object that opened its icon sheet.

#include <string>

#include "platform/core/Value.h"
#include "platform/sdk/UMSocialResponseEntity.h"

// What closed (kind of the closed screen): the icon sheet, or the share edit screen.
enum UMSViewControllerType : int { UMSViewControllerActionSheet = 0, UMSViewControllerShareEdit = 1 };

class UMSocialUIDelegate {
public:
    virtual ~UMSocialUIDelegate() = default;
    // A platform was tapped in the icon sheet; true to share at once without the edit screen.
    virtual bool isDirectShareInIconActionSheet() { return false; }
    virtual void didSelectSocialPlatform(const std::string& platformName, const Value& socialData) {
        (void)platformName, (void)socialData;
    }
    virtual void didFinishGetUMSocialDataInViewController(const UMSocialResponseEntity& response) {
        (void)response;
    }
    virtual void didCloseUIViewController(UMSViewControllerType fromViewControllerType) {
        (void)fromViewControllerType;
    }
    // Whether the client may close its authorisation web screen.
    virtual bool closeOauthWebViewController() { return true; }
};

#pragma once
// Facebook's share button: shows the share dialog with its content from the key window's top controller.

#include <memory>
#include <optional>

#include "platform/sdk/FBSDKSharingContent.h"
#include "platform/ui/UIButton.h"

class FBSDKShareButton : public UIButton {
public:
    static std::shared_ptr<FBSDKShareButton> create();

    const std::optional<FBSDKSharingContent>& shareContent() const { return shareContent_; }
    void setShareContent(FBSDKSharingContent content) { shareContent_ = std::move(content); }

private:
    std::optional<FBSDKSharingContent> shareContent_;
};

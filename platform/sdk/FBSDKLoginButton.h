#pragma once
// Facebook's login button: a blue button that logs in with its read permissions when tapped.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIButton.h"

class FBSDKLoginButton : public UIButton {
public:
    static std::shared_ptr<FBSDKLoginButton> create();

    const std::vector<std::string>& readPermissions() const { return readPermissions_; }
    void setReadPermissions(std::vector<std::string> permissions) {
        readPermissions_ = std::move(permissions);
    }

private:
    std::vector<std::string> readPermissions_;
};

#pragma once
// Facebook's like control for an object (a page URL): a small button that records the like.

#include <memory>
#include <string>

#include "platform/ui/UIButton.h"

class FBSDKLikeControl : public UIButton {
public:
    static std::shared_ptr<FBSDKLikeControl> create();

    const std::string& objectID() const { return objectID_; }
    void setObjectID(std::string objectID) { objectID_ = std::move(objectID); }

private:
    std::string objectID_;
};

#pragma once
// What Facebook shares: a link with its texts, or photos; either may carry a hashtag.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class UIImage;

struct FBSDKHashtag {
    std::string stringRepresentation;
    static FBSDKHashtag hashtagWithString(std::string text) { return FBSDKHashtag{std::move(text)}; }
    // "#" and then at least one letter, digit or underscore, and nothing else.
    bool isValid() const;
};

struct FBSDKShareLinkContent {
    std::optional<FBSDKHashtag> hashtag;
    std::optional<std::string> quote;
    std::optional<std::string> imageURL;
    std::optional<std::string> contentTitle;
    std::optional<std::string> contentDescription;
    std::optional<std::string> contentURL;
};

struct FBSDKSharePhoto {
    std::shared_ptr<UIImage> image;
    bool userGenerated = false;
};

struct FBSDKSharePhotoContent {
    std::optional<FBSDKHashtag> hashtag;
    std::vector<FBSDKSharePhoto> photos;
};

using FBSDKSharingContent = std::variant<FBSDKShareLinkContent, FBSDKSharePhotoContent>;

struct FBSDKAppInviteContent {
    std::optional<std::string> appLinkURL;
    std::optional<std::string> appInvitePreviewImageURL;
    std::optional<std::string> promotionCode;
    std::optional<std::string> promotionText;
};

#pragma once
// One row of the app-list screen: icon, name, genre, stars or "No Ratings", rating count and a price
// button. Icons load once per process on a worker, masked, into a class-wide cache of 100 entries.

#include "platform/ui/UITableViewCell.h"

#include <functional>
#include <memory>
#include <string>

class UIButton;
class UIImage;
class UIImageView;
class UILabel;
class ZQAppObject;

class ZQAppViewCell : public UITableViewCell {
public:
    static constexpr CGFloat kRowHeight = 83;
    static constexpr const char* kStarsImage = "ZQAppsViewController.bundle/ZQStarsImage";
    static constexpr const char* kShadowImage = "ZQAppsViewController.bundle/ZQShadowImage";
    static constexpr const char* kPlaceholderImage = "ZQAppsViewController.bundle/ZQPlaceholderImage";
    static constexpr const char* kMaskImage = "ZQAppsViewController.bundle/ZQMaskImage";

    // A cell of the row size, gray selection, its price button as the accessory.
    [[nodiscard]] static std::shared_ptr<ZQAppViewCell> create(const std::string& reuseIdentifier,
                                                               CGFloat width = 320);
    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    const std::shared_ptr<ZQAppObject>& appObject() const { return appObject_; }
    void setAppObject(const std::shared_ptr<ZQAppObject>& appObject);

    // The price button's action: tells the table's delegate (when it is an app list) that this row's
    // accessory was tapped.
    void purchaseButton();

    const std::shared_ptr<UIImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<UILabel>& genreLabel() const { return genreLabel_; }
    const std::shared_ptr<UIImageView>& starImageView() const { return starImageView_; }
    const std::shared_ptr<UILabel>& noRatingsLabel() const { return noRatingsLabel_; }
    const std::shared_ptr<UILabel>& ratingsLabel() const { return ratingsLabel_; }
    const std::shared_ptr<UIButton>& purchaseButtonView() const { return purchaseButton_; }

    // Star image i (0 ... 10, clamped) shows i half stars; nullptr without the bundle image.
    static std::shared_ptr<UIImage> starImage(long index);
    // floor(2 x rating), clamped to 0 ... 10.
    static long starIndexForRating(double rating);
    // The masked icon kept for the URL, if any.
    static std::shared_ptr<UIImage> cachedIcon(const std::string& url);
    static void clearIconCache();

private:
    void loadIcon();

    std::shared_ptr<ZQAppObject> appObject_;
    std::shared_ptr<UIImageView> iconView_;
    std::shared_ptr<UILabel> nameLabel_;
    std::shared_ptr<UILabel> genreLabel_;
    std::shared_ptr<UIImageView> starImageView_;
    std::shared_ptr<UILabel> noRatingsLabel_;
    std::shared_ptr<UILabel> ratingsLabel_;
    std::shared_ptr<UIButton> purchaseButton_;
    // The icon URL the row shows now; a late icon for another URL is not applied.
    std::shared_ptr<const std::string> iconURL_;
};

#pragma once
// The app-list screen of the cross-promotion: keeps each app's lookup result on disk (the shared cache's
// disk store, three days) and asks the lookup service only for the apps it lacks. Shows its own bar with
// the title and a Cancel button that pops the screen.

#include "ads/ZQAppsViewController.h"
#include "platform/graphics/UIColor.h"

#include <memory>
#include <optional>

class UIButton;
class UIImage;
class UIImageView;
class UILabel;

class ZQAppsAD : public ZQAppsViewController {
public:
    static constexpr CGFloat kBarHeight = 44;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void onDone();

    // Paths "lookup?id=1,2,3": archived results are used, the rest asked for (20 seconds), and the answer
    // merged in the path's order.
    void loadRequestPath(const std::string& path, RequestCompletion completion) override;

    const std::optional<UIColor>& navigationBarBackgroundColor() const {
        return navigationBarBackgroundColor_;
    }
    void setNavigationBarBackgroundColor(std::optional<UIColor> color) {
        navigationBarBackgroundColor_ = color;
    }
    const std::shared_ptr<UIImage>& navigationBarBackgroundImage() const {
        return navigationBarBackgroundImage_;
    }
    void setNavigationBarBackgroundImage(std::shared_ptr<UIImage> image) {
        navigationBarBackgroundImage_ = std::move(image);
    }

    const std::shared_ptr<UIView>& barView() const { return bar_; }
    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<UIButton>& cancelButton() const { return cancelButton_; }

protected:
    CGRect tableFrame() const override;
    void titleDidChange() override;

private:
    bool savedNavigationBarHidden_ = true;
    std::optional<UIColor> navigationBarBackgroundColor_;
    std::shared_ptr<UIImage> navigationBarBackgroundImage_;

    std::shared_ptr<UIView> bar_;
    std::shared_ptr<UIImageView> barImage_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIButton> cancelButton_;
};

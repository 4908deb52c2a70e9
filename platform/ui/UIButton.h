#pragma once
// A button: per-state titles, title colours, images and background images (a state without its own
// falls back to the normal state's), an image and a title laid out side by side in the content area,
// darkened artwork while highlighted, and the control events of UIControl.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UIControl.h"

class UIImage;
class UILabel;
class UIImageView;

enum class UIButtonType {
    Custom,
    System,
    DetailDisclosure,
    InfoLight,
    InfoDark,
    ContactAdd,
    RoundedRect = System
};

class UIButton : public UIControl {
public:
    // A class-wide replacement of the hit test (enlarged touch areas); nullopt lets the button's own run.
    using HitTestHook = std::function<std::optional<std::shared_ptr<UIView>>(UIButton& button, CGPoint point,
                                                                             const UIEvent* event)>;

    UIButton();
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);
    // A custom button with a frame.
    static std::shared_ptr<UIButton> create(CGRect frame = CGRectZero);
    UIButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, UIControlState state);
    std::optional<std::string> titleForState(UIControlState state) const;
    void setTitleColor(std::optional<UIColor> color, UIControlState state);
    UIColor titleColorForState(UIControlState state) const;
    void setImage(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> imageForState(UIControlState state) const;
    void setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> backgroundImageForState(UIControlState state) const;

    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    UIColor currentTitleColor() const { return titleColorForState(state()); }
    std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }
    std::shared_ptr<UIImage> currentBackgroundImage() const { return backgroundImageForState(state()); }

    const std::shared_ptr<UILabel>& titleLabel();
    const std::shared_ptr<UIImageView>& imageView();

    UIEdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(UIEdgeInsets insets);
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts);
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool adjusts);
    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool shows) { showsTouchWhenHighlighted_ = shows; }

    static void setHitTestHook(HitTestHook hook);
    std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event) override;
    // The hit test without the hook, for hooks that fall back to it.
    std::shared_ptr<UIView> defaultHitTest(CGPoint point, const UIEvent* event) {
        return UIControl::hitTest(point, event);
    }

    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void tintColorDidChange() override { updateContent(); }

protected:
    void stateDidChange() override;

private:
    template <class T> static const T* lookup(const std::map<UIControlState, T>& table, UIControlState state);
    void updateContent();
    CGSize imageSize() const;
    CGSize titleSize() const;

    UIButtonType type_ = UIButtonType::Custom;
    std::map<UIControlState, std::optional<std::string>> titles_;
    std::map<UIControlState, std::optional<UIColor>> titleColors_;
    std::map<UIControlState, std::shared_ptr<UIImage>> images_;
    std::map<UIControlState, std::shared_ptr<UIImage>> backgroundImages_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIImageView> imageView_;
    UIEdgeInsets contentEdgeInsets_;
    UIEdgeInsets titleEdgeInsets_;
    UIEdgeInsets imageEdgeInsets_;
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
    bool showsTouchWhenHighlighted_ = false;
};

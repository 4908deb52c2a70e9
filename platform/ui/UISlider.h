#pragma once
// A slider: a thumb dragged along a track between a minimum and a maximum value. The drag must start
// on the thumb (10 points of slack); the thumb keeps its offset from the finger. Value changes are sent
// while dragging (continuous) or once at the end. A grabbed thumb refuses other views' pans and swipes.

#include <map>
#include <memory>
#include <optional>

#include "platform/ui/UIControl.h"

class UIImage;

class UISlider : public UIControl {
public:
    static constexpr CGFloat kThumbSize = 31;
    static constexpr CGFloat kThumbSlack = 10;

    UISlider();
    static std::shared_ptr<UISlider> create(CGRect frame = CGRectZero);

    float value() const { return value_; }
    void setValue(float value);
    void setValue(float value, bool animated);
    float minimumValue() const { return minimumValue_; }
    void setMinimumValue(float value);
    float maximumValue() const { return maximumValue_; }
    void setMaximumValue(float value);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    void setThumbImage(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> thumbImageForState(UIControlState state) const;
    std::shared_ptr<UIImage> currentThumbImage() const { return thumbImageForState(state()); }
    void setMinimumTrackImage(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> minimumTrackImageForState(UIControlState state) const;
    void setMaximumTrackImage(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> maximumTrackImageForState(UIControlState state) const;
    std::optional<UIColor> minimumTrackTintColor() const { return minimumTrackTint_; }
    void setMinimumTrackTintColor(std::optional<UIColor> color);
    std::optional<UIColor> maximumTrackTintColor() const { return maximumTrackTint_; }
    void setMaximumTrackTintColor(std::optional<UIColor> color);
    std::optional<UIColor> thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(std::optional<UIColor> color);
    // Pictures at the two ends, at their own size and vertically centred; the track runs between them,
    // kValueImageGap points from each.
    static constexpr CGFloat kValueImageGap = 4;
    const std::shared_ptr<UIImage>& minimumValueImage() const { return minimumValueImage_; }
    void setMinimumValueImage(std::shared_ptr<UIImage> image);
    const std::shared_ptr<UIImage>& maximumValueImage() const { return maximumValueImage_; }
    void setMaximumValueImage(std::shared_ptr<UIImage> image);
    virtual CGRect minimumValueImageRectForBounds(CGRect bounds) const;
    virtual CGRect maximumValueImageRectForBounds(CGRect bounds) const;

    virtual CGRect trackRectForBounds(CGRect bounds) const;
    virtual CGRect thumbRectForBounds(CGRect bounds, CGRect trackRect, float value) const;

    bool beginTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    bool continueTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;
    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;

private:
    static std::shared_ptr<UIImage> lookup(const std::map<UIControlState, std::shared_ptr<UIImage>>& table,
                                           UIControlState state);
    CGSize thumbSize() const;
    float valueForThumbCentre(CGFloat x) const;

    float value_ = 0;
    float minimumValue_ = 0;
    float maximumValue_ = 1;
    bool continuous_ = true;
    bool grabbed_ = false;
    float valueAtGrab_ = 0;
    CGFloat grabOffset_ = 0;
    std::map<UIControlState, std::shared_ptr<UIImage>> thumbImages_;
    std::map<UIControlState, std::shared_ptr<UIImage>> minimumTrackImages_;
    std::map<UIControlState, std::shared_ptr<UIImage>> maximumTrackImages_;
    std::optional<UIColor> minimumTrackTint_;
    std::optional<UIColor> maximumTrackTint_;
    std::optional<UIColor> thumbTint_;
    std::shared_ptr<UIImage> minimumValueImage_;
    std::shared_ptr<UIImage> maximumValueImage_;
};

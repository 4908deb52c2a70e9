#pragma once
// A slider that, while its thumb is dragged, shows a bubble above the thumb with a text its data source
// gives for the current value. The bubble's colour moves through a list of colours from the minimum to
// the maximum (evenly spaced stops, blended between neighbours); without colours it is dark grey.
//
//     auto slider = UIPopUpSlider::create(CGRectMake(0, 0, 300, 30));
//     slider->setDataSource(self);
//     slider->setPopUpViewAnimatedColors({UIColor::redColor(), UIColor::blueColor()});

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UISlider.h"

class UILabel;
class UIPopUpSlider;

class UIPopUpSliderDataSource {
public:
    virtual ~UIPopUpSliderDataSource() = default;
    virtual std::string slider(UIPopUpSlider& slider, float value) = 0;
};

class UIPopUpSlider : public UISlider {
public:
    static constexpr CGFloat kPopUpHeight = 30;
    static constexpr CGFloat kPopUpGap = 4; // between the bubble and the thumb's top

    static std::shared_ptr<UIPopUpSlider> create(CGRect frame = CGRectZero);

    std::shared_ptr<UIPopUpSliderDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UIPopUpSliderDataSource>& dataSource) {
        dataSource_ = dataSource;
    }
    const std::vector<UIColor>& popUpViewAnimatedColors() const { return colors_; }
    void setPopUpViewAnimatedColors(std::vector<UIColor> colors);

    // The bubble: shown only while the thumb is held.
    const std::shared_ptr<UILabel>& popUpView() const { return popUpView_; }
    bool isPopUpShown() const;
    // The bubble's colour at a value.
    UIColor popUpColorForValue(float value) const;

    bool beginTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    bool continueTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void cancelTrackingWithEvent(UIEvent* event) override;

private:
    void updatePopUp();
    void hidePopUp();

    std::weak_ptr<UIPopUpSliderDataSource> dataSource_;
    std::vector<UIColor> colors_;
    std::shared_ptr<UILabel> popUpView_;
};

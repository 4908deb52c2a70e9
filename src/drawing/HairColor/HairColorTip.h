#pragma once
// The preview of the hair-colour brush: a round soft spot of `color` at `tipAlpha`, 2 x radius points wide,
// solid out to a tenth of the radius at softness 1 and wholly solid at softness 0. Changing the radius
// keeps the tip's centre.
//
//     auto tip = HairColorTip::create(); tip->setCenter(point); tip->setRadius(24); view->addSubview(tip);

#include <memory>

#include "platform/ui/UIView.h"

class HairColorTip : public UIView {
public:
    // Colour white, tipAlpha 0.5, radius and softness 0; not opaque.
    static std::shared_ptr<HairColorTip> create(CGRect frame = CGRectZero);
    void initWithFrame(CGRect frame) override;

    double radius() const { return radius_; }
    void setRadius(double radius);
    const UIColor& color() const { return color_; }
    void setColor(const UIColor& color);
    double softness() const { return softness_; }
    void setSoftness(double softness);
    double tipAlpha() const { return tipAlpha_; }
    void setTipAlpha(double alpha);

    void drawRect(CGRect rect) override;

private:
    double radius_ = 0;
    UIColor color_ = UIColor::whiteColor();
    double softness_ = 0;
    double tipAlpha_ = 0.5;
};

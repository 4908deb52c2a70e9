/*
 * Creates sliders in two ways: from a layout record, added to a parent and optionally wired to
 * actions, or from a frame with custom track and thumb images. The version with actions builds on
 * the plain one and then registers the callbacks it was given. The custom version sizes its images
 * from the frame, and the thumb in turn from the scaled left track, so that track has to be
 * prepared first. It adds the slider to no view, which is left to the caller.
 */
#include "foundation/UISlider+Tavik.h"

#include "foundation/UIImage+Tavik.h"
#include "foundation/UIInfo.h"
#include "foundation/UIView+Tavik.h"
#include "foundation/ViewFactoryFrame.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UISlider.h"

namespace UISliderTavik {

namespace {

// Covers the size (fill), small images scaled up too, at the screen's scale.
std::shared_ptr<UIImage> covering(const std::string& name, CGSize size) {
    return UIImageTavik::scaleToFixSize(UIImage::imageNamed(name), size, 0, false, true);
}

} // namespace

std::shared_ptr<UISlider> sliderViewWithBGImagePrefix(const std::shared_ptr<const UIInfo>& info,
                                                      const std::shared_ptr<UIView>& addToView) {
    const CGRect frame = ViewFactoryFrame::frameForRecord(info, addToView, true);
    auto slider = UISlider::create(frame);
    // Centring on the frame's middle keeps the slider in place even if its own size differs from
    // the frame's.
    slider->setCenter({CGRectGetMidX(frame), CGRectGetMidY(frame)});
    UIViewTavik::setDebugBackgroundColor(slider);
    ViewFactoryFrame::addToParent(addToView, slider);
    return slider;
}

std::shared_ptr<UISlider> sliderViewWithBGImagePrefix(const std::shared_ptr<const UIInfo>& info,
                                                      const std::shared_ptr<UIView>& addToView,
                                                      const void* target,
                                                      UIControl::Action valueChangedSelector,
                                                      UIControl::Action touchBeganSelector,
                                                      UIControl::Action touchEndedSelector) {
    // The slider is already in its parent when the actions are attached; an empty action is
    // skipped, so callers can pass just those they need.
    auto slider = sliderViewWithBGImagePrefix(info, addToView);
    if (valueChangedSelector)
        slider->addTarget(target, std::move(valueChangedSelector), UIControlEventValueChanged);
    if (touchBeganSelector) slider->addTarget(target, std::move(touchBeganSelector), UIControlEventTouchDown);
    // Both release events are registered, so a drag that ends with the finger off the slider also
    // reports its end.
    if (touchEndedSelector)
        slider->addTarget(target, std::move(touchEndedSelector),
                          UIControlEventTouchUpInside | UIControlEventTouchUpOutside);
    return slider;
}

std::shared_ptr<UISlider> createCustomSlider(CGRect frame, const std::string& leftTrackName,
                                             const std::string& rightTrackName,
                                             const std::string& thumbName) {
    auto slider = UISlider::create(frame);
    slider->setBackgroundColor(UIColor::clearColor());
    // The platform's images carry no cap insets (20 points at the outer end of each track): the track
    // images, scaled to about the slider's width already, are drawn stretched over the track.
    auto minimumTrack = covering(leftTrackName, frame.size);
    slider->setMinimumTrackImage(minimumTrack, UIControlStateNormal);
    slider->setMaximumTrackImage(covering(rightTrackName, frame.size), UIControlStateNormal);
    // The thumb is a square twice as high as the scaled left track: a track image 10 points high
    // gives a 20 x 20 target. If that image is missing the side is 0, which avoids reading the
    // size of a null image.
    const CGFloat side = minimumTrack ? 2 * minimumTrack->size().height : 0;
    auto thumb = covering(thumbName, {side, side});
    // The same thumb serves both states, so it doesn't change its look while being dragged.
    slider->setThumbImage(thumb, UIControlStateHighlighted);
    slider->setThumbImage(thumb, UIControlStateNormal);
    return slider;
}

std::shared_ptr<UISlider> createCustomSlider(CGRect frame) {
    return createCustomSlider(frame, kLeftTrackName, kRightTrackName, kThumbName);
}

} // namespace UISliderTavik

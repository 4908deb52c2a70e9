#pragma once
// One picture in a zoomable scroll view: pinch to zoom, double tap with one finger to zoom in around the
// tapped point, tap once with two fingers to zoom out. At its smallest zoom the picture covers the whole
// view, overflowing in one direction; a picture smaller than the view at the current zoom is centred.
//
//     auto zoom = ScrollImageView::create(frame);
//     zoom->setImage(photo);
//     parent->addSubview(zoom);

#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIView.h"

#include <memory>

class UIImage;
class UIImageView;
class UITapGestureRecognizer;

class ScrollImageView : public UIView, public UIScrollViewDelegate {
public:
    // Each tap zooms by this factor.
    static constexpr double kTapZoomStep = 1.5;

    static std::shared_ptr<ScrollImageView> create(CGRect frame);
    void initWithFrame(CGRect frame) override;

    // The first picture sets the content size and zoom limits and starts at the smallest zoom; a later one
    // only replaces the picture. A picture with a zero side is refused (logged) and nothing changes.
    void setImage(const std::shared_ptr<UIImage>& image);
    std::shared_ptr<UIImage> image() const;

    // Each axis: (bounds − image view) / 2 where the image view is the smaller, else 0.
    void centerScrollViewContents();
    // Zoom × 1.5 (up to the limit) around the tap, animated.
    void scrollViewDoubleTapped(UITapGestureRecognizer& recognizer);
    // Zoom ÷ 1.5 (down to the lower limit), animated.
    void scrollViewTwoFingerTapped(UITapGestureRecognizer& recognizer);

    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView& scrollView) override;
    void scrollViewDidZoom(UIScrollView& scrollView) override;
    // Only points inside the scroll view reach the view; every other touch falls through.
    std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event) override;

    const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
    // The upper zoom limit for the next first picture; raised to the lower limit when smaller.
    double maxScaleFactor() const { return maxScaleFactor_; }
    void setMaxScaleFactor(double factor) { maxScaleFactor_ = factor; }

private:
    // A tap recogniser on the scroll view sending the action once recognised.
    std::shared_ptr<UITapGestureRecognizer>
    addTapRecognizer(int taps, int touches, void (ScrollImageView::*action)(UITapGestureRecognizer&));

    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<UIImageView> imageView_;
    std::shared_ptr<UITapGestureRecognizer> doubleTap_;
    std::shared_ptr<UITapGestureRecognizer> twoFingerTap_;
    double maxScaleFactor_ = 2;
};

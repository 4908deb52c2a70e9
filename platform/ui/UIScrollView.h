#pragma once
// A scroll view: the content offset is the bounds' origin. Its own pan recognizer drags the content
// (rubber-banding past the edges when it bounces, clamped when it does not), and on release pages to
// the neighbouring page (paging) or decelerates; both run frame by frame on the run-loop clock and
// report every step to the delegate. Pinching zooms the delegate's zoom view between the scale limits.
// Content touches are cancelled once a drag begins; they are not delayed, and no scroll indicators are
// drawn.

#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/ui/UIView.h"

class UIScrollView;
class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;

class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewWillBeginDragging(UIScrollView& scrollView) { (void)scrollView; }
    // The velocity is in points per millisecond; the target may be changed.
    virtual void scrollViewWillEndDragging(UIScrollView& scrollView, CGPoint velocity,
                                           CGPoint& targetContentOffset) {
        (void)scrollView, (void)velocity, (void)targetContentOffset;
    }
    virtual void scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) {
        (void)scrollView, (void)willDecelerate;
    }
    virtual void scrollViewWillBeginDecelerating(UIScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndDecelerating(UIScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView& scrollView) { (void)scrollView; }
    virtual std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView& scrollView) {
        (void)scrollView;
        return nullptr;
    }
    virtual void scrollViewWillBeginZooming(UIScrollView& scrollView, UIView* view) {
        (void)scrollView, (void)view;
    }
    virtual void scrollViewDidZoom(UIScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndZooming(UIScrollView& scrollView, UIView* view, CGFloat scale) {
        (void)scrollView, (void)view, (void)scale;
    }
};

class UIScrollView : public UIView {
public:
    static constexpr CGFloat kDecelerationRateNormal = 0.998;
    static constexpr CGFloat kDecelerationRateFast = 0.99;
    static constexpr double kPagingDuration = 0.3;
    static constexpr double kScrollAnimationDuration = 0.3;

    UIScrollView();
    ~UIScrollView() override;
    static std::shared_ptr<UIScrollView> create(CGRect frame = CGRectZero);
    void initWithFrame(CGRect frame) override;

    CGPoint contentOffset() const { return bounds().origin; }
    // Any offset may be set in code; only dragging keeps to the content.
    void setContentOffset(CGPoint offset);
    void setContentOffset(CGPoint offset, bool animated);
    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size) { contentSize_ = size; }
    UIEdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(UIEdgeInsets insets) { contentInset_ = insets; }
    // The offsets dragging keeps to: from -inset to content size - bounds size + inset.
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;
    void scrollRectToVisible(CGRect rect, bool animated);

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool isScrollEnabled() const;
    void setScrollEnabled(bool enabled);
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool bounce) { alwaysBounceHorizontal_ = bounce; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool bounce) { alwaysBounceVertical_ = bounce; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalIndicator_ = shows; }
    CGFloat decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(CGFloat rate) { decelerationRate_ = rate; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool delays) { delaysContentTouches_ = delays; }
    bool canCancelContentTouches() const;
    void setCanCancelContentTouches(bool cancels);
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return motion_ == Motion::Decelerating; }
    bool isZooming() const { return zooming_; }

    const std::shared_ptr<UIPanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
    // Exists once a zoom range is set (maximum above minimum).
    const std::shared_ptr<UIPinchGestureRecognizer>& pinchGestureRecognizer() const { return pinch_; }

    CGFloat minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(CGFloat scale);
    CGFloat maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(CGFloat scale);
    CGFloat zoomScale() const { return zoomScale_; }
    void setZoomScale(CGFloat scale);
    // Animated, the zoom keeps the middle of the visible area in the middle, as far as the content allows.
    void setZoomScale(CGFloat scale, bool animated);
    // Zooms so that the rectangle (in the zoom view's own, unscaled coordinates) fills the bounds as far as
    // the scale limits allow, centred on it within the content. Animated, the delegate hears every step
    // (scrollViewDidZoom, scrollViewDidScroll) and scrollViewDidEndZooming at the end.
    void zoomToRect(CGRect rect, bool animated);

    std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIScrollViewDelegate>& delegate) { delegate_ = delegate; }

    void setBounds(CGRect bounds) override;

    // --- Internal: the scroll view's own recognizers report here ---
    void touchDown();
    void touchUp();
    void handlePan(UIPanGestureRecognizer& pan);
    void handlePinch(UIPinchGestureRecognizer& pinch);

private:
    enum class Motion { None, Decelerating, Animating, Zooming };
    void updatePinch();
    void applyZoomScale(CGFloat scale);
    CGFloat clampedZoomScale(CGFloat scale) const;
    void stopMotion();
    void startMotion(Motion motion, CGPoint target, double duration, bool decelerationCurve);
    void step();
    CGPoint clampedOffset(CGPoint offset) const;
    CGPoint pagingTarget(CGPoint offset, CGPoint velocity) const;
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;

    CGSize contentSize_;
    UIEdgeInsets contentInset_;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceHorizontal_ = false;
    bool alwaysBounceVertical_ = false;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    CGFloat decelerationRate_ = kDecelerationRateNormal;
    bool delaysContentTouches_ = true;
    bool scrollsToTop_ = true;
    bool tracking_ = false;
    bool dragging_ = false;
    bool zooming_ = false;
    CGFloat minimumZoomScale_ = 1;
    CGFloat maximumZoomScale_ = 1;
    CGFloat zoomScale_ = 1;
    CGFloat zoomStart_ = 1;
    CGPoint dragStart_;
    std::shared_ptr<UIPanGestureRecognizer> pan_;
    std::shared_ptr<UIPinchGestureRecognizer> pinch_;
    std::weak_ptr<UIScrollViewDelegate> delegate_;

    Motion motion_ = Motion::None;
    CGPoint motionFrom_;
    CGPoint motionTo_;
    CGFloat zoomFrom_ = 1;
    CGFloat zoomTo_ = 1;
    double motionStart_ = 0;
    double motionDuration_ = 0;
    bool decelerationCurve_ = false;
    TimerId timer_ = 0;
};

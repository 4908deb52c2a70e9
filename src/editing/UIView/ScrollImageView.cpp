/*
 * Fits a picture into a zooming scroll view and keeps it centred. setImage works out the zoom
 * limits from the picture and view sizes; from then on taps change the zoom within them, and the
 * scroll view reports back through scrollViewDidZoom, which centres the picture again. The zoomed
 * view is the image view returned by viewForZoomingInScrollView.
 */
#include "editing/UIView/ScrollImageView.h"

#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITapGestureRecognizer.h"

#include <algorithm>

std::shared_ptr<ScrollImageView> ScrollImageView::create(CGRect frame) {
    auto view = std::make_shared<ScrollImageView>();
    view->initWithFrame(frame);
    return view;
}

void ScrollImageView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    maxScaleFactor_ = 2;
    scrollView_ = UIScrollView::create(bounds());
    // shared_from_this needs an object already held by a shared_ptr, which is why create builds
    // the view first and initialises it afterwards.
    scrollView_->setDelegate(std::static_pointer_cast<ScrollImageView>(shared_from_this()));
    addSubview(scrollView_);
    imageView_ = UIImageView::create(scrollView_->bounds());
    imageView_->setContentMode(UIViewContentMode::ScaleToFill);
    scrollView_->addSubview(imageView_);

    // The recognisers live on the scroll view, which the view owns: they call back through a plain pointer.
    doubleTap_ = addTapRecognizer(2, 1, &ScrollImageView::scrollViewDoubleTapped);
    twoFingerTap_ = addTapRecognizer(1, 2, &ScrollImageView::scrollViewTwoFingerTapped);
}

std::shared_ptr<UITapGestureRecognizer>
ScrollImageView::addTapRecognizer(int taps, int touches,
                                  void (ScrollImageView::*action)(UITapGestureRecognizer&)) {
    auto recognizer = std::make_shared<UITapGestureRecognizer>();
    recognizer->setNumberOfTapsRequired(taps);
    recognizer->setNumberOfTouchesRequired(touches);
    recognizer->addTarget(this, [this, action](UIGestureRecognizer& r) {
        // Acts once per tap, on the final state. The cast holds because the recogniser was created
        // above as a tap recogniser.
        if (r.state() == UIGestureRecognizerState::Ended)
            (this->*action)(static_cast<UITapGestureRecognizer&>(r));
    });
    scrollView_->addGestureRecognizer(recognizer);
    return recognizer;
}

void ScrollImageView::setImage(const std::shared_ptr<UIImage>& image) {
    if (image && (image->size().width <= 0 || image->size().height <= 0)) {
        TLOG_ERROR("[ScrollImageView] Refused a picture of size {} x {}", image->size().width,
                   image->size().height);
        return;
    }
    // Fitting happens only while no picture is shown, so replacing one keeps the user's zoom and
    // position.
    if (image && !imageView_->image()) {
        const CGSize size = image->size();
        const CGSize b = scrollView_->bounds().size;
        // Zoom and transform go back to 1 first, so that the frame and content size below are set
        // in unscaled picture units.
        scrollView_->setMinimumZoomScale(1);
        scrollView_->setMaximumZoomScale(1);
        scrollView_->setZoomScale(1);
        imageView_->setTransform(CGAffineTransformIdentity);
        imageView_->setFrame({{0, 0}, size});
        scrollView_->setContentSize(size);
        // The larger ratio makes the picture cover both sides: 400 × 300 in a 100 × 100 view gives
        // max(0.25, 0.33) = 0.33, so the content is about 133 × 100 and is scrolled 16.7 to the
        // right to show its middle.
        const double minimum = std::max(b.width / size.width, b.height / size.height);
        scrollView_->setMinimumZoomScale(minimum);
        // A small picture may need more than the set maximum just to cover the view: 20 × 20 in
        // 100 × 100 needs 5, so both limits become 5.
        scrollView_->setMaximumZoomScale(std::max(maxScaleFactor_, minimum));
        scrollView_->setZoomScale(minimum);
        // The picture overflows the view in one direction: its middle shows.
        const CGSize content = scrollView_->contentSize();
        scrollView_->setContentOffset(
            {std::max(0.0, (content.width - b.width) / 2), std::max(0.0, (content.height - b.height) / 2)});
        centerScrollViewContents();
    }
    // Also reached with null, which empties the view; the next picture then counts as a first one
    // and is fitted afresh.
    imageView_->setImage(image);
}

std::shared_ptr<UIImage> ScrollImageView::image() const {
    return imageView_->image();
}

void ScrollImageView::centerScrollViewContents() {
    const CGSize b = scrollView_->bounds().size;
    CGRect frame = imageView_->frame();
    // A picture 60 wide in a view 100 wide moves to x = 20; one that is wider stays at 0 and is
    // reached by scrolling.
    frame.origin.x = frame.size.width < b.width ? (b.width - frame.size.width) / 2 : 0;
    frame.origin.y = frame.size.height < b.height ? (b.height - frame.size.height) / 2 : 0;
    imageView_->setFrame(frame);
}

void ScrollImageView::scrollViewDoubleTapped(UITapGestureRecognizer& recognizer) {
    // The point is taken in the image view's own coordinates, the space in which the zoom
    // rectangle is given.
    const CGPoint p = recognizer.locationInView(imageView_.get());
    const double zoom = std::min(scrollView_->zoomScale() * kTapZoomStep, scrollView_->maximumZoomScale());
    const CGSize b = scrollView_->bounds().size;
    // The visible area shrinks as zoom grows: a 300 wide view at zoom 1.5 shows 200 units, laid
    // out evenly around the tap. At the upper limit the zoom stays and only the position changes.
    const CGSize size{b.width / zoom, b.height / zoom};
    scrollView_->zoomToRect({{p.x - size.width / 2, p.y - size.height / 2}, size}, true);
}

void ScrollImageView::scrollViewTwoFingerTapped(UITapGestureRecognizer&) {
    const double zoom = std::max(scrollView_->zoomScale() / kTapZoomStep, scrollView_->minimumZoomScale());
    scrollView_->setZoomScale(zoom, true);
}

std::shared_ptr<UIView> ScrollImageView::viewForZoomingInScrollView(UIScrollView&) {
    return imageView_;
}

// Runs on zoom changes, since the scaled picture may have become smaller or larger than the view
// on either axis.
void ScrollImageView::scrollViewDidZoom(UIScrollView&) {
    centerScrollViewContents();
}

std::shared_ptr<UIView> ScrollImageView::hitTest(CGPoint point, const UIEvent* event) {
    // The point arrives in this view's coordinates and must be converted before it is compared
    // with the scroll view's bounds.
    const CGPoint inScroll = convertPointToView(point, scrollView_.get());
    if (!CGRectContainsPoint(scrollView_->bounds(), inScroll)) return nullptr;
    return UIView::hitTest(point, event);
}

/*
 * Builds a nest of canvas, photo cell and image view, and connects it to a controller that does
 * the geometry. The canvas reports to the controller, the controller works on the cell, and its
 * reports come back here to be passed to a weakly held delegate. Position, size, rotation and
 * transform are read from the controller when asked for, while the photo, its limits and the
 * colours are also remembered here. The parts exist only after initWithFrame, so the setters may
 * be used only on a view that has been through it.
 */
#include "editing/GridView/GridView.h"

#include <algorithm>

#include "editing/GridView/Internal/PSDecorateCanvasView.h"
#include "editing/GridView/Internal/PSDecoratePhotoController.h"
#include "editing/GridView/Internal/SNSPhotoEditControl.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"

// Construction and setup are separate steps because initWithFrame calls shared_from_this(), which
// needs a shared pointer to own the object already.
std::shared_ptr<GridView> GridView::create(CGRect frame) {
    auto view = std::make_shared<GridView>();
    view->initWithFrame(frame);
    return view;
}

void GridView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::clearColor());
    setAutoresizesSubviews(true);

    canvasView_ = PSDecorateCanvasView::create(bounds());
    canvasView_->setBackgroundColor(UIColor::clearColor());
    canvasView_->setClipsToBounds(true);
    // The canvas follows the size of this view but does not resize its subviews, so the photo cell
    // keeps the geometry it was given.
    canvasView_->setAutoresizesSubviews(false);
    canvasView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(canvasView_);

    frameView_ = SNSPhotoEditControl::create(canvasView_->bounds());
    frameView_->setBackgroundColor(UIColor::clearColor());
    frameView_->setAutoresizesSubviews(true);
    frameView_->setAutoresizingMask(UIViewAutoresizingNone);
    canvasView_->addSubview(frameView_);

    // The cell's first subview, where the cell looks for the view that shows its photo.
    imageView_ = UIImageView::create(frameView_->bounds());
    // Follows the cell in both directions, so the photo keeps filling the cell when the cell's
    // size changes.
    imageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    frameView_->addSubview(imageView_);

    photoController_ = std::make_shared<PSDecoratePhotoController>();
    photoController_->setGridType(gridType_);
    photoController_->setDelegate(std::static_pointer_cast<GridView>(shared_from_this()));
    photoController_->setCanvasView(canvasView_);
    photoController_->setPhotoEditView(frameView_);
    // Closes the loop: the canvas now reports to the controller, which was given the canvas and
    // the cell just above.
    canvasView_->setDelegate(photoController_);
}

void GridView::setImage(const std::shared_ptr<UIImage>& image, CGRect rect, double minFactor,
                        double maxFactor) {
    setImage(image, rect, minFactor, maxFactor, CGAffineTransformIdentity);
}

void GridView::setImage(const std::shared_ptr<UIImage>& image, CGRect rect, double minFactor,
                        double maxFactor, CGAffineTransform transform) {
    // Refused before anything is stored, so the former photo, its rectangle and its limits all
    // stay valid.
    if (!image) {
        TLOG_ERROR("The grid view was given no photo");
        return;
    }
    image_ = image;
    imageStartRect_ = rect;
    minFactor_ = minFactor;
    maxFactor_ = maxFactor;
    // The controller takes a centre and a size instead of a rectangle: (10, 20, 100, 60) becomes
    // the centre (60, 50) with the size 100 by 60.
    photoController_->setPhoto(image, CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect)), rect.size);
    photoController_->setMinFactor(minFactor);
    photoController_->setMaxFactor(maxFactor);
    photoController_->setTransformOfPhoto(transform);
}

void GridView::setImage(const std::shared_ptr<UIImage>& image) {
    if (!image_) {
        TLOG_ERROR("Can't refresh image when image is nil...");
        return;
    }
    // Read from the controller, so changes made by gestures since the first placement are kept.
    // The rectangle is rebuilt around the centre: (100, 100) with a size of 80 by 60 gives the
    // origin (60, 70).
    const CGSize size = photoSizeInCanvas();
    const CGPoint center = photoCenterInCanvas();
    // Both sides are divisors below. Written as a negated test, it also turns away sizes that are
    // not numbers.
    if (!(size.width > 0 && size.height > 0)) {
        TLOG_ERROR("Can't replace the photo of a cell with no size");
        return;
    }
    const double d = std::min(bounds().size.width / size.width, bounds().size.height / size.height);
    setImage(image,
             CGRectMake(center.x - size.width / 2, center.y - size.height / 2, size.width, size.height),
             minFactor_ / d, maxFactor_ * d, getImageTransform());
}

// Goes straight to the image view without involving the controller. Null is accepted here, unlike
// in setImage; after that, the one-argument setImage is refused until a photo is placed with a
// rectangle again.
void GridView::refreshImage(const std::shared_ptr<UIImage>& image) {
    image_ = image;
    imageView_->setImage(image);
}

void GridView::showGrid() {
    photoController_->showAuxiliary();
}

void GridView::hideGrid() {
    photoController_->hideAuxiliary();
}

std::shared_ptr<UIImageView> GridView::cloneImageView() const {
    // Takes the size from the bounds, which a transform does not alter; the frame of a turned view
    // would be its larger enclosing box. The transform is then applied separately.
    auto clone = UIImageView::create(
        CGRectMake(0, 0, imageView_->bounds().size.width, imageView_->bounds().size.height));
    auto parent = superview();
    const UIView* from = imageView_->superview().get();
    // The centre is given in the coordinates of the image view's parent, so it is converted to
    // those of this view's superview, where the clone is meant to stand.
    clone->setCenter(from ? from->convertPointToView(imageView_->center(), parent.get())
                          : imageView_->center());
    clone->setImage(image_);
    clone->setTransform(getImageTransform());
    return clone;
}

CGAffineTransform GridView::getImageTransform() const {
    return photoController_ ? photoController_->photoTransform() : CGAffineTransform{0, 0, 0, 0, 0, 0};
}

double GridView::rotationOfPhoto() const {
    return photoController_->rotationOfPhoto();
}

CGPoint GridView::photoCenterInCanvas() const {
    return photoController_->photoCenterInCanvas();
}

CGSize GridView::photoSizeInCanvas() const {
    return photoController_->photoSizeInCanvas();
}

// Remembered as well as passed on, because initWithFrame hands the stored value to the controller
// it creates.
void GridView::setGridType(unsigned gridType) {
    gridType_ = gridType;
    photoController_->setGridType(gridType);
}

void GridView::setImageAlpha(double alpha) {
    imageAlpha_ = alpha;
    imageView_->setAlpha(alpha);
}

void GridView::setCanvasColor(UIColor color) {
    canvasColor_ = color;
    canvasView_->setBackgroundColor(color);
}

void GridView::setNormalColor(UIColor color) {
    normalColor_ = color;
    frameView_->setNormalColor(color);
}

void GridView::setHeightedColor(UIColor color) {
    heightedColor_ = color;
    frameView_->setHighlightedColor(color);
}

// Locking the weak pointer keeps the delegate alive for the length of the call; if it is already
// gone, the report is dropped. The two edit reports below work the same way.
void GridView::photoControllerDidTapped(PSDecoratePhotoController&) {
    if (auto delegate = delegate_.lock()) delegate->gridViewDidTapped(*this);
}

void GridView::photoControllerDidStartEdit(PSDecoratePhotoController&) {
    if (auto delegate = delegate_.lock()) delegate->gridViewDidStartEditing(*this);
}

void GridView::photoControllerDidEndEdit(PSDecoratePhotoController&) {
    if (auto delegate = delegate_.lock()) delegate->gridViewDidEndEditing(*this);
}

/*
 * Applies canvas gestures to the transform, centre and bounds of one photo cell, and tells a
 * weakly held delegate about taps and editing. Each gesture handler keeps its own reference value
 * between steps: the pan its starting centre, the pinch its last scale, the rotation the last
 * angle applied. Began raises a shared gesture count and a closing state lowers it, so overlapping
 * gestures keep isEditing true until the last one closes. Without a cell the handlers do nothing
 * and the getters return zeros.
 */
#include "editing/GridView/Internal/PSDecoratePhotoController.h"

#include <cmath>

#include "editing/GridView/Internal/PSDecorateCanvasView.h"
#include "editing/GridView/Internal/SNSPhotoEditControl.h"
#include "editing/StickerView/SNSAdsorptionHelper.h"
#include "foundation/GeometryMath.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"

namespace {

// Ended closes a gesture; so do cancelled and failed, or an interrupted gesture would leave the grid
// shown, editing on and the gesture count raised for good.
bool decorateGestureCloses(UIGestureRecognizerState state) {
    return state == UIGestureRecognizerState::Ended || state == UIGestureRecognizerState::Cancelled ||
           state == UIGestureRecognizerState::Failed;
}

} // namespace

PSDecoratePhotoController::PSDecoratePhotoController() = default;

void PSDecoratePhotoController::showAuxiliary() {
    if (photoEditView_) photoEditView_->showAuxiliary();
    if (auto delegate = delegate_.lock()) delegate->photoControllerDidStartEdit(*this);
}

void PSDecoratePhotoController::hideAuxiliary() {
    if (photoEditView_) photoEditView_->hideAuxiliary();
    if (auto delegate = delegate_.lock()) delegate->photoControllerDidEndEdit(*this);
}

void PSDecoratePhotoController::setPhoto(const std::shared_ptr<UIImage>& image, CGPoint center,
                                         CGSize canvasSize) {
    // Either one missing leaves the stored image size and the cell as they were.
    if (!image || !photoEditView_) {
        TLOG_ERROR("The decorate controller was given no photo or has no photo cell");
        return;
    }
    imageSize_ = image->size();
    TLOG_WARN("Update image size to: {}", NSStringFromCGSize(imageSize_));
    photoEditView_->setEditingPhoto(image, canvasSize);
    photoEditView_->setCenter(center);
}

double PSDecoratePhotoController::rotationOfPhoto() const {
    // Without a cell the transform is all zeros, and atan2 of two zeros gives a rotation of 0.
    return rotationForCGAffineTransform(photoTransform());
}

void PSDecoratePhotoController::setRotationOfPhoto(double rotation) {
    if (photoEditView_) photoEditView_->setTransform(CGAffineTransformMakeRotation(rotation));
}

void PSDecoratePhotoController::setTransformOfPhoto(CGAffineTransform transform) {
    if (photoEditView_) photoEditView_->setTransform(transform);
}

CGPoint PSDecoratePhotoController::photoCenterInCanvas() const {
    return photoEditView_ ? photoEditView_->center() : CGPointZero;
}

void PSDecoratePhotoController::setPhotoCenterInCanvas(CGPoint center) {
    if (photoEditView_) photoEditView_->setCenter(center);
}

CGSize PSDecoratePhotoController::photoSizeInCanvas() const {
    return photoEditView_ ? photoEditView_->bounds().size : CGSizeZero;
}

void PSDecoratePhotoController::setPhotoSizeInCanvas(CGSize size) {
    if (photoEditView_) photoEditView_->setPhotoSize(size);
}

CGRect PSDecoratePhotoController::photoFrameInCanvas() const {
    return photoEditView_ ? photoEditView_->frame() : CGRectZero;
}

CGAffineTransform PSDecoratePhotoController::photoTransform() const {
    return photoEditView_ ? photoEditView_->transform() : CGAffineTransform{0, 0, 0, 0, 0, 0};
}

void PSDecoratePhotoController::rotatePhotoWithRadius(double radius, double duration,
                                                      std::function<void()> completion) {
    if (!photoEditView_) {
        // With nothing to animate, the completion still runs, at once, so a caller waiting for it
        // is not left hanging.
        if (completion) completion();
        return;
    }
    isRotating_ = true;
    const CGAffineTransform target = CGAffineTransformRotate(photoEditView_->transform(), radius);
    // The animation holds the cell itself, so replacing the controller's cell midway does not
    // redirect the turn; the controller is held only weakly and may go away first.
    auto cell = photoEditView_;
    std::weak_ptr<PSDecoratePhotoController> weak = weak_from_this();
    UIView::animateWithDuration(
        duration, [cell, target] { cell->setTransform(target); },
        [weak, completion = std::move(completion)](bool) {
            // Cleared before the completion runs, so the completion no longer sees this turn in
            // isEditing. The completion runs even if the controller is gone.
            if (auto self = weak.lock()) self->isRotating_ = false;
            if (completion) completion();
        });
}

void PSDecoratePhotoController::canvasViewHandlePinchGesture(PSDecorateCanvasView*,
                                                             UIPinchGestureRecognizer* gesture) {
    if (!gesture || !photoEditView_) return;
    // Taken before any resizing in this step, because both zoom limits are multiples of this size.
    if (originSize_.width == 0 && originSize_.height == 0) originSize_ = photoEditView_->bounds().size;
    if (decorateGestureCloses(gesture->state())) {
        hideAuxiliary();
        decreaseGestureCount();
        return;
    }
    // Runs on each step that does not close the pinch, so the delegate can hear several starts
    // before one end; pan and rotation report a start at Began only.
    showAuxiliary();
    if (gesture->state() == UIGestureRecognizerState::Began) {
        // A pinch recognizer starts from a scale of 1, so the first difference is measured from
        // there.
        lastScale_ = 1;
        increaseGestureCount();
    }
    // Each step multiplies the size by one plus the scale's change since the previous step.
    const CGFloat factor = 1 - (lastScale_ - gesture->scale());
    // Stored only after the difference is taken. Scales of 1.2 and then 1.5 give factors of 1.2
    // and 1.3, so a width of 100 becomes 120 and then 156.
    lastScale_ = gesture->scale();
    const CGRect bounds = photoEditView_->bounds();
    const CGSize size = pinchedSize(factor);
    // Bounds change about the centre, so the photo zooms in place.
    photoEditView_->setBounds(CGRectMake(bounds.origin.x, bounds.origin.y, size.width, size.height));
    // The grid was drawn for the size before this step; draw it again for the new one (no second report).
    photoEditView_->showAuxiliary();
}

// Only the width is tested against the limits; between them both sides take the same factor, which
// keeps the cell's current proportions.
CGSize PSDecoratePhotoController::pinchedSize(CGFloat factor) const {
    const CGSize size = photoEditView_->bounds().size;
    const CGFloat width = factor * size.width;
    // Without a photo's size (none set yet) the cell keeps its own proportions, rather than becoming NaN.
    const CGSize proportions = imageSize_.width > 0 && imageSize_.height > 0 ? imageSize_ : size;
    // A limited size comes from originSize_ and not from the current size, so further steps past
    // the limit give the same result. With an origin of 100 by 80 and a limit of 3 the box is 300
    // by 240, and a 3:2 image fits it as 300 by 200.
    const auto limited = [this, proportions](double limit) {
        const CGRect box = CGRectMake(0, 0, originSize_.width * limit, originSize_.height * limit);
        return GeometryMath::makeRectWithAspectRatioInsideRect(proportions, box).size;
    };
    if (width > originSize_.width * maxFactor_) return limited(maxFactor_);
    if (width < originSize_.width * minFactor_) return limited(minFactor_);
    return CGSizeMake(width, factor * size.height);
}

void PSDecoratePhotoController::canvasViewHandlePanGesture(PSDecorateCanvasView*,
                                                           UIPanGestureRecognizer* gesture) {
    if (!gesture || !photoEditView_) return;
    if (decorateGestureCloses(gesture->state())) {
        hideAuxiliary();
        decreaseGestureCount();
        return;
    }
    auto canvas = canvasView_.lock();
    const CGPoint translation = gesture->translationInView(canvas.get());
    if (gesture->state() == UIGestureRecognizerState::Began) {
        showAuxiliary();
        // Each later step adds the whole translation to this centre, so it must be taken before
        // the first setCenter below.
        panStartLocation_ = photoEditView_->center();
        increaseGestureCount();
        // The tap handler uses neither argument, so null is fine here; the delegate hears a tap as
        // soon as the photo starts to move.
        canvasViewHandleTapGesture(nullptr, nullptr);
    }
    CGPoint wanted = CGPointMake(panStartLocation_.x + translation.x, panStartLocation_.y + translation.y);
    // Away from a quarter turn the frame is only the box around a tilted photo, so its sides are
    // not the photo's edges and snapping is skipped.
    if (!isRotationIntegral(rotationOfPhoto()) || !canvas) {
        photoEditView_->setCenter(wanted);
        photoEditView_->showAuxiliary();
        return;
    }
    // One edge a step, the first that comes within reach: left, top, right, bottom.
    const CGSize canvasSize = canvas->bounds().size;
    // Half sizes come from the frame, not the bounds, because at 90 degrees the photo's width and
    // height trade places on the canvas.
    const CGFloat hw = photoEditView_->frame().size.width / 2, hh = photoEditView_->frame().size.height / 2;
    bool snapped = true;
    // With hw at 50, a wanted x of 53 is 3 away and becomes 50, which puts the left edge at 0; a
    // distance of exactly 5 does not snap. The translation keeps counting from the start, so
    // dragging on to 55 frees the photo.
    if (std::fabs(wanted.x - hw) < kEdgeSnapDistance) {
        wanted.x = hw;
    } else if (std::fabs(wanted.y - hh) < kEdgeSnapDistance) {
        wanted.y = hh;
    } else if (std::fabs(wanted.x + hw - canvasSize.width) < kEdgeSnapDistance) {
        wanted.x = canvasSize.width - hw;
    } else if (std::fabs(wanted.y + hh - canvasSize.height) < kEdgeSnapDistance) {
        wanted.y = canvasSize.height - hh;
    } else {
        snapped = false;
    }
    photoEditView_->setCenter(wanted);
    photoEditView_->showAuxiliaryWithHighlighted(snapped);
}

void PSDecoratePhotoController::canvasViewHandleRotateGesture(PSDecorateCanvasView*,
                                                              UIRotationGestureRecognizer* gesture) {
    if (!gesture || !photoEditView_) return;
    if (decorateGestureCloses(gesture->state())) {
        // The next rotation gesture counts from 0 again, so a leftover value would make its first
        // step jump.
        lastRotate_ = 0;
        hideAuxiliary();
        decreaseGestureCount();
        return;
    }
    if (gesture->state() == UIGestureRecognizerState::Began) {
        showAuxiliary();
        increaseGestureCount();
    }
    // Measured from the rotation last applied, so withheld steps add up into the next one.
    const double rotation = gesture->rotation();
    // lastRotate_ moves only in the second callback. If 0.10 was applied and 0.12 was withheld, a
    // gesture at 0.15 asks for a step of 0.05.
    SNSAdsorptionHelper::rotateWithCurrentRotation(
        rotationOfPhoto(), rotation - lastRotate_, [this] { photoEditView_->showAuxiliary(); },
        [this, rotation](bool, double turn) {
            // The turn applied is the one the helper hands back, not the step that was asked for.
            photoEditView_->setTransform(CGAffineTransformRotate(photoEditView_->transform(), turn));
            lastRotate_ = rotation;
            photoEditView_->showAuxiliary();
        });
}

void PSDecoratePhotoController::canvasViewHandleTapGesture(PSDecorateCanvasView*, UITapGestureRecognizer*) {
    if (auto delegate = delegate_.lock()) delegate->photoControllerDidTapped(*this);
}

double PSDecoratePhotoController::rotationForCGAffineTransform(CGAffineTransform transform) {
    // A uniform scale cancels out: a = 0 with b = 1 or b = 2 both give about 1.5708. Results lie
    // between minus pi and pi.
    return std::atan2(float(transform.b), float(transform.a));
}

bool PSDecoratePhotoController::isRotationIntegral(double rotation) {
    return SNSAdsorptionHelper::isRotationIntegral(rotation);
}

double PSDecoratePhotoController::nearestInteralRotateWithRotation(double rotation) {
    return SNSAdsorptionHelper::nearestInteralRotateWithRotation(rotation);
}

void PSDecoratePhotoController::increaseGestureCount() {
    ++usingGestureCount_;
    isEditing_ = true;
}

void PSDecoratePhotoController::decreaseGestureCount() {
    // The floor at 0 matters when a close arrives without a Began: at -1, the next gesture would
    // go to 0 and back to -1, and isEditing_ would stay true.
    usingGestureCount_ = std::max(0LL, usingGestureCount_ - 1);
    if (usingGestureCount_ == 0) isEditing_ = false;
}

/*
 * Builds a sticker from an image, four corner buttons, a grid and a pulsing hint, and turns
 * touches into moves, resizes, turns, mirrors and erasing. The bounds are the content plus a
 * padding margin on all four sides, and the geometry code converts between the two. Handlers
 * bracket their work with myTouchesBegan and myTouchesEnded, which set visibility and report the
 * touch type stored beforehand. Erasing keeps the original image, an unfiltered current image and
 * a stroke history with an undo position in step; hue is applied last, for display alone. Stickers
 * come from create, because doInit needs a shared_ptr owner.
 */
#include "editing/StickerView/TavikStickerView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editing/StickerView/StickerContainerView.h"
#include "foundation/CommonUtility.h"
#include "foundation/GeometryMath.h"
#include "foundation/UIButton+Tavik.h"
#include "foundation/UILabel+Tavik.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/imagefilter/FilterOperations.h"
#include "platform/imagefilter/ShaderFilter.h"
#include "platform/ui/CABasicAnimation.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace {

// Gate for create and replaceImage, which both work with the ratio of the image's sides. A null
// image or one without area is logged and refused before any state changes.
bool stickerImageUsable(const std::shared_ptr<UIImage>& image) {
    if (!image) {
        TLOG_ERROR("[TavikStickerView] No image");
        return false;
    }
    const CGSize size = image->size();
    // Written as a negated "greater than" so that a NaN side is refused together with zero and
    // negative ones.
    if (!(size.width > 0) || !(size.height > 0)) {
        TLOG_ERROR("[TavikStickerView] The image has a zero side: {} x {}", size.width, size.height);
        return false;
    }
    return true;
}

// Angle in radians, from -π to π, of a transform made of a rotation and a uniform positive scale.
// The scale cancels out in atan2: a = 0, b = 2 gives π/2, just as a = 0, b = 1 does.
CGFloat stickerAngle(const CGAffineTransform& t) {
    return std::atan2(t.b, t.a);
}

} // namespace

// Makes a sticker that has no superview yet, its content fitted to the image's aspect ratio inside
// the frame.
std::shared_ptr<TavikStickerView> TavikStickerView::create(CGRect frame,
                                                           const std::shared_ptr<UIImage>& image) {
    return create(frame, nullptr, image, true);
}

// The frame describes the content, not the view: the view itself comes out larger by the padding
// on each side. The superview may be null; an unusable image gives nullptr.
std::shared_ptr<TavikStickerView> TavikStickerView::create(CGRect frame,
                                                           const std::shared_ptr<UIView>& superView,
                                                           const std::shared_ptr<UIImage>& image,
                                                           bool autoAdjustFrame) {
    // The auto-adjust divides by the image's sides.
    if (!stickerImageUsable(image)) return nullptr;
    CGRect content = frame;
    if (autoAdjustFrame) content = GeometryMath::makeRectWithAspectRatioInsideRect(image->size(), frame);
    // The shared_ptr has to exist before doInit runs, because doInit calls shared_from_this to
    // register the sticker as gesture target and delegate.
    auto sticker = std::make_shared<TavikStickerView>();
    sticker->initWithFrame(biggerFrame(content));
    const CGSize whole = sticker->bounds().size;
    const CGSize size = content.size;
    // Centres the content in the enlarged bounds. As biggerFrame added the same padding on both
    // sides, half the difference is that padding again, now in the sticker's own coordinates.
    sticker->doInit(
        CGRectMake((whole.width - size.width) / 2, (whole.height - size.height) / 2, size.width, size.height),
        superView, image);
    return sticker;
}

// Both stages of the hint can still be scheduled: the one-shot start delay and the repeating
// pulse.
TavikStickerView::~TavikStickerView() {
    RunLoop::main().cancel(touchableTipTimer_);
    RunLoop::main().cancel(touchableTipStart_);
}

// The order matters: the image view comes first because the grid, the image and the brush circle
// are put into it, and the buttons are added after it so that they lie on top. The hint view comes
// last and covers them all.
void TavikStickerView::doInit(CGRect contentRect, const std::shared_ptr<UIView>& superView,
                              const std::shared_ptr<UIImage>& image) {
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    setAutoresizesSubviews(true);
    setExclusiveTouch(true);
    setMultipleTouchEnabled(true);
    auto self = std::static_pointer_cast<TavikStickerView>(shared_from_this());

    imageView_ = UIImageView::create(contentRect);
    // Flexible width and height with fixed margins: when the bounds change, the image view absorbs
    // the whole change and the padding around it stays the same. That keeps it in line with
    // contentFrame.
    imageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    imageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    imageView_->setUserInteractionEnabled(false);
    addSubview(imageView_);

    gridLayer_ = std::make_shared<CAShapeLayer>();
    gridLayer_->setFillColor(UIColor::clearColor());
    gridLayer_->setStrokeColor(UIColor::blackColor());
    gridLayer_->setLineWidth(1);
    // As a sublayer of the image view the grid follows the image through every resize and turn,
    // and takes on the image view's alpha.
    imageView_->layer().addSublayer(gridLayer_);
    adjustgridLayer();

    const CGSize whole = bounds().size;
    // Origin that puts a button flush into one corner of the bounds. With bounds 200 wide and an
    // image 30 wide, a right-hand button starts at x = 170. A missing image counts as size zero.
    auto cornerOrigin = [&](const char* name, bool right, bool bottom) {
        const CGSize size = UIImage::imageNamed(name) ? UIImage::imageNamed(name)->size() : CGSizeZero;
        return CGPointMake(right ? whole.width - size.width : 0, bottom ? whole.height - size.height : 0);
    };
    // The flexible margins are the two facing away from the button's corner, so the button keeps
    // its size and stays in that corner when the sticker is resized. The other three follow the
    // same pattern.
    cancelButton_ =
        makeButton("sticker_view_cancel", cornerOrigin("sticker_view_cancel", false, false),
                   UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleBottomMargin);
    mirrorOrEditButton_ = makeButton(
        "sticker_view_mirror_horizontal", cornerOrigin("sticker_view_mirror_horizontal", false, true),
        UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleTopMargin);
    mirrorOrDoneButton_ =
        makeButton("sticker_view_mirror_vertical", cornerOrigin("sticker_view_mirror_vertical", true, false),
                   UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleBottomMargin);
    rotateButton_ = makeButton("sticker_view_rotate", cornerOrigin("sticker_view_rotate", true, true),
                               UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin);
    auto addTap = [&](const std::shared_ptr<UIImageView>& button, void (TavikStickerView::*action)()) {
        auto tap = std::make_shared<UITapGestureRecognizer>();
        tap->addTarget(self, action);
        tap->setDelegate(self);
        button->addGestureRecognizer(tap);
    };
    addTap(cancelButton_, &TavikStickerView::onDelete);
    addTap(mirrorOrEditButton_, &TavikStickerView::onMirrorOrEdit);
    addTap(mirrorOrDoneButton_, &TavikStickerView::onMirrorOrDone);
    // Limited to one finger: with more, the location of a pan is the centre of the touches and
    // jumps when a finger is added or lifted, which onScaleAndRotate would read as a turn and a
    // resize.
    auto handle = std::make_shared<UIPanGestureRecognizer>();
    handle->setMinimumNumberOfTouches(1);
    handle->setMaximumNumberOfTouches(1);
    handle->addTarget(self, &TavikStickerView::onScaleAndRotate);
    handle->setDelegate(self);
    rotateButton_->addGestureRecognizer(handle);

    // Without a superview here the reference view stays unset, and dragSpace falls back to
    // whatever superview the sticker has later.
    if (superView) {
        referenceView_ = superView;
        superView->addSubview(self);
    }
    // There is no current image yet, so the aspect ratio check does not apply. This also starts
    // the sticker with hue 0 and an empty stroke history.
    replaceImage(image, false);
    createTouchableTipView();
    createTip();

    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(self, &TavikStickerView::tapHandler);
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    pan->addTarget(self, &TavikStickerView::panHandler);
    auto pinch = std::make_shared<UIPinchGestureRecognizer>();
    pinch->addTarget(self, &TavikStickerView::pinchHandler);
    auto rotation = std::make_shared<UIRotationGestureRecognizer>();
    rotation->addTarget(self, &TavikStickerView::rotateHandler);
    for (const std::shared_ptr<UIGestureRecognizer>& recognizer :
         {std::shared_ptr<UIGestureRecognizer>(tap), std::shared_ptr<UIGestureRecognizer>(pan),
          std::shared_ptr<UIGestureRecognizer>(pinch), std::shared_ptr<UIGestureRecognizer>(rotation)}) {
        // With the sticker as delegate, gestureRecognizerShouldRecognizeSimultaneouslyWith decides
        // which of these may run together. Move, pinch and rotation write different properties
        // (centre, bounds and transform), so they do not overwrite one another's result.
        recognizer->setDelegate(self);
        addGestureRecognizer(recognizer);
    }
}

std::shared_ptr<UIImageView> TavikStickerView::makeButton(const char* imageName, CGPoint origin,
                                                          UIViewAutoresizing mask) {
    auto button = UIImageView::createWithImage(UIImage::imageNamed(imageName));
    if (!button->image()) TLOG_ERROR("[TavikStickerView] No button image {}", imageName);
    button->setFrame(
        CGRectMake(origin.x, origin.y, button->bounds().size.width, button->bounds().size.height));
    button->setAutoresizingMask(mask);
    // Hidden until a touch or showButton reveals it.
    button->setHidden(true);
    // Image views ignore touches by default, so without this the recognizers added to the buttons
    // would receive nothing.
    button->setUserInteractionEnabled(true);
    addSubview(button);
    return button;
}

// ---- Reports

void TavikStickerView::setDelegate(const std::shared_ptr<TavikStickerViewDelegate>& delegate) {
    // The delegate's abilities are asked for once, here, and cached. A delegate whose answers
    // change later has to be set again, and a null delegate turns both buttons back into mirror
    // buttons.
    delegate_ = delegate;
    canEdit_ = delegate && delegate->respondsToStickerViewDidBeganEdit();
    setDualButtonImage(mirrorOrEditButton_,
                       canEdit_ ? "sticker_view_edit" : "sticker_view_mirror_horizontal");
    canDone_ = delegate && delegate->respondsToStickerViewDidBeganDone();
    setDualButtonImage(mirrorOrDoneButton_, canDone_ ? "sticker_view_done" : "sticker_view_mirror_vertical");
}

// Swaps the picture and leaves the button's frame as makeButton set it. A missing image is logged
// and leaves the button without a picture.
void TavikStickerView::setDualButtonImage(const std::shared_ptr<UIImageView>& button, const char* imageName) {
    auto image = UIImage::imageNamed(imageName);
    if (!image) TLOG_ERROR("[TavikStickerView] No button image {}", imageName);
    button->setImage(image);
}

// ---- Geometry

CGRect TavikStickerView::contentFrame() const {
    // The content in the sticker's own coordinates, the inverse of biggerFrame. It needs bounds of
    // at least twice the padding each way, a limit that pinchHandler and changeBounds keep.
    return CGRectInset(bounds(), kEdgePadding, kEdgePadding);
}

// Content rect to view rect. With padding p the origin moves by -p and both sides grow by 2p, so
// the centre stays where it was.
CGRect TavikStickerView::biggerFrame(CGRect rect) {
    return CGRectInset(rect, -kEdgePadding, -kEdgePadding);
}

// Puts in a new image and drops everything tied to the old one: hue, strokes and undo history.
// Returns false and leaves the sticker unchanged when the image is unusable or its aspect ratio
// differs.
bool TavikStickerView::replaceImage(const std::shared_ptr<UIImage>& image, bool animated) {
    if (!stickerImageUsable(image)) return false;
    if (currentImage_) {
        const CGSize now = currentImage_->size();
        const CGSize next = image->size();
        // Compares width / height with an absolute tolerance. 400 x 200 to 401 x 200 is 2 against
        // 2.005 and passes; 300 x 200 to 400 x 300 is 1.5 against 1.333 and is refused.
        if (std::fabs(next.width / next.height - now.width / now.height) >= 0.01) {
            TLOG_ERROR("You can not use this api to set an image with different aspect ratio");
            return false;
        }
    }
    // Both images must be set before reset, which replays from the original: with the old one
    // still there, the old picture would come back.
    originalImage_ = image;
    currentImage_ = image;
    imageView_->setImage(image);
    setHue(0);
    reset();
    if (animated) {
        // The transform is read once and the second animation returns to exactly that value, so
        // the bounce to 0.8 and back leaves no rounding error in the sticker's angle or position.
        const CGAffineTransform start = transform();
        UIView::animateWithDuration(
            0.2, [this, start] { setTransform(CGAffineTransformScale(start, 0.8, 0.8)); },
            weakly(shared_from_this(), [start](UIView& view, bool) {
                UIView::animateWithDuration(
                    0.2, [view = view.shared_from_this(), start] { view->setTransform(start); });
            }));
    }
    return true;
}

// ---- Buttons and grid

void TavikStickerView::showButton() {
    // With the flag set the host decides about the buttons and this call changes nothing.
    if (disableAutoButtonHiddenControl_) return;
    for (const auto& button : {cancelButton_, mirrorOrEditButton_, mirrorOrDoneButton_, rotateButton_}) {
        button->setHidden(false);
    }
}

// Hides the grid along with the buttons. When button control is switched off it returns before
// that, so the grid then stays as it is too, whatever its own flag says.
void TavikStickerView::hideButton() {
    if (disableAutoButtonHiddenControl_) return;
    for (const auto& button : {cancelButton_, mirrorOrEditButton_, mirrorOrDoneButton_, rotateButton_}) {
        button->setHidden(true);
    }
    hideGrid();
}

void TavikStickerView::showGrid() {
    if (!disableAutoGridHiddenControl_) gridLayer_->setHidden(false);
}

void TavikStickerView::hideGrid() {
    if (!disableAutoGridHiddenControl_) gridLayer_->setHidden(true);
}

void TavikStickerView::adjustgridLayer() {
    // A shape layer draws in its superlayer's space, so fitting it to the image view is drawing the grid
    // in the image view's bounds; drawGrid reads them at each call.
}

// Rebuilds the outline and the lines at the thirds from the image view's present size. Handlers
// that move or resize call it on each callback; a hidden grid costs nothing, as its path is left
// alone.
void TavikStickerView::drawGrid() {
    if (gridLayer_->isHidden()) return;
    adjustgridLayer();
    // Without a grid colour the black from doInit stays.
    if (gridColor_) gridLayer_->setStrokeColor(*gridColor_);
    const CGRect box = imageView_->bounds();
    const CGFloat w = box.size.width, h = box.size.height;
    CGPath path = CGPathCreateMutable();
    // Each pass adds one horizontal and one vertical line. A 90 x 60 box gets horizontals at y =
    // 20 and 40 and verticals at x = 30 and 60.
    for (CGFloat third : {1.0 / 3, 2.0 / 3}) {
        CGPathMoveToPoint(path, nullptr, box.origin.x, box.origin.y + h * third);
        CGPathAddLineToPoint(path, nullptr, box.origin.x + w, box.origin.y + h * third);
        CGPathMoveToPoint(path, nullptr, box.origin.x + w * third, box.origin.y);
        CGPathAddLineToPoint(path, nullptr, box.origin.x + w * third, box.origin.y + h);
    }
    CGPathAddRect(path, nullptr, box);
    gridLayer_->setPath(std::move(path));
}

void TavikStickerView::layoutSubviews() {
    UIView::layoutSubviews();
    adjustgridLayer();
    // Put off until the first layout, as the outline is measured from the hint view.
    // doShowTouchable makes it too if no layout has run by then.
    if (!tipLayer_) createTipLayer();
}

// ---- Interaction start and end

void TavikStickerView::myTouchesBegan() {
    // Opens an interaction. stickerTouchType_ must be set before this call, because the delegate
    // is handed it below.
    const bool erase = switchToEraseMode_;
    // Type 0 keeps the part hidden, types 1 and 2 show it unless the sticker is being erased, and
    // any other type leaves it as it is. Types 1 and 2 part ways in myTouchesEnded.
    auto hiddenAtStart = [erase](unsigned type, bool current) {
        if (type == 0) return true;
        if (type == 1 || type == 2) return erase;
        return current;
    };
    if (!disableAutoGridHiddenControl_)
        gridLayer_->setHidden(hiddenAtStart(gridType_, gridLayer_->isHidden()));
    if (!disableAutoButtonHiddenControl_) {
        // The cancel button's state stands for all four, which are shown and hidden together.
        const bool hidden = hiddenAtStart(buttonType_, cancelButton_->isHidden());
        for (const auto& button : {cancelButton_, mirrorOrEditButton_, mirrorOrDoneButton_, rotateButton_}) {
            button->setHidden(hidden);
        }
    }
    auto delegate = delegate_.lock();
    if (!delegate) return;
    // A delegate that claims this report is logged, but still receives the call.
    if (delegate->respondsToStickerViewTouchesBegan()) TLOG_ERROR("Don't use this method");
    delegate->stickerViewTouchesBegan(*this, stickerTouchType_);
}

// Closes an interaction opened by myTouchesBegan and reports the same touch type, so the type must
// not change in between.
void TavikStickerView::myTouchesEnded() {
    const bool erase = switchToEraseMode_;
    // Here type 1 is hidden again while type 2 stays visible outside erase mode: type 1 shows the
    // part during an interaction, type 2 from the first interaction on.
    auto hiddenAtEnd = [erase](unsigned type, bool current) {
        if (type == 0 || type == 1) return true;
        if (type == 2) return erase;
        return current;
    };
    if (!disableAutoGridHiddenControl_) gridLayer_->setHidden(hiddenAtEnd(gridType_, gridLayer_->isHidden()));
    if (!disableAutoButtonHiddenControl_) {
        const bool hidden = hiddenAtEnd(buttonType_, cancelButton_->isHidden());
        for (const auto& button : {cancelButton_, mirrorOrEditButton_, mirrorOrDoneButton_, rotateButton_}) {
            button->setHidden(hidden);
        }
    }
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (delegate->respondsToStickerViewTouchesEnded()) TLOG_ERROR("Don't use this method");
    delegate->stickerViewTouchesEnded(*this, stickerTouchType_);
}

bool TavikStickerView::gestureRecognizerShouldBegin(UIGestureRecognizer&) {
    return true;
}

bool TavikStickerView::gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer& recognizer,
                                                                          UIGestureRecognizer& other) {
    return CommonUtility::gestureRecognizer(&recognizer, &other);
}

// ---- Gestures

void TavikStickerView::tapHandler(UITapGestureRecognizer* recognizer) {
    if (!CommonUtility::gestureEnded(recognizer)) return;
    // A tap has no duration, so both halves run back to back. Outside erase mode that leaves type
    // 2 buttons visible afterwards and type 1 buttons hidden.
    stickerTouchType_ = kTouchTap;
    myTouchesBegan();
    myTouchesEnded();
}

void TavikStickerView::panHandler(UIPanGestureRecognizer* recognizer) {
    // The mode is looked up on every callback, so a pan that started as a move can go on as an
    // erase. That is why eraseHandler copes with a pan whose beginning it did not see.
    if (!switchToEraseMode_) {
        moveHandler(recognizer);
    } else if (disableDraw_) {
        TLOG_ERROR("Disable draw in erase mode...");
    } else {
        eraseHandler(recognizer);
    }
}

void TavikStickerView::moveHandler(UIPanGestureRecognizer* recognizer) {
    if (CommonUtility::gestureBegan(recognizer)) {
        stickerTouchType_ = kTouchMove;
        myTouchesBegan();
    }
    // The translation is measured in the superview because center() is in its coordinates; in the
    // sticker's own space a turned sticker would drift away from the finger.
    auto space = superview();
    const CGPoint translation = recognizer->translationInView(space.get());
    setCenter(CGPointMake(center().x + translation.x, center().y + translation.y));
    // Set back to zero so that the next callback delivers just the new part. A finger at 10 and
    // then 25 points adds 10 and 15; without this it would add 10 and 25.
    recognizer->setTranslation(CGPointZero, space.get());
    drawGrid();
    if (CommonUtility::gestureEnded(recognizer)) myTouchesEnded();
}

void TavikStickerView::pinchHandler(UIPinchGestureRecognizer* recognizer) {
    if (CommonUtility::gestureBegan(recognizer)) {
        stickerTouchType_ = kTouchPinch;
        myTouchesBegan();
        // The recognizer's scale counts from the start of the pinch, so it is applied to the
        // bounds kept here and not to the current ones, which would compound it.
        lastBounds_ = bounds();
    }
    // The margins stay whole however far the fingers close: the content never goes below 0 x 0.
    const CGFloat scale = recognizer->scale();
    // The factor applies to the bounds with their margins. Bounds 200 wide at the start and a
    // scale of 1.5 give 300, of which the content gets 300 minus twice the padding. Setting the
    // bounds keeps the centre in place.
    const CGFloat width = std::max(lastBounds_.size.width * scale, 2 * kEdgePadding);
    const CGFloat height = std::max(lastBounds_.size.height * scale, 2 * kEdgePadding);
    setBounds(CGRectMake(0, 0, width, height));
    drawGrid();
    if (CommonUtility::gestureEnded(recognizer)) myTouchesEnded();
}

void TavikStickerView::rotateHandler(UIRotationGestureRecognizer* recognizer) {
    if (CommonUtility::gestureBegan(recognizer)) {
        stickerTouchType_ = kTouchRotate;
        myTouchesBegan();
        lastTransform_ = transform();
    }
    // The rotation is the total since the gesture began, so it goes on top of the transform saved
    // then.
    setTransform(CGAffineTransformRotate(lastTransform_, recognizer->rotation()));
    if (CommonUtility::gestureEnded(recognizer)) myTouchesEnded();
}

void TavikStickerView::onDelete() {
    stickerTouchType_ = kTouchTap;
    myTouchesBegan();
    // Keeps the sticker alive through the reports that follow its removal.
    auto self = std::static_pointer_cast<TavikStickerView>(shared_from_this());
    // A container takes the sticker out itself and drops it from its lists at the next purge.
    // Under any other parent, or none, the sticker removes itself.
    if (auto container = std::dynamic_pointer_cast<StickerContainerView>(superview()))
        container->removeSticker(self);
    else
        removeFromSuperview();
    // Sent after the removal and before the closing touch report, so in both the delegate finds
    // the sticker already out of its superview.
    if (auto delegate = delegate_.lock()) delegate->stickerViewDidDeleted(*this);
    myTouchesEnded();
}

void TavikStickerView::onMirrorOrEdit() {
    stickerTouchType_ = kTouchTap;
    myTouchesBegan();
    auto delegate = delegate_.lock();
    // The cached ability is not enough: the delegate is held weakly and may be gone, in which case
    // the button mirrors.
    if (canEdit_ && delegate) {
        delegate->stickerViewDidBeganEdit(*this);
    } else {
        // Upside down: the name keeps the mirror axis, not the direction of the flip.
        imageView_->setTransform(CGAffineTransformScale(imageView_->transform(), 1, -1));
    }
    myTouchesEnded();
}

void TavikStickerView::onMirrorOrDone() {
    stickerTouchType_ = kTouchTap;
    myTouchesBegan();
    auto delegate = delegate_.lock();
    if (canDone_ && delegate) {
        delegate->stickerViewDidBeganDone(*this);
    } else {
        // Left to right this time. Flipping the image view alone leaves the sticker's buttons and
        // angle as they are, and a second tap restores the picture.
        imageView_->setTransform(CGAffineTransformScale(imageView_->transform(), -1, 1));
    }
    myTouchesEnded();
}

// The space for the rotate handle's points. It must not turn with the sticker, and as those points
// are set against center(), its coordinates have to agree with the superview's.
std::shared_ptr<UIView> TavikStickerView::dragSpace() const {
    if (auto reference = referenceView_.lock()) return reference;
    return superview();
}

// One finger on the corner handle turns and resizes at once: each callback takes the step from the
// previous point, reads the turn from its angle around the centre and the growth from its distance
// to the centre.
void TavikStickerView::onScaleAndRotate(UIPanGestureRecognizer* recognizer) {
    stickerTouchType_ = kTouchScaleAndRotate;
    auto space = dragSpace();
    const CGPoint point = recognizer->locationInView(space.get());
    if (CommonUtility::gestureBegan(recognizer)) {
        myTouchesBegan();
        startPoint_ = point;
        const CGRect content = contentFrame();
        // Each side's share of the diagonal, fixed at the start so that rounding cannot shift the
        // proportions during the drag. Content of 300 x 400 has a diagonal of 500 and rates 0.6
        // and 0.8.
        const float w = float(content.size.width), h = float(content.size.height);
        const float diagonal = std::sqrt(w * w + h * h);
        wRate_ = diagonal > 0 ? CGFloat(w / diagonal) : 0;
        hRate_ = diagonal > 0 ? CGFloat(h / diagonal) : 0;
    } else if (wRate_ == 0 || hRate_ == 0) {
        // Content with a zero side has no usable proportions, and changeBounds divides by these
        // rates when it applies the minimum size.
        TLOG_ERROR("wRate={:f}, hRate={:f}", wRate_, hRate_);
    } else {
        const CGPoint previous = startPoint_;
        // Moved on at every step, so the angle below is the small turn since the last callback and
        // can be added to the current transform.
        startPoint_ = point;
        const CGFloat delta = GeometryMath::rotationFromPoint(previous, point, center());
        setTransform(CGAffineTransformRotate(transform(), delta));
        changeBounds(previous, point);
    }
    drawGrid();
    if (CommonUtility::gestureEnded(recognizer)) myTouchesEnded();
}

// Resizes around the centre by how much farther from it, or nearer to it, the finger has come. The
// angle is not touched here.
void TavikStickerView::changeBounds(CGPoint startPoint, CGPoint finalPoint) {
    const CGPoint pivot = center();
    const CGFloat before = GeometryMath::distanceBetween(pivot, startPoint);
    const CGFloat after = GeometryMath::distanceBetween(pivot, finalPoint);
    // The distance from centre to corner is half the diagonal, so the diagonal changes by twice
    // the finger's step. With rates 0.6 and 0.8, going from 250 to 260 gives 20, hence 12 and 16:
    // 300 x 400 becomes 312 x 416, whose diagonal is 520.
    const CGFloat growth = 2 * (after - before);
    CGFloat dw = 0, dh = 0;
    if (keepAspectRatio_) {
        dw = growth * wRate_;
        dh = growth * hRate_;
    } else {
        const CGFloat moved = GeometryMath::distanceBetween(startPoint, finalPoint);
        if (moved > 0) {
            // With free proportions the direction of the step splits the growth between the sides.
            // From (30, 40) to (60, 80) around a centre at (0, 0), the distance goes from 50 to
            // 100, the growth is 100 and the step 50 long, so the width gains 60 and the height
            // 80. Steps to the left or upwards shrink the side.
            dw = std::fabs(growth) * (finalPoint.x - startPoint.x) / moved;
            dh = std::fabs(growth) * (finalPoint.y - startPoint.y) / moved;
        }
    }
    const CGRect content = contentFrame();
    CGFloat width = content.size.width + dw;
    CGFloat height = content.size.height + dh;
    // The two checks together keep both sides at the minimum or above without losing a kept ratio.
    // Tall content is settled by the first, which raises the height with the width; wide content
    // by the second, which raises the width with the height.
    if (width < kMinimumContentSide) {
        width = kMinimumContentSide;
        if (keepAspectRatio_) height = hRate_ * kMinimumContentSide / wRate_;
    }
    if (height < kMinimumContentSide) {
        if (keepAspectRatio_) width = wRate_ * kMinimumContentSide / hRate_;
        height = kMinimumContentSide;
    }
    // The minimum was checked on the content, so the margins are added back last.
    setBounds(CGRectMake(0, 0, width + 2 * kEdgePadding, height + 2 * kEdgePadding));
}

// ---- Edits by code

bool TavikStickerView::changeWidth(CGFloat delta, bool keepScale) {
    // The buttons go away even if the change is then refused with false. The limits here, the
    // minimum side and the screen, are compared with the whole bounds, margins included.
    hideButton();
    const CGRect box = bounds();
    const CGSize screen = UIScreen::mainScreen().bounds().size;
    const CGFloat width = box.size.width + delta;
    if (width < kMinimumContentSide || width > screen.width) return false;
    CGFloat height = box.size.height;
    if (keepScale) {
        // Same relative change for both sides: 200 x 100 with a delta of 20 becomes 220 x 110.
        // Nothing is set until both sides have passed, so a refusal leaves the size alone.
        height = box.size.height + box.size.height * delta / box.size.width;
        if (height < kMinimumContentSide || height > screen.height) return false;
    }
    setBounds(CGRectMake(box.origin.x, box.origin.y, width, height));
    return true;
}

// Counterpart of changeWidth with the height leading: 200 x 100 with a delta of 10 becomes 220 x
// 110 when the scale is kept. Without it the width is neither changed nor checked.
bool TavikStickerView::changeHeight(CGFloat delta, bool keepScale) {
    hideButton();
    const CGRect box = bounds();
    const CGSize screen = UIScreen::mainScreen().bounds().size;
    const CGFloat height = box.size.height + delta;
    if (height < kMinimumContentSide || height > screen.height) return false;
    CGFloat width = box.size.width;
    if (keepScale) {
        width = box.size.width + box.size.width * delta / box.size.height;
        if (width < kMinimumContentSide || width > screen.width) return false;
    }
    setBounds(CGRectMake(box.origin.x, box.origin.y, width, height));
    return true;
}

// Moves the sticker along the superview's axes whatever its angle. The shift is stored in the
// transform, so center() does not change.
bool TavikStickerView::changeXY(CGFloat dx, CGFloat dy) {
    hideButton();
    const CGFloat angle = stickerAngle(transform());
    // A translation added to a turned transform follows the turned axes: at 90 degrees, dx = 10
    // would move the sticker down instead of right. So the turn is taken out, the shift applied
    // and the turn put back.
    CGAffineTransform t = CGAffineTransformRotate(transform(), -angle);
    t = CGAffineTransformTranslate(t, dx, dy);
    setTransform(CGAffineTransformRotate(t, angle));
    return true;
}

// Places the content with the given size around the given point in the superview's coordinates and
// keeps the angle. For (160, 200) and 100 x 60 the content rect starts at (110, 170), and the
// margins go around it.
bool TavikStickerView::changeToCenter(CGPoint centerPoint, CGSize size) {
    hideButton();
    const CGFloat angle = stickerAngle(transform());
    const CGAffineTransform upright = CGAffineTransformRotate(transform(), -angle);
    // The frame of a turned view is the box around it, so a size set through it would not be the
    // sticker's own. The turn is therefore removed before setFrame and restored after it.
    setTransform(upright);
    setFrame(biggerFrame(CGRectMake(centerPoint.x - size.width / 2, centerPoint.y - size.height / 2,
                                    size.width, size.height)));
    setTransform(CGAffineTransformRotate(upright, angle));
    return true;
}

// Adds to the present angle and does not set it: 90 degrees applied twice turn the sticker by 180.
bool TavikStickerView::changeAngle(CGFloat degrees) {
    hideButton();
    setTransform(CGAffineTransformRotate(transform(), degrees / 180 * std::numbers::pi));
    return true;
}

// Renders the text with a label of the content's size and installs the result like any other
// image. It therefore fails on an unusable image or a different aspect ratio, and on success hue
// and strokes are cleared.
bool TavikStickerView::setText(const std::string& text, const std::string& family, const UIColor& color,
                               int colorType) {
    auto label = UILabel::create(contentFrame());
    label->setBackgroundColor(UIColor::clearColor());
    auto image = UILabelTavik::setText(label, text, family, "", color, colorType);
    return replaceImage(image, false);
}

// ---- Erasing

void TavikStickerView::setSwitchToEraseMode(bool erase) {
    // Changes what a pan does and leaves the strokes and the undo position alone. Button and grid
    // visibility follow at the next touch.
    switchToEraseMode_ = erase;
    imageView_->setUserInteractionEnabled(erase);
    disableDraw_ = !erase;
}

// Strokes below currentPathCount_ are applied, those from there up to pathCount_ are undone and
// can be redone. With 3 strokes and one undo the numbers are 2 and 3, so forward and backward are
// both enabled.
void TavikStickerView::updateForwardButton() {
    auto button = forwardButton_.lock();
    if (!button) return;
    if (pathCount_ <= 0 || currentPathCount_ >= pathCount_) {
        UIButtonTavik::setDisabledNew(button);
    } else {
        UIButtonTavik::setNormalNew(button);
    }
}

// Enabled while at least one stroke is applied.
void TavikStickerView::updateBackwardButton() {
    auto button = backwardButton_.lock();
    if (!button) return;
    if (pathCount_ <= 0 || currentPathCount_ <= 0) {
        UIButtonTavik::setDisabledNew(button);
    } else {
        UIButtonTavik::setNormalNew(button);
    }
}

void TavikStickerView::setForwardButton(const std::shared_ptr<UIButton>& button) {
    // The button is brought to this sticker's state at once, which matters when a container hands
    // the same button from sticker to sticker.
    forwardButton_ = button;
    updateForwardButton();
}

void TavikStickerView::setBackwardButton(const std::shared_ptr<UIButton>& button) {
    backwardButton_ = button;
    updateBackwardButton();
}

// Opens a slot for a new stroke and throws away the undone ones. With 5 strokes of which 2 are
// undone, slots 3 and 4 are cleared, the new stroke goes into slot 3 and both counts become 4.
void TavikStickerView::initForTouch() {
    for (long i = currentPathCount_; i < pathCount_; ++i) {
        if (!pathArray_[i]) TLOG_ERROR("Path[{}] is NULL...", i);
        pathArray_[i].reset();
    }
    pathCount_ = currentPathCount_;
    // A full history adds nothing and leaves currentPathCount_ as it was, which is how
    // eraseHandler recognizes a refused stroke.
    if (currentPathCount_ >= kMaxPathCount) {
        TLOG_ERROR("Not enough path count...");
        return;
    }
    // The width is stored with the stroke, so a replay cuts it as wide as it was drawn even if the
    // brush has changed since.
    widthArray_[currentPathCount_] = brushSize_;
    pathArray_[currentPathCount_] = CGPathCreateMutable();
    ++currentPathCount_;
    pathCount_ = currentPathCount_;
    updateForwardButton();
    updateBackwardButton();
}

// Redraws the current image into a transparent bitmap as large as the image view, lets the
// callback cut into it and keeps the result as the new current image. Strokes are given in the
// image view's coordinates.
void TavikStickerView::cutStrokes(const std::function<void(const CGContextRef&)>& strokes) {
    const CGRect box = imageView_->bounds();
    UIGraphicsBeginImageContextWithOptions(box.size, false, UIScreen::mainScreen().scale());
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (currentImage_) currentImage_->drawInRect(box);
    CGContextSetLineCap(context, kCGLineCapRound);
    CGContextSetStrokeColorWithColor(context, UIColor::whiteColor());
    // Clear mode makes the stroked pixels transparent, so the stroke colour set above has no
    // effect on the result.
    CGContextSetBlendMode(context, kCGBlendModeClear);
    strokes(context);
    // The image has to be fetched before the context is ended, and the begin and end calls must
    // stay paired, since contexts form a stack.
    currentImage_ = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
}

// The filtered picture goes to the image view alone. currentImage_ stays unfiltered, so further
// strokes and hue changes do not pile one filter pass on another.
void TavikStickerView::showCurrentImage() {
    imageView_->setImage(filteredImage(currentImage_));
}

void TavikStickerView::drawPaintingInfo(long from, long to) {
    // Rendering follows the history in every mode, so an undo outside erase mode shows what is left.
    from = std::max(from, 0L);
    to = std::min(to, kMaxPathCount);
    // An empty range skips the bitmap. After a reset the current image is then the original itself
    // and not a copy redrawn at the view's size.
    if (from < to) {
        cutStrokes([&](const CGContextRef& context) {
            for (long i = from; i < to; ++i) {
                // Slots without a path are passed over, since the path is dereferenced below.
                if (!pathArray_[i]) continue;
                CGContextSetLineWidth(context, widthArray_[i]);
                CGContextAddPath(context, *pathArray_[i]);
                CGContextStrokePath(context);
            }
        });
    }
    showCurrentImage();
}

// Redo needs no replay: erasing can be added to the present image, so just the first undone stroke
// is cut.
void TavikStickerView::forward() {
    if (currentPathCount_ >= pathCount_) {
        TLOG_ERROR("Can't forward...");
        return;
    }
    // Before the increment, currentPathCount_ is the index of that undone stroke; the range holds
    // it alone.
    drawPaintingInfo(currentPathCount_, currentPathCount_ + 1);
    ++currentPathCount_;
    updateForwardButton();
    if (auto button = backwardButton_.lock()) UIButtonTavik::setNormalNew(button);
}

// Erased pixels cannot be brought back from the current image, so undo lowers the count and
// rebuilds everything from the original.
void TavikStickerView::backward() {
    if (currentPathCount_ <= 0 || pathCount_ <= 0) {
        TLOG_ERROR("Can't backward...");
        return;
    }
    --currentPathCount_;
    playback();
    // After an undo there is at least one stroke to redo, so this needs no check; the backward
    // button does, as the last stroke may be gone.
    if (auto button = forwardButton_.lock()) UIButtonTavik::setNormalNew(button);
    updateBackwardButton();
}

// Rebuilds the current image from the original and the applied strokes. Buttons are enabled here
// but not disabled; that is left to updateBackwardButton and deleteAllPath.
void TavikStickerView::playback() {
    currentImage_ = originalImage_;
    drawPaintingInfo(0, currentPathCount_);
    if (pathCount_ >= 1) {
        auto forwardButton = forwardButton_.lock();
        if (forwardButton && currentPathCount_ < pathCount_) UIButtonTavik::setNormalNew(forwardButton);
        auto backwardButton = backwardButton_.lock();
        if (backwardButton && currentPathCount_ > 0) UIButtonTavik::setNormalNew(backwardButton);
    }
}

void TavikStickerView::reset() {
    // The history goes first, so that the playback finds no strokes and shows the whole original.
    deleteAllPath();
    playback();
}

void TavikStickerView::deleteAllPath() {
    // Runs up to pathCount_, not currentPathCount_, so that undone strokes are released too.
    for (long i = 0; i < pathCount_; ++i) {
        if (!pathArray_[i]) TLOG_ERROR("Path[{}] is NULL...", i);
        pathArray_[i].reset();
    }
    currentPathCount_ = 0;
    pathCount_ = 0;
    if (auto button = forwardButton_.lock()) UIButtonTavik::setDisabledNew(button);
    if (auto button = backwardButton_.lock()) UIButtonTavik::setDisabledNew(button);
}

void TavikStickerView::eraseHandler(UIPanGestureRecognizer* recognizer) {
    // Taken in the image view's coordinates, so the stroke meets the pixels under the finger on a
    // turned or mirrored sticker as well.
    const CGPoint point = recognizer->locationInView(imageView_.get());
    if (CommonUtility::gestureBegan(recognizer)) {
        stickerTouchType_ = kTouchErase;
        myTouchesBegan();
        const long before = currentPathCount_;
        initForTouch();
        // No new slot means the history is full. The flag lasts for this pan and keeps the later
        // callbacks from extending the previous stroke.
        strokeRefused_ = currentPathCount_ == before;
        lastEraseTouch_ = point;
        drawTip(point);
        circleLayer_->setHidden(false);
    } else if (currentPathCount_ == 0 && !strokeRefused_) {
        // A pan that began before erase mode: with no stroke to extend it starts one here.
        initForTouch();
        lastEraseTouch_ = point;
    }
    // The first callback merely records the starting point; cutting begins with the second, when
    // there is a segment to draw.
    if (!CommonUtility::gestureBegan(recognizer)) {
        drawTip(point);
        // A stroke refused for want of slots erases nothing, so that a replay shows what was erased.
        if (!strokeRefused_ && currentPathCount_ > 0) {
            const CGPoint from = lastEraseTouch_;
            CGPath& path = *pathArray_[currentPathCount_ - 1];
            // The segment is recorded as a piece of its own, the same one that is cut below, so a
            // replay reproduces what the finger did. The round caps set in cutStrokes close the
            // joints.
            CGPathMoveToPoint(path, nullptr, from.x, from.y);
            CGPathAddLineToPoint(path, nullptr, point.x, point.y);
            // Read from the stroke and not from brushSize_, so a brush change in mid-stroke does
            // not make the live cut differ from the replay.
            const CGFloat width = widthArray_[currentPathCount_ - 1];
            cutStrokes([&](const CGContextRef& context) {
                CGContextSetLineWidth(context, width);
                CGContextMoveToPoint(context, from.x, from.y);
                CGContextAddLineToPoint(context, point.x, point.y);
                CGContextStrokePath(context);
            });
            showCurrentImage();
        }
        lastEraseTouch_ = point;
        drawGrid();
    }
    if (CommonUtility::gestureEnded(recognizer)) {
        // The delegate gets the displayed picture, with the hue applied, before the general
        // end-of-touch report.
        if (auto delegate = delegate_.lock())
            delegate->stickerViewDidFinishedOneErase(*this, imageView_->image());
        circleLayer_->setHidden(true);
        strokeRefused_ = false;
        myTouchesEnded();
    }
}

void TavikStickerView::createTip() {
    circleLayer_ = std::make_shared<CAShapeLayer>();
    circleLayer_->setHidden(true);
    // Placed in the image view because eraseHandler passes points in that view's coordinates.
    imageView_->layer().addSublayer(circleLayer_);
}

void TavikStickerView::drawTip(CGPoint point) {
    // Brush size is a line width, so half of it is the radius: size 20 draws a circle of radius
    // 10, as wide as the cut.
    circleLayer_->setPath(GeometryMath::makeCircleAtLocation(point, brushSize_ / 2));
    circleLayer_->setStrokeColor(UIColor::redColor());
    circleLayer_->setFillColor(UIColor::redColor().colorWithAlphaComponent(0.5));
    circleLayer_->setLineWidth(1);
}

// ---- Hue and transparency

void TavikStickerView::setHue(CGFloat degrees) {
    // Whole turns are dropped and the sign stays: 370 becomes 10, -30 stays -30, and 360 becomes
    // 0, which switches the filter off.
    hue_ = std::fmod(degrees, 360.0);
    if (currentImage_) showCurrentImage();
}

// Falls back to the unfiltered image at hue 0, above the size limit or when the filter fails, so
// an image passed in does not turn into null.
std::shared_ptr<UIImage> TavikStickerView::filteredImage(const std::shared_ptr<UIImage>& image) {
    if (!image || hue_ == 0) return image;
    const CGSize size = image->size();
    if (size.width > kMaxHueImageSide || size.height > kMaxHueImageSide) {
        TLOG_ERROR("Image size for hue filter must <= {:.1f}", kMaxHueImageSide);
        return image;
    }
    // Created on first use and kept, so stickers whose hue is not changed do without a filter.
    if (!hueFilter_) hueFilter_ = FilterOperations::hue();
    hueFilter_->setFloat("hue", float(hue_));
    auto filtered = hueFilter_->imageByFilteringImage(image);
    if (!filtered) {
        TLOG_ERROR("[TavikStickerView] The hue filter gave no image");
        return image;
    }
    return filtered;
}

CGFloat TavikStickerView::photoAlpha() const {
    return imageView_->alpha();
}

void TavikStickerView::setPhotoAlpha(CGFloat alpha) {
    // Fades the image view with its sublayers, the grid and the brush circle. The buttons and the
    // hint are its siblings and stay opaque.
    imageView_->setAlpha(alpha);
}

// ---- The touchable hint

void TavikStickerView::createTouchableTipView() {
    auto frame = UIImage::imageNamed("sticker_view_frame");
    if (!frame) TLOG_ERROR("[TavikStickerView] No button image sticker_view_frame");
    // Covers the whole bounds, margins included, and resizes with them.
    touchableTipView_ = UIImageView::create(bounds());
    touchableTipView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                           UIViewAutoresizingFlexibleHeight);
    if (frame) {
        // The 13 point caps keep the corners of the frame image undistorted while the parts
        // between them stretch.
        touchableTipView_->setImage(frame->resizableImageWithCapInsets(UIEdgeInsetsMake(13, 13, 13, 13),
                                                                       UIImageResizingMode::Stretch));
    }
    touchableTipView_->setHidden(true);
    addSubview(touchableTipView_);
}

void TavikStickerView::createTipLayer() {
    const CGRect box = touchableTipView_->bounds();
    tipLayer_ = std::make_shared<CAShapeLayer>();
    tipLayer_->setFillColor(UIColor::clearColor());
    tipLayer_->setStrokeColor(UIColor(249 / 255.0, 198 / 255.0, 49 / 255.0, 1));
    tipLayer_->setLineWidth(2);
    tipLayer_->setLineDashPattern({5, 3});
    // Inset by 2 on each side: a 100 x 80 box gives an outline of 96 x 76 at (2, 2), which leaves
    // room for the 2 point line.
    tipLayer_->setPath(
        CGPathCreateWithRect(CGRectMake(2, 2, box.size.width - 4, box.size.height - 4), nullptr));
    tipLayer_->setHidden(true);
    // Shape layers draw in the sticker's coordinates, where the frame view's bounds start at its origin;
    // the outline lies just under the pulsing frame.
    layer().insertSublayerBelow(tipLayer_, *touchableTipView_);
}

void TavikStickerView::startShowTouchable() {
    touchableTipView_->setHidden(true);
    if (tipLayer_) tipLayer_->setHidden(true);
    // A repeated call replaces the pending start, so the one second delay begins anew and no
    // second start is queued.
    RunLoop::main().cancel(touchableTipStart_);
    touchableTipStart_ =
        RunLoop::main().after(1.0, weakly(std::static_pointer_cast<TavikStickerView>(shared_from_this()),
                                          &TavikStickerView::doStartShowTouchable));
}

void TavikStickerView::doStartShowTouchable() {
    // The one-shot delay has just fired, so its id no longer stands for anything to cancel.
    touchableTipStart_ = 0;
    // An earlier pulse timer is cancelled first; otherwise two would run and the later id would
    // overwrite the one needed to stop the first.
    RunLoop::main().cancel(touchableTipTimer_);
    touchableTipTimer_ =
        RunLoop::main().schedule(0.5, true,
                                 weakly(std::static_pointer_cast<TavikStickerView>(shared_from_this()),
                                        &TavikStickerView::doShowTouchable));
}

void TavikStickerView::doShowTouchable() {
    if (!tipLayer_) createTipLayer();
    const CGRect frame = touchableTipView_->frame();
    const CGFloat w = frame.size.width, h = frame.size.height;
    CALayer& frameLayer = touchableTipView_->layer();
    touchableTipView_->setHidden(false);
    // The last pulse may still be running; removing it lets this one begin at full size.
    frameLayer.removeAllAnimations();
    auto pulse = CABasicAnimation::animationWithKeyPath("bounds");
    pulse->setFromValue(frame);
    // Shrinks the frame by 5 points each way and, through the autoreverse, back again. The layer's
    // own bounds are not changed, so it rests at full size afterwards.
    pulse->setToValue(CGRectMake(0, 0, w - 5, h - 5));
    pulse->setRepeatCount(2);
    pulse->setAutoreverses(true);
    frameLayer.addAnimation(pulse, "showTouchable");

    const CGPath start = CGPathCreateWithRect(CGRectMake(2, 2, w - 4, h - 4), nullptr);
    // Measured again at each pulse, because the sticker may have been resized since the layer was
    // made.
    tipLayer_->setPath(start);
    tipLayer_->setHidden(false);
    tipLayer_->removeAllAnimations();
    auto line = CABasicAnimation::animationWithKeyPath("path");
    line->setFromValue(start);
    // The inset goes from 2 to 5, so in a 100 x 80 sticker the outline shrinks from 96 x 76 to 90
    // x 70 along with the frame. Both paths are plain rectangles, which lets the animation blend
    // one into the other.
    line->setToValue(CGPathCreateWithRect(CGRectMake(5, 5, w - 10, h - 10), nullptr));
    line->setRepeatCount(2);
    line->setAutoreverses(true);
    tipLayer_->addAnimation(line, "showTouchableLine");
}

// Ends the hint at whichever stage it is, delay or pulse, and may be called when none is running.
// The outline layer is checked because it is made late.
void TavikStickerView::stopShowTouchable() {
    touchableTipView_->setHidden(true);
    if (tipLayer_) tipLayer_->setHidden(true);
    RunLoop::main().cancel(touchableTipTimer_);
    RunLoop::main().cancel(touchableTipStart_);
    touchableTipTimer_ = touchableTipStart_ = 0;
    touchableTipView_->layer().removeAllAnimations();
    if (tipLayer_) tipLayer_->removeAllAnimations();
}

void TavikStickerView::removeFromSuperview() {
    // The hint must stop first, or its timer would go on animating a sticker that is no longer on
    // screen.
    stopShowTouchable();
    UIView::removeFromSuperview();
}

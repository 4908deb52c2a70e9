/*
 * Holds a photo with stickers stacked above it, and routes touches, gestures and slider changes to
 * one or the other. stickerArray_ owns the stickers and stickerSet_ mirrors it for lookup, but
 * whether a sticker counts as active depends on its superview, so a detached one may stay listed
 * until a purge. The topmost sticker in the subview order is the current one, which the sliders
 * read and write. hitTest does more than answer: it raises the touched sticker, refreshes the
 * sliders and purges the list. The photo is moved through the container's own transform and
 * centre, and reposition brings it back to savedFrame_.
 */
#include "editing/StickerView/StickerContainerView.h"

#include <algorithm>
#include <cmath>

#include "editing/StickerView/TavikStickerView.h"
#include "foundation/CommonUtility.h"
#include "foundation/GeometryMath.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace {

// Cancelled and failed gestures count as ended too, so the scale and rotation handlers reset their
// running values however the gesture stops.
bool gestureHasEnded(const UIGestureRecognizer& recognizer) {
    const auto state = recognizer.state();
    return state == UIGestureRecognizerState::Ended || state == UIGestureRecognizerState::Cancelled ||
           state == UIGestureRecognizerState::Failed;
}

// How a sticker appears in the traces.
const void* stickerId(const TavikStickerView& sticker) {
    return &sticker;
}

} // namespace

// A container needs a frame, so this overload only logs and hands back null.
std::shared_ptr<StickerContainerView> StickerContainerView::create() {
    TLOG_ERROR("Use initWithFrame instead...");
    return nullptr;
}

// Initialisation is a separate step after make_shared because self() relies on shared_from_this,
// which works only once a shared_ptr owns the object.
std::shared_ptr<StickerContainerView> StickerContainerView::create(CGRect frame) {
    auto container = std::make_shared<StickerContainerView>();
    container->initWithFrame(frame);
    return container;
}

StickerContainerView::~StickerContainerView() = default;

std::shared_ptr<StickerContainerView> StickerContainerView::self() {
    return std::static_pointer_cast<StickerContainerView>(shared_from_this());
}

void StickerContainerView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::clearColor());
    setClipsToBounds(true);
    setAutoresizesSubviews(true);
    imageView_ = UIImageView::create(bounds());
    imageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    imageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    addSubview(imageView_);
    lastScale_ = 1;
    lastRotation_ = 0;
    // Set last, so that adding the photo view above does not trigger the complaint in
    // didAddSubview about views that are not stickers.
    initialized_ = true;
}

// Gestures are attached once, on the first layout. disableGesture_ is read only then, so it has to
// be set before that layout to have an effect here.
void StickerContainerView::layoutSubviews() {
    UIView::layoutSubviews();
    if (hasLayoutSubViews_) return;
    hasLayoutSubViews_ = true;
    if (!disableGesture_) attachGesture();
}

// A view that is not a sticker is logged but stays added. The sliders are refreshed because a new
// subview may have become the topmost sticker.
void StickerContainerView::didAddSubview(UIView* subview) {
    UIView::didAddSubview(subview);
    if (initialized_ && !dynamic_cast<TavikStickerView*>(subview))
        TLOG_ERROR("You add non TavikStickerView to container...");
    initSliderValue();
}

// ---- Attaching

std::shared_ptr<TavikStickerView>
StickerContainerView::makePhotoSticker(const std::shared_ptr<UIImage>& image,
                                       const std::shared_ptr<TavikStickerViewDelegate>& delegate) {
    if (!image) {
        TLOG_ERROR("No sticker image to attach");
        return nullptr;
    }
    auto sticker =
        TavikStickerView::create(CGRectMake(0, 0, image->size().width, image->size().height), image);
    if (!sticker) return nullptr;
    sticker->setStickerViewType(kTypePhoto);
    sticker->setDelegate(delegate);
    return sticker;
}

std::shared_ptr<TavikStickerView>
StickerContainerView::attachStickerImage(const std::shared_ptr<UIImage>& image,
                                         const std::shared_ptr<TavikStickerViewDelegate>& delegate) {
    return attachStickerImage(image, delegate, kDefaultSizeFactor, CGSizeZero, true);
}

std::shared_ptr<TavikStickerView>
StickerContainerView::attachStickerImage(const std::shared_ptr<UIImage>& image,
                                         const std::shared_ptr<TavikStickerViewDelegate>& delegate,
                                         double sizeFactor, CGSize padding, bool keepAspectRatio) {
    auto sticker = makePhotoSticker(image, delegate);
    if (sticker) attachSticker(sticker, sizeFactor, padding, keepAspectRatio, CGRectZero);
    return sticker;
}

// The sticker is created at the requested size. Passing a size factor of 0 makes
// randomStickerFrame keep that size and choose only the position.
std::shared_ptr<TavikStickerView>
StickerContainerView::attachStickerImage(const std::shared_ptr<UIImage>& image,
                                         const std::shared_ptr<TavikStickerViewDelegate>& delegate,
                                         CGSize size, CGSize padding) {
    auto sticker = TavikStickerView::create(CGRectMake(0, 0, size.width, size.height), nullptr, image, false);
    if (!sticker) return nullptr;
    sticker->setStickerViewType(kTypePhoto);
    sticker->setDelegate(delegate);
    attachSticker(sticker, 0, padding, false, CGRectZero);
    return sticker;
}

std::shared_ptr<TavikStickerView>
StickerContainerView::attachStickerImage(const std::shared_ptr<UIImage>& image,
                                         const std::shared_ptr<TavikStickerViewDelegate>& delegate,
                                         CGRect realFrame) {
    auto sticker = makePhotoSticker(image, delegate);
    if (sticker) attachSticker(sticker, 1.0, CGSizeZero, true, realFrame);
    return sticker;
}

void StickerContainerView::attachSticker(const std::shared_ptr<TavikStickerView>& sticker) {
    attachSticker(sticker, 0, CGSizeZero, true, CGRectZero);
}

void StickerContainerView::attachSticker(const std::shared_ptr<TavikStickerView>& sticker, double sizeFactor,
                                         CGSize padding, bool keepAspectRatio) {
    attachSticker(sticker, sizeFactor, padding, keepAspectRatio, CGRectZero);
}

// Picks the content size first, then a random position inside the container. A factor of 0 or
// less, or a sticker that is not a photo, keeps the size of the sticker's present frame.
CGRect StickerContainerView::randomStickerFrame(const TavikStickerView& sticker, double sizeFactor,
                                                CGSize padding, bool keepAspectRatio) const {
    CGSize content = sticker.frame().size;
    if (sizeFactor > 0 && sticker.stickerViewType() == kTypePhoto) {
        const CGSize imageSize = sticker.originalImage()->size();
        const CGFloat screenScale = UIScreen::mainScreen().scale();
        const CGSize screen = UIScreen::mainScreen().bounds().size;
        // Up to 1 the factor is a share of the screen: 0.5 on a 400 by 800 screen gives a 200 by
        // 400 box. Above 1 its value no longer matters and the box is the image size divided by
        // the screen scale, so 1200 by 900 at scale 3 gives 400 by 300.
        const CGSize bounding =
            sizeFactor <= 1 ? CGSizeMake(screen.width * sizeFactor, screen.height * sizeFactor)
                            : CGSizeMake(imageSize.width / screenScale, imageSize.height / screenScale);
        // Without the aspect ratio kept, the proportions come from the sticker's image view
        // instead of the image.
        const CGSize source = keepAspectRatio ? imageSize : sticker.imageView()->frame().size;
        content = GeometryMath::makeRectWithAspectRatioInsideRect(
                      source, CGRectMake(0, 0, bounding.width, bounding.height))
                      .size;
    }
    const CGSize area = bounds().size;
    // Drawn one per statement: the order of draws is part of a seeded run.
    const auto xRange =
        std::uint32_t(std::floor(std::max(area.width - content.width - std::fabs(padding.width), 0.0)));
    const CGFloat x = arc4random_uniform(xRange);
    const auto yRange =
        std::uint32_t(std::floor(std::max(area.height - content.height - std::fabs(padding.height), 0.0)));
    const CGFloat y = arc4random_uniform(yRange);
    // The sign of the padding chooses the side kept free. With a width of 400, content of 200 and
    // padding 20, x is drawn from 0 to 179 and shifted to 20 to 199, leaving the left free. With
    // −20 the range is the same but unshifted, so the content ends at 379 at most and the right
    // stays free.
    const CGRect placed = CGRectMake(x + std::max(padding.width, 0.0), y + std::max(padding.height, 0.0),
                                     content.width, content.height);
    return TavikStickerView::biggerFrame(placed);
}

// The other attach overloads end here. A realFrame other than CGRectZero fixes the place;
// otherwise the frame is random. The sticker must have its frame before it is added, and the
// delegate is told last, when the container is complete.
void StickerContainerView::attachSticker(const std::shared_ptr<TavikStickerView>& sticker, double sizeFactor,
                                         CGSize padding, bool keepAspectRatio, CGRect realFrame) {
    if (!sticker) return;
    sticker->setContainer(self());
    // A sticker taken out by removeSticker stays listed until a purge; without this one its own
    // re-attach would be refused until the next touch.
    internalRemoveActiveStickers(kTypeAny, kPurgeTag, true);
    // After the purge a sticker still in the set is attached to this container, so a second attach
    // is refused and its frame stays untouched.
    if (stickerSet_.contains(sticker.get())) {
        TLOG_ERROR("Sticker[{}] has already attached...", stickerId(*sticker));
        return;
    }
    if (sticker->superview()) {
        TLOG_ERROR("Sticker[{}] has super view...", stickerId(*sticker));
        sticker->removeFromSuperview();
    }
    if (!CGRectEqualToRect(realFrame, CGRectZero)) {
        // realFrame describes the content, and the negative inset adds the sticker's edge padding
        // on each side: 100 by 100 with a padding of 10 becomes 120 by 120.
        sticker->setFrame(CGRectInset(realFrame, -sticker->edgePadding(), -sticker->edgePadding()));
        TLOG_INFO("Custom sticker frame: {}", NSStringFromCGRect(sticker->frame()));
    } else {
        sticker->setFrame(randomStickerFrame(*sticker, sizeFactor, padding, keepAspectRatio));
        TLOG_INFO("Random sticker frame: {}", NSStringFromCGRect(sticker->frame()));
    }
    // Counted before the sticker is added, so the delegate hears only the change from no active
    // sticker to one, not later additions.
    const long before = activeStickersNum();
    stickerSet_.insert(sticker.get());
    stickerArray_.push_back(sticker);
    addSubview(sticker);
    if (before == 0) {
        if (auto delegate = delegate_.lock()) delegate->stickerContainerDidChangeToHasSticker(*this);
    }
    TLOG_INFO("Add sticker[{}]...", stickerId(*sticker));
}

// ---- Removing

void StickerContainerView::internalRemoveActiveStickers(long type, long tag, bool includeUnactive) {
    // Matching stickers are collected first and erased from the array afterwards, since erasing
    // inside the loop would invalidate it. The collected pointers also keep the stickers alive
    // until the end. The delegate is not told here; that is left to callers.
    std::vector<std::shared_ptr<TavikStickerView>> removed;
    for (const auto& sticker : stickerArray_) {
        const bool detached = sticker->superview().get() != this;
        // Detached stickers go whatever their type and tag when includeUnactive is set. Asking for
        // photo stickers with tag −1 therefore removes the photo stickers and also detached
        // stickers of other types.
        if (includeUnactive && detached) {
            TLOG_INFO("Remove detatched sticker[{}]...", stickerId(*sticker));
        } else if ((type == kTypeAny || sticker->stickerViewType() == type) &&
                   (tag == -1 || sticker->tag() == tag)) {
            TLOG_INFO("Remove type[{}] tag[{}] sticker[{}]...", type, tag, stickerId(*sticker));
        } else {
            continue;
        }
        // A detached sticker may by now sit in another view, and must not be pulled out of it.
        if (!detached) sticker->removeFromSuperview();
        stickerSet_.erase(sticker.get());
        removed.push_back(sticker);
    }
    std::erase_if(stickerArray_, [&](const auto& sticker) {
        return std::find(removed.begin(), removed.end(), sticker) != removed.end();
    });
}

// The counts before and after limit the notice to the moment the last active sticker goes.
// Clearing a container without active stickers stays silent.
void StickerContainerView::removeActiveStickers(long type, long tag) {
    const long before = activeStickersNum();
    internalRemoveActiveStickers(type, tag, true);
    if (before > 0 && activeStickersNum() == 0) {
        if (auto delegate = delegate_.lock()) delegate->stickerContainerDidChangeToNoSticker(*this);
    }
}

void StickerContainerView::removeAllActiveStickers() {
    removeActiveStickers(kTypeAny, -1);
}

// Only the view is detached here; the array and set entries stay for a later purge. The count is
// right at once because it looks at superviews.
void StickerContainerView::removeSticker(const std::shared_ptr<TavikStickerView>& sticker) {
    if (!sticker || sticker->superview().get() != this) return;
    const long before = activeStickersNum();
    sticker->removeFromSuperview();
    if (before > 0 && activeStickersNum() == 0) {
        if (auto delegate = delegate_.lock()) delegate->stickerContainerDidChangeToNoSticker(*this);
    }
    // The next sticker down is now the current one, so the sliders take its values, or 0 if none
    // is left.
    initSliderValue();
}

// The local pointer keeps the old sticker alive after the attach purges it from the list, so its
// grid, centre and transform can still be read. If it was the only active sticker, the delegate
// hears the change to none and then the change to one.
std::shared_ptr<TavikStickerView>
StickerContainerView::replaceTopmostStickerWithImage(const std::shared_ptr<UIImage>& image) {
    auto old = getCurrentActivePhotoSticker();
    if (!old) return nullptr;
    removeSticker(old);
    auto sticker = attachStickerImage(image, old->delegate());
    if (!sticker) return nullptr;
    sticker->setGridType(old->gridType());
    sticker->setGridColor(old->gridColor());
    // Overrides the random position chosen by the attach.
    sticker->setCenter(old->center());
    // Scale and mirroring are dropped: the new image comes at its own size.
    sticker->setTransform(
        CGAffineTransformMakeRotation(GeometryMath::rotationFromTransform(old->transform())));
    return sticker;
}

// ---- Queries

std::vector<std::shared_ptr<TavikStickerView>> StickerContainerView::getAllActiveStickers() const {
    std::vector<std::shared_ptr<TavikStickerView>> active;
    for (const auto& sticker : stickerArray_)
        if (sticker->superview().get() == this) active.push_back(sticker);
    return active;
}

// Counts by superview, not by list length, because the list may still hold detached stickers.
long StickerContainerView::activeStickersNum() const {
    return long(std::count_if(stickerArray_.begin(), stickerArray_.end(),
                              [this](const auto& sticker) { return sticker->superview().get() == this; }));
}

// Subviews run from back to front, so the reverse walk finds the topmost match. Hidden stickers
// are not passed over.
std::shared_ptr<TavikStickerView> StickerContainerView::getCurrentActiveSticker(long type) const {
    for (auto it = subviews().rbegin(); it != subviews().rend(); ++it) {
        auto sticker = std::dynamic_pointer_cast<TavikStickerView>(*it);
        if (sticker && (type == kTypeAny || sticker->stickerViewType() == type)) return sticker;
    }
    return nullptr;
}

bool StickerContainerView::containActiveSticker(const std::shared_ptr<TavikStickerView>& sticker) const {
    return sticker && stickerSet_.contains(sticker.get()) && sticker->superview().get() == this;
}

// ---- Commands over all stickers

void StickerContainerView::switchToEraseMode(bool erase) {
    for (const auto& sticker : getAllActiveStickers())
        sticker->setSwitchToEraseMode(erase);
    inEraseMode_ = erase;
}

// The type is compared directly here, so kTypeAny is not a wildcard as it is in
// getCurrentActiveSticker and the removal methods.
void StickerContainerView::hideSticker(long type, bool hide) {
    for (const auto& sticker : getAllActiveStickers())
        if (sticker->stickerViewType() == type) sticker->setHidden(hide);
}

void StickerContainerView::hideButtonForAllStickers() {
    for (const auto& sticker : stickerArray_)
        sticker->hideButton();
}

// Restacks the stickers by ascending sortKey, so the highest key ends on top. The stable sort
// keeps the present order among equal keys, and the photo view stays beneath because only stickers
// are taken out and added again.
void StickerContainerView::sortStickers() {
    std::vector<std::shared_ptr<TavikStickerView>> sorted;
    for (const auto& view : subviews())
        if (auto sticker = std::dynamic_pointer_cast<TavikStickerView>(view)) sorted.push_back(sticker);
    for (const auto& sticker : sorted)
        sticker->removeFromSuperview();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->sortKey() < b->sortKey(); });
    for (const auto& sticker : sorted)
        addSubview(sticker);
    // The list is rebuilt from the subviews while stickerSet_ is left alone. hitTest purges
    // detached stickers first, which keeps the two in step.
    stickerArray_ = sorted;
}

// The button is also remembered, so hitTest can hand it to a sticker attached later, once that
// sticker is touched.
void StickerContainerView::setForwardButton(const std::shared_ptr<UIButton>& button) {
    forwardButton_ = button;
    for (const auto& sticker : getAllActiveStickers())
        sticker->setForwardButton(button);
    if (auto current = getCurrentActiveSticker()) current->setForwardButton(button);
}

void StickerContainerView::setBackwardButton(const std::shared_ptr<UIButton>& button) {
    backwardButton_ = button;
    for (const auto& sticker : getAllActiveStickers())
        sticker->setBackwardButton(button);
    if (auto current = getCurrentActiveSticker()) current->setBackwardButton(button);
}

// ---- Touch routing

std::shared_ptr<UIView> StickerContainerView::hitTest(CGPoint point, const UIEvent* event) {
    if (isHidden() || alpha() <= 0.01 || !isUserInteractionEnabled()) {
        TLOG_INFO("hidden={:d}, alpha={:f}, userInteractionEnabled={:d}", isHidden(), alpha(),
                  isUserInteractionEnabled());
        return nullptr;
    }
    if (!CGRectContainsPoint(bounds(), point) || !pointInside(point, event)) {
        TLOG_INFO("Out of stikcer container...");
        return nullptr;
    }
    std::shared_ptr<UIView> stickerAnswer;
    // With the stickers locked, as during a brush slider drag, buttons, stacking and sliders are
    // left as they are.
    if (!lockSticker_) {
        for (const auto& sticker : stickerArray_)
            sticker->hideButton();
        // A copy, so that raising a sticker to the front cannot disturb the walk.
        const auto walk = subviews();
        for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
            auto sticker = std::dynamic_pointer_cast<TavikStickerView>(*it);
            // A sticker faded to a photo alpha of 0 lets the touch through to those beneath it.
            if (!sticker || sticker->isHidden() || !sticker->isUserInteractionEnabled() ||
                sticker->photoAlpha() == 0)
                continue;
            // Tested in the sticker's own coordinates, so a rotated or scaled sticker is hit by
            // its real shape and not by its enclosing frame.
            const CGPoint local = convertPointToView(point, sticker.get());
            if (!CGRectContainsPoint(sticker->bounds(), local)) continue;
            sticker->showButton();
            // With sortWhenTouch_ the sort keys rule the stacking, so a touch must not raise the
            // sticker.
            if (!sortWhenTouch_) bringSubviewToFront(sticker);
            initSliderValue();
            sticker->setForwardButton(forwardButton_.lock());
            sticker->setBackwardButton(backwardButton_.lock());
            stickerAnswer = sticker->hitTest(local, event);
            // Only the topmost sticker under the point is asked. If its own hitTest gives null,
            // those below are not tried and the touch counts as one on an empty area.
            break;
        }
    }
    if (!stickerAnswer) {
        if (auto delegate = delegate_.lock()) delegate->stickerContainerDidTappedEmptyArea(*this);
    }
    internalRemoveActiveStickers(kTypeAny, kPurgeTag, true);
    auto standard = UIView::hitTest(point, event);
    if (sortWhenTouch_) sortStickers();
    // With stickers unlocked, a locked photo leaves only the sticker's answer, so a touch beside
    // the stickers yields null; an unlocked photo falls back to the standard result.
    if (!lockSticker_) return lockPhoto_ ? stickerAnswer : (stickerAnswer ? stickerAnswer : standard);
    // With stickers locked and the photo free, only the container itself may answer, which keeps
    // touches over a sticker from reaching it.
    if (!lockPhoto_) return standard.get() == this ? standard : nullptr;
    return nullptr;
}

// ---- The photo

std::shared_ptr<UIImage> StickerContainerView::image() const {
    // The base initialiser sets the frame before the photo view exists.
    return imageView_ ? imageView_->image() : nullptr;
}

// Clearing the photo leaves the frame as it is; a new photo is fitted into savedFrame_ again.
void StickerContainerView::setImage(const std::shared_ptr<UIImage>& image) {
    imageView_->setImage(image);
    if (image) reposition();
}

UIViewContentMode StickerContainerView::imageMode() const {
    return imageView_->contentMode();
}

void StickerContainerView::setImageMode(UIViewContentMode mode) {
    imageView_->setContentMode(mode);
}

// A frame set from outside is stored as the area available to the photo, and reposition then
// derives the actual frame from it.
void StickerContainerView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    if (!dontSaveFrame_) savedFrame_ = frame;
    if (!dontReposition_) reposition();
}

void StickerContainerView::reposition() {
    // The transform is reset before the frame is set, because a view's frame is not meaningful
    // under a transform other than identity.
    setTransform(CGAffineTransformIdentity);
    CGRect target = savedFrame_;
    if (auto photo = image())
        target = GeometryMath::makeRectWithAspectRatioInsideRect(photo->size(), savedFrame_);
    // The flags cover the nested setFrame: without them the fitted frame would replace
    // savedFrame_, and setFrame and reposition would call each other without end.
    dontSaveFrame_ = dontReposition_ = true;
    setFrame(target);
    dontSaveFrame_ = dontReposition_ = false;
}

// The recognizer exists only while rotation is enabled, so repeating the same value neither adds a
// second one nor removes anything twice. It does not depend on disableGesture_.
void StickerContainerView::setEnableRotate(bool enable) {
    enableRotate_ = enable;
    if (enable && !rotate_) {
        rotate_ = std::make_shared<UIRotationGestureRecognizer>();
        rotate_->addTarget(self(), &StickerContainerView::rotateHandler);
        rotate_->setDelegate(self());
        addGestureRecognizer(rotate_);
    } else if (!enable && rotate_) {
        removeGestureRecognizer(rotate_);
        rotate_.reset();
    }
}

// ---- Photo gestures

void StickerContainerView::attachGesture() {
    doubleTap_ = std::make_shared<UITapGestureRecognizer>();
    doubleTap_->setNumberOfTapsRequired(2);
    doubleTap_->addTarget(self(), &StickerContainerView::doubleTapHandler);
    addGestureRecognizer(doubleTap_);
    pan_ = std::make_shared<UIPanGestureRecognizer>();
    pan_->setMinimumNumberOfTouches(1);
    // One finger only, so that two-finger movements are left to the pinch and rotation
    // recognizers.
    pan_->setMaximumNumberOfTouches(1);
    pan_->addTarget(self(), &StickerContainerView::moveHandler);
    pan_->setDelegate(self());
    addGestureRecognizer(pan_);
    pinch_ = std::make_shared<UIPinchGestureRecognizer>();
    pinch_->addTarget(self(), &StickerContainerView::scaleHandler);
    pinch_->setDelegate(self());
    addGestureRecognizer(pinch_);
}

bool StickerContainerView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    (void)recognizer;
    return !lockPhoto_;
}

bool StickerContainerView::gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer& recognizer,
                                                                              UIGestureRecognizer& other) {
    return CommonUtility::gestureRecognizer(&recognizer, &other);
}

void StickerContainerView::doubleTapHandler(UITapGestureRecognizer* recognizer) {
    (void)recognizer;
    if (!doubleTapToRepositionEnabled_) return;
    UIView::animateWithDuration(doubleTapToRepositionInterval_,
                                weakly(self(), &StickerContainerView::reposition));
}

// The translation is read in the parent's coordinates because the centre is expressed there, so
// the photo follows the finger even when rotated.
void StickerContainerView::moveHandler(UIPanGestureRecognizer* recognizer) {
    if (gestureHasEnded(*recognizer)) return;
    auto view = recognizer->view();
    if (!view) return;
    auto parent = view->superview();
    const CGPoint translation = recognizer->translationInView(parent.get());
    view->setCenter(CGPointMake(view->center().x + translation.x, view->center().y + translation.y));
    // The recognizer reports the total movement, so it is zeroed after each step. Otherwise
    // reports of 10 and then 15 would move the view by 25.
    recognizer->setTranslation(CGPointZero, parent.get());
}

void StickerContainerView::scaleHandler(UIPinchGestureRecognizer* recognizer) {
    if (gestureHasEnded(*recognizer)) {
        lastScale_ = 1;
        return;
    }
    // The recognizer's scale runs from the start of the pinch, so only the difference since the
    // last call is applied: 1.2 followed by 1.5 gives a step of 1.3. The reset to 1 above lets the
    // next pinch start without a jump.
    const double step = 1 + (recognizer->scale() - lastScale_);
    setTransform(CGAffineTransformScale(transform(), step, step));
    lastScale_ = recognizer->scale();
}

void StickerContainerView::rotateHandler(UIRotationGestureRecognizer* recognizer) {
    if (gestureHasEnded(*recognizer)) {
        lastRotation_ = 0;
        return;
    }
    // Only the angle gained since the last call is applied: a report of 0.5 after 0.3 turns the
    // photo by 0.2.
    setTransform(CGAffineTransformRotate(transform(), recognizer->rotation() - lastRotation_));
    lastRotation_ = recognizer->rotation();
}

// ---- Sliders

void StickerContainerView::setSlider(const std::shared_ptr<UISlider>& slider, SliderAction valueChanged,
                                     SliderAction touchBegan, SliderAction touchEnded) {
    if (!slider) return;
    if (valueChanged) slider->addTarget(self(), valueChanged, UIControlEventValueChanged);
    if (touchBegan) slider->addTarget(self(), touchBegan, UIControlEventTouchDown);
    if (touchEnded)
        slider->addTarget(self(), touchEnded, UIControlEventTouchUpInside | UIControlEventTouchUpOutside);
}

// The slider holds transparency, the reverse of photoAlpha. Its limit of 0.9 keeps the alpha it
// sets at about 0.1 or more, so a sticker faded with it can still be found by hitTest.
void StickerContainerView::setAlphaSlider(const std::shared_ptr<UISlider>& slider) {
    alphaSlider_ = slider;
    if (slider) {
        slider->setMinimumValue(0);
        slider->setMaximumValue(0.9f);
    }
    setSlider(slider, &StickerContainerView::alphaSliderValueChanged, nullptr, nullptr);
    initSliderValue();
}

void StickerContainerView::setBrushSlider(const std::shared_ptr<UISlider>& slider) {
    brushSlider_ = slider;
    if (slider) {
        slider->setMinimumValue(10);
        slider->setMaximumValue(40);
    }
    setSlider(slider, &StickerContainerView::brushSliderValueChanged,
              &StickerContainerView::brushSliderTouchBegan, &StickerContainerView::brushSliderTouchEnded);
    // Runs after the limits are set, so that the sticker's value is applied to the new range.
    initSliderValue();
}

void StickerContainerView::setColorSlider(const std::shared_ptr<UISlider>& slider) {
    colorSlider_ = slider;
    if (slider) {
        slider->setMinimumValue(0);
        slider->setMaximumValue(360);
    }
    setSlider(slider, &StickerContainerView::colorSliderValueChanged, nullptr, nullptr);
    initSliderValue();
}

// Copies the current sticker's values into whichever sliders still exist. Alpha is inverted: a
// photoAlpha of 0.7 puts the slider at 0.3.
void StickerContainerView::initSliderValue() {
    auto sticker = getCurrentActiveSticker();
    if (auto slider = alphaSlider_.lock()) slider->setValue(float(sticker ? 1 - sticker->photoAlpha() : 0));
    if (auto slider = brushSlider_.lock()) slider->setValue(float(sticker ? sticker->brushSize() : 0));
    if (auto slider = colorSlider_.lock()) slider->setValue(float(sticker ? sticker->hue() : 0));
}

void StickerContainerView::alphaSliderValueChanged(UISlider* slider) {
    if (auto sticker = getCurrentActiveSticker()) sticker->setPhotoAlpha(1 - slider->value());
}

void StickerContainerView::brushSliderValueChanged(UISlider* slider) {
    if (auto sticker = getCurrentActiveSticker()) sticker->setBrushSize(slider->value());
    // Drawn after the size is stored, because the tip takes its radius from the sticker and not
    // from the slider.
    drawTip();
}

void StickerContainerView::colorSliderValueChanged(UISlider* slider) {
    if (auto sticker = getCurrentActiveSticker()) sticker->setHue(slider->value());
}

// Locking the stickers keeps hitTest from raising another one during the drag, so the size goes on
// applying to the same sticker. brushSliderTouchEnded lifts the lock and removes the tip.
void StickerContainerView::brushSliderTouchBegan(UISlider* slider) {
    (void)slider;
    lockSticker_ = true;
    createTip();
    drawTip();
}

void StickerContainerView::brushSliderTouchEnded(UISlider* slider) {
    (void)slider;
    lockSticker_ = false;
    destroyTip();
}

void StickerContainerView::createTip() {
    // Drops an earlier tip first, so that no more than one circle layer is in place.
    destroyTip();
    circleLayer_ = std::make_shared<CAShapeLayer>();
    layer().addSublayer(circleLayer_);
}

void StickerContainerView::destroyTip() {
    if (!circleLayer_) return;
    layer().removeSublayer(circleLayer_.get());
    circleLayer_.reset();
}

// Does nothing unless a tip was created, so value changes outside a drag draw no circle.
void StickerContainerView::drawTip() {
    if (!circleLayer_) return;
    auto sticker = getCurrentActiveSticker();
    // The brush size is a diameter: a size of 30 draws a circle of radius 15 in the middle of the
    // container. Without a sticker the radius is 0.
    const CGFloat radius = sticker ? sticker->brushSize() / 2 : 0;
    circleLayer_->setPath(GeometryMath::makeCircleAtLocation(
        CGPointMake(CGRectGetMidX(bounds()), CGRectGetMidY(bounds())), radius));
    circleLayer_->setStrokeColor(UIColor::redColor());
    circleLayer_->setFillColor(UIColor::redColor().colorWithAlphaComponent(0.5));
    circleLayer_->setLineWidth(1);
}

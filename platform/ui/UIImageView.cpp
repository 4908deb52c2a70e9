/*
 * Chooses one image from the animation, the highlight or the plain image and draws it where the
 * content mode puts it. Changes are announced with contentChanged, and drawRect asks
 * displayedImage afresh, so the choice itself is never stored. The animation is a repeating timer
 * on the main run loop, and its id doubles as the animating flag, so it must be zero whenever no
 * timer is scheduled.
 */
#include "platform/ui/UIImageView.h"

#include "platform/graphics/UIImage.h"

UIImageView::UIImageView() {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

UIImageView::~UIImageView() {
    if (timer_) RunLoop::main().cancel(timer_);
}

std::shared_ptr<UIImageView> UIImageView::create(CGRect frame) {
    auto view = std::make_shared<UIImageView>();
    view->initWithFrame(frame);
    return view;
}

std::shared_ptr<UIImageView> UIImageView::createWithImage(const std::shared_ptr<UIImage>& image) {
    auto view = create(image ? CGRect{CGPointZero, image->size()} : CGRectZero);
    view->setImage(image);
    return view;
}

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
    if (image == image_) return;
    image_ = std::move(image);
    contentChanged();
}

void UIImageView::setHighlightedImage(std::shared_ptr<UIImage> image) {
    highlightedImage_ = std::move(image);
    contentChanged();
}

void UIImageView::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    contentChanged();
}

std::shared_ptr<UIImage> UIImageView::displayedImage() const {
    // The animation wins over the highlight; a highlighted view without a highlighted image falls
    // through to the plain one.
    if (isAnimating() && !animationImages_.empty()) return animationImages_[frame_ % animationImages_.size()];
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

void UIImageView::setAnimationImages(std::vector<std::shared_ptr<UIImage>> images) {
    // The running timer's interval was worked out from the old number of images, so it ends here;
    // the caller starts the new set.
    stopAnimating();
    animationImages_ = std::move(images);
}

void UIImageView::startAnimating() {
    if (isAnimating() || animationImages_.empty()) return;
    frame_ = 0;
    cycles_ = 0;
    // 15 images without a duration make a cycle of 15 / 30 = 0.5 seconds, thus a tick each 1/30
    // second.
    const double cycle = animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0;
    // Weak, so that the repeating timer does not keep the view alive.
    std::weak_ptr<UIView> weak = weak_from_this();
    timer_ = RunLoop::main().schedule(cycle / double(animationImages_.size()), true, [weak] {
        if (auto view = std::static_pointer_cast<UIImageView>(weak.lock())) view->advanceFrame();
    });
    contentChanged();
}

void UIImageView::stopAnimating() {
    if (!timer_) return;
    RunLoop::main().cancel(timer_);
    timer_ = 0;
    contentChanged();
}

void UIImageView::advanceFrame() {
    if (++frame_ >= animationImages_.size()) {
        frame_ = 0;
        // With 3 images and a repeat count of 2, the third tick ends the first cycle and the sixth
        // stops. The return skips contentChanged, which stopAnimating has already called.
        if (animationRepeatCount_ > 0 && ++cycles_ >= animationRepeatCount_) {
            stopAnimating();
            return;
        }
    }
    contentChanged();
}

CGSize UIImageView::sizeThatFits(CGSize) const {
    auto image = displayedImage();
    return image ? image->size() : CGSizeZero;
}

void UIImageView::drawRect(CGRect rect) {
    auto image = displayedImage();
    if (!image) return UIView::drawRect(rect);
    image->drawInRect(UIViewContentModeRect(contentMode(), image->size(), bounds()));
}

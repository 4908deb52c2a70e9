/*
 * Swaps pictures between two stacked image views. Both forms of showImage record the picture
 * first; the animated one then takes the spare from imageViewForNewImage and exchanges the two
 * roles, while the plain one reuses the showing view. Views are made through the virtual
 * createImageView, so a subclass's choice applies to both.
 */
#include "drawing/Compositor/PSImagePreviewView.h"

#include "platform/ui/UIImageView.h"

namespace {

// The cross-fade of an animated change.
constexpr double kPSPreviewFadeDuration = 0.3;

} // namespace

std::shared_ptr<PSImagePreviewView> PSImagePreviewView::create(CGRect frame) {
    auto view = std::make_shared<PSImagePreviewView>();
    view->initWithFrame(frame);
    return view;
}

void PSImagePreviewView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    doInit();
}

bool PSImagePreviewView::showImage(const std::shared_ptr<UIImage>& image) {
    return showImage(image, false);
}

bool PSImagePreviewView::showImage(const std::shared_ptr<UIImage>& image, bool animated) {
    showingImage_ = image;
    if (animated) {
        auto incoming = imageViewForNewImage();
        incoming->setImage(image);
        // Set outside the animation block, so the fade starts from nothing even for a newly made
        // view.
        incoming->setAlpha(0);
        // Null on a first animated change: the new view then fades in alone, and the spare stays
        // empty until the next animated change makes one. The block holds its own references to
        // both views.
        auto outgoing = showingImageView_;
        UIView::animateWithDuration(kPSPreviewFadeDuration, 0, UIViewAnimationOptionCurveEaseIn,
                                    [outgoing, incoming] {
                                        if (outgoing) outgoing->setAlpha(0);
                                        incoming->setAlpha(1);
                                    });
        // The roles change now; only the alphas take their time.
        backupImageView_ = outgoing;
        showingImageView_ = incoming;
        return true;
    }
    if (!showingImageView_) {
        showingImageView_ = createImageView();
        addSubview(showingImageView_);
    }
    showingImageView_->setAlpha(1);
    showingImageView_->setHidden(false);
    // After an animated change the spare is the view fading out, so hiding it takes it off the
    // screen at once if the fade is still running.
    if (backupImageView_) backupImageView_->setHidden(true);
    showingImageView_->setImage(image);
    return true;
}

std::shared_ptr<UIImageView> PSImagePreviewView::imageViewForNewImage() {
    if (!backupImageView_) {
        backupImageView_ = createImageView();
        addSubview(backupImageView_);
    }
    backupImageView_->setHidden(false);
    return backupImageView_;
}

std::shared_ptr<UIImageView> PSImagePreviewView::createImageView() const {
    auto view = UIImageView::create(bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    return view;
}

void PSImagePreviewView::reset() {
    if (showingImageView_) showingImageView_->setImage(nullptr);
    if (backupImageView_) backupImageView_->setImage(nullptr);
    showingImage_ = nullptr;
}

#pragma once
// Shows one picture at a time and changes to the next with a short cross-fade. It keeps two image views
// filling its bounds, the one showing and a spare, both made on first need: an animated change puts the new
// picture into the spare, swaps their roles at once and fades the old view out and the new one in over 0.3 s
// (ease-in); a plain change shows the picture at once in the current view and hides the spare.
//
//   auto preview = PSImagePreviewView::create(CGRectMake(0, 0, 300, 300));
//   preview->showImage(photo);
//   preview->showImage(filtered, true); // cross-fades

#include <memory>

#include "platform/ui/UIView.h"

class UIImage;
class UIImageView;

class PSImagePreviewView : public UIView {
public:
    static std::shared_ptr<PSImagePreviewView> create(CGRect frame);

    void initWithFrame(CGRect frame) override;
    // Called at the end of initWithFrame; empty here, for subclasses.
    virtual void doInit() {}

    // The picture last given to showImage.
    const std::shared_ptr<UIImage>& currentImage() const { return showingImage_; }
    bool showImage(const std::shared_ptr<UIImage>& image);
    // Always true. A null picture clears the showing view.
    bool showImage(const std::shared_ptr<UIImage>& image, bool animated);
    // The spare view, made and added on first need, unhidden.
    std::shared_ptr<UIImageView> imageViewForNewImage();
    // A new image view over the bounds that follows the preview's size, stretching its picture; a subclass
    // may place its pictures otherwise.
    virtual std::shared_ptr<UIImageView> createImageView() const;
    // Clears the pictures of both views (they stay, as they are) and the current picture.
    void reset();

    const std::shared_ptr<UIImageView>& showingImageView() const { return showingImageView_; }
    void setShowingImageView(std::shared_ptr<UIImageView> view) { showingImageView_ = std::move(view); }
    const std::shared_ptr<UIImageView>& backupImageView() const { return backupImageView_; }
    void setBackupImageView(std::shared_ptr<UIImageView> view) { backupImageView_ = std::move(view); }
    const std::shared_ptr<UIImage>& showingImage() const { return showingImage_; }
    void setShowingImage(std::shared_ptr<UIImage> image) { showingImage_ = std::move(image); }

private:
    std::shared_ptr<UIImageView> showingImageView_;
    std::shared_ptr<UIImageView> backupImageView_;
    std::shared_ptr<UIImage> showingImage_;
};

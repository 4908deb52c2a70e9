#pragma once
// The crop screen: the image fitted in the view with a crop rectangle over it; a drag inside the rectangle
// moves it, a drag that starts by a corner resizes it about the opposite corner (keeping the ratio when
// asked); "Done" reports the image cut to the rectangle, "Cancel" reports the cancel. A toolbar at the foot
// ("Reset") can be hidden. The rectangle is kept in the image's points, inside the image and at least
// kMinimumCropSide on screen. The delegate closes the screen itself.

#include <memory>

#include "platform/ui/UIViewController.h"

class UICropViewController;
class UIImage;
class UIImageView;

class UICropViewControllerDelegate {
public:
    virtual ~UICropViewControllerDelegate() = default;
    virtual void cropViewControllerDidFinishCroppingImage(UICropViewController& controller,
                                                          const std::shared_ptr<UIImage>& croppedImage) = 0;
    virtual void cropViewControllerDidCancel(UICropViewController& controller) = 0;
};

class UICropViewController : public UIViewController {
public:
    static constexpr CGFloat kBarHeight = 44;
    static constexpr CGFloat kCornerReach = 30;
    static constexpr CGFloat kMinimumCropSide = 40;

    std::shared_ptr<UICropViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UICropViewControllerDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<UIImage>& image() const { return image_; }
    // A picture of more than twice the screen's pixels is shown through a copy made to fit the screen on
    // the global queue (the screen shows none of it until then); the cut is always from the image itself.
    void setImage(std::shared_ptr<UIImage> image);
    // The crop rectangle keeps cropAspectRatio (width / height).
    bool keepingCropAspectRatio() const { return keepingCropAspectRatio_; }
    void setKeepingCropAspectRatio(bool keeping);
    CGFloat cropAspectRatio() const { return cropAspectRatio_; }
    void setCropAspectRatio(CGFloat ratio);
    bool toolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden);
    // In the image's points; the whole image (or its largest centred part of the ratio) at first.
    CGRect cropRect() const { return cropRect_; }
    void setCropRect(CGRect rect);
    // Where the image and the rectangle are shown, in the view.
    CGRect imageFrame() const;
    CGRect cropFrame() const;

    // What the bar buttons do. done() reports nothing (logged) without an image.
    void done();
    void cancel();
    void resetCropRect();
    // The image cut to the rectangle, at the image's scale; nullptr without an image.
    std::shared_ptr<UIImage> croppedImage() const;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

private:
    enum class Grab { None, Move, TopLeft, TopRight, BottomLeft, BottomRight };
    CGRect contentArea() const;
    CGFloat imageToView() const;
    void fitRatio();
    void refresh();

    std::weak_ptr<UICropViewControllerDelegate> delegate_;
    std::shared_ptr<UIImage> image_;
    // What the image view shows: the image, or its copy made to fit the screen (nullptr until it comes).
    std::shared_ptr<UIImage> shown_;
    bool keepingCropAspectRatio_ = false;
    CGFloat cropAspectRatio_ = 1;
    bool toolbarHidden_ = false;
    CGRect cropRect_ = CGRectZero;
    CGRect viewBounds_ = CGRectZero; // the view's, as last laid out
    std::shared_ptr<UIImageView> imageView_;
    std::shared_ptr<UIView> cropView_;
    std::shared_ptr<UIView> toolbar_;
    Grab grab_ = Grab::None;
    CGPoint grabPoint_ = CGPointZero;
    CGRect rectAtGrab_ = CGRectZero;
};

#pragma once
// One photo inside one cell of a decorated canvas, moved, zoomed and turned with gestures and clipped to
// the view's bounds. It assembles a gesture canvas, a photo cell holding an image view, and the decorate
// controller that applies the gestures to the cell; it passes the controller's reports on to its delegate.
//
//     auto cell = GridView::create(CGRectMake(0, 0, 200, 200));
//     cell->setImage(photo, cell->bounds(), 0.3, 3);   // fitted into the rectangle, zoom limits 0.3 to 3
//     cell->setDelegate(host);

#include <memory>

#include "editing/GridView/GridViewProtocol.h"
#include "editing/GridView/Internal/PSDecoratePhotoControllerDelegate.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/UIView.h"

class PSDecorateCanvasView;
class PSDecoratePhotoController;
class SNSPhotoEditControl;
class UIImage;
class UIImageView;

class GridView : public UIView, public PSDecoratePhotoControllerDelegate {
public:
    static std::shared_ptr<GridView> create(CGRect frame);
    void initWithFrame(CGRect frame) override;

    // Places the photo fitted into `rect` (canvas coordinates), centred on it, with zoom limits relative to
    // that size and the given transform (identity without one).
    void setImage(const std::shared_ptr<UIImage>& image, CGRect rect, double minFactor, double maxFactor);
    void setImage(const std::shared_ptr<UIImage>& image, CGRect rect, double minFactor, double maxFactor,
                  CGAffineTransform transform);
    // Replaces the photo in its place (centre, size box and transform kept, the limits scaled to the view);
    // refused with a logged error before a first photo was placed.
    void setImage(const std::shared_ptr<UIImage>& image);
    // Shows another image in the cell as it is: size, place and limits unchanged.
    void refreshImage(const std::shared_ptr<UIImage>& image);
    void showGrid();
    void hideGrid();
    // A new image view, in no superview, standing where the photo stands (in the superview's coordinates)
    // with its transform: for lifting the photo out of the cell.
    std::shared_ptr<UIImageView> cloneImageView() const;
    CGAffineTransform getImageTransform() const;
    double rotationOfPhoto() const;
    CGPoint photoCenterInCanvas() const;
    CGSize photoSizeInCanvas() const;

    unsigned gridType() const { return gridType_; }
    void setGridType(unsigned gridType);
    double imageAlpha() const { return imageAlpha_; }
    void setImageAlpha(double alpha);
    const UIColor& canvasColor() const { return canvasColor_; }
    void setCanvasColor(UIColor color);
    const UIColor& normalColor() const { return normalColor_; }
    void setNormalColor(UIColor color);
    const UIColor& heightedColor() const { return heightedColor_; }
    void setHeightedColor(UIColor color);

    void photoControllerDidTapped(PSDecoratePhotoController& controller) override;
    void photoControllerDidStartEdit(PSDecoratePhotoController& controller) override;
    void photoControllerDidEndEdit(PSDecoratePhotoController& controller) override;

    std::shared_ptr<GridViewProtocol> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GridViewProtocol>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<UIImage>& image() const { return image_; }
    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<PSDecoratePhotoController>& photoController() const { return photoController_; }
    const std::shared_ptr<PSDecorateCanvasView>& canvasView() const { return canvasView_; }
    const std::shared_ptr<SNSPhotoEditControl>& frameView() const { return frameView_; }
    double maxFactor() const { return maxFactor_; }
    double minFactor() const { return minFactor_; }
    CGRect imageStartRect() const { return imageStartRect_; }

private:
    unsigned gridType_ = 1;
    std::weak_ptr<GridViewProtocol> delegate_;
    std::shared_ptr<UIImage> image_;
    std::shared_ptr<UIImageView> imageView_;
    double imageAlpha_ = 0;
    UIColor canvasColor_;
    UIColor normalColor_;
    UIColor heightedColor_;
    std::shared_ptr<PSDecoratePhotoController> photoController_;
    std::shared_ptr<PSDecorateCanvasView> canvasView_;
    std::shared_ptr<SNSPhotoEditControl> frameView_;
    double maxFactor_ = 0;
    double minFactor_ = 0;
    CGRect imageStartRect_;
};

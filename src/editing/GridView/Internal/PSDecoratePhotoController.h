#pragma once
// The gesture logic for one photo in one decorated cell. It takes the canvas's gestures and applies them to
// the photo cell: a pan moves the photo and, while it sits at a quarter turn, snaps one of its edges to the
// matching canvas edge within 5 points (highlighted border); a pinch zooms it about its centre between
// minFactor and maxFactor of its size at the first pinch; a rotation turns it, sticking at quarter turns
// (SNSAdsorptionHelper). While a gesture is on, the cell shows its thirds grid and the delegate hears start
// and end of editing. A cancelled or failed gesture closes as an ended one does.
//
//     auto controller = std::make_shared<PSDecoratePhotoController>();
//     controller->setPhotoEditView(cell);
//     controller->setCanvasView(canvas);
//     canvas->setDelegate(controller);

#include <functional>
#include <memory>

#include "editing/GridView/Internal/PSDecorateCanvasViewDelegate.h"
#include "editing/GridView/Internal/PSDecoratePhotoControllerDelegate.h"
#include "editing/GridView/Internal/PSDecoratePhotoEditAuxiliaryLineLayer.h"
#include "platform/graphics/Geometry.h"

class CAShapeLayer;
class SNSPhotoEditControl;
class UIImage;
class UIView;

class PSDecoratePhotoController : public PSDecorateCanvasViewDelegate,
                                  public std::enable_shared_from_this<PSDecoratePhotoController> {
public:
    // How close, in points, an edge of the photo must come to the canvas's edge to snap onto it.
    static constexpr CGFloat kEdgeSnapDistance = 5;

    PSDecoratePhotoController();

    // The cell's grid (no highlight), then the start report.
    void showAuxiliary();
    // The cell's grid hidden, then the end report.
    void hideAuxiliary();
    // Fits the image into canvasSize in the cell and centres the cell on `center`.
    void setPhoto(const std::shared_ptr<UIImage>& image, CGPoint center, CGSize canvasSize);
    double rotationOfPhoto() const;
    // The cell's transform becomes a pure rotation (scale and offset dropped).
    void setRotationOfPhoto(double rotation);
    void setTransformOfPhoto(CGAffineTransform transform);
    CGPoint photoCenterInCanvas() const;
    void setPhotoCenterInCanvas(CGPoint center);
    // The cell's bounds size, its border band included.
    CGSize photoSizeInCanvas() const;
    void setPhotoSizeInCanvas(CGSize size);
    CGRect photoFrameInCanvas() const;
    // All six values 0 without a cell.
    CGAffineTransform photoTransform() const;
    // Animates the cell's transform rotated by `radius` over `duration` seconds; isEditing meanwhile.
    void rotatePhotoWithRadius(double radius, double duration, std::function<void()> completion);
    // A gesture is in progress or an animated turn runs.
    bool isEditing() const { return isEditing_ || isRotating_; }

    void canvasViewHandlePinchGesture(PSDecorateCanvasView* canvasView,
                                      UIPinchGestureRecognizer* gesture) override;
    void canvasViewHandlePanGesture(PSDecorateCanvasView* canvasView,
                                    UIPanGestureRecognizer* gesture) override;
    void canvasViewHandleRotateGesture(PSDecorateCanvasView* canvasView,
                                       UIRotationGestureRecognizer* gesture) override;
    void canvasViewHandleTapGesture(PSDecorateCanvasView* canvasView,
                                    UITapGestureRecognizer* gesture) override;

    // atan2(b, a) in single precision.
    static double rotationForCGAffineTransform(CGAffineTransform transform);
    static bool isRotationIntegral(double rotation);
    static double nearestInteralRotateWithRotation(double rotation);
    void increaseGestureCount();
    void decreaseGestureCount();

    bool isRotating() const { return isRotating_; }
    unsigned gridType() const { return gridType_; }
    void setGridType(unsigned gridType) { gridType_ = gridType; }
    std::shared_ptr<PSDecoratePhotoControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PSDecoratePhotoControllerDelegate>& delegate) {
        delegate_ = delegate;
    }
    std::shared_ptr<UIView> canvasView() const { return canvasView_.lock(); }
    void setCanvasView(const std::shared_ptr<UIView>& canvasView) { canvasView_ = canvasView; }
    const std::shared_ptr<SNSPhotoEditControl>& photoEditView() const { return photoEditView_; }
    void setPhotoEditView(std::shared_ptr<SNSPhotoEditControl> view) { photoEditView_ = std::move(view); }
    double lastRotate() const { return lastRotate_; }
    double lastScale() const { return lastScale_; }
    long long usingGestureCount() const { return usingGestureCount_; }
    double maxFactor() const { return maxFactor_; }
    void setMaxFactor(double factor) { maxFactor_ = factor; }
    double minFactor() const { return minFactor_; }
    void setMinFactor(double factor) { minFactor_ = factor; }
    CGPoint panStartLocation() const { return panStartLocation_; }
    // Taken once, at the first pinch, and kept for the controller's life (also after a new photo).
    CGSize originSize() const { return originSize_; }
    void setOriginSize(CGSize size) { originSize_ = size; }
    CGSize imageSize() const { return imageSize_; }
    // Slots only: the cell draws its own grid.
    const std::shared_ptr<CAShapeLayer>& auxiliaryLayer() const { return auxiliaryLayer_; }
    void setAuxiliaryLayer(std::shared_ptr<CAShapeLayer> layer) { auxiliaryLayer_ = std::move(layer); }
    const std::shared_ptr<CAShapeLayer>& highlightedBordeLayer() const { return highlightedBordeLayer_; }
    void setHighlightedBordeLayer(std::shared_ptr<CAShapeLayer> layer) {
        highlightedBordeLayer_ = std::move(layer);
    }
    const std::shared_ptr<PSDecoratePhotoEditAuxiliaryLineLayer>& auxiliaryLineLayer() const {
        return auxiliaryLineLayer_;
    }
    void setAuxiliaryLineLayer(std::shared_ptr<PSDecoratePhotoEditAuxiliaryLineLayer> layer) {
        auxiliaryLineLayer_ = std::move(layer);
    }

private:
    // The cell's size scaled by `factor`, held within the zoom limits with the image's proportions.
    CGSize pinchedSize(CGFloat factor) const;

    bool isEditing_ = false;
    bool isRotating_ = false;
    unsigned gridType_ = 0;
    std::weak_ptr<PSDecoratePhotoControllerDelegate> delegate_;
    std::weak_ptr<UIView> canvasView_;
    std::shared_ptr<SNSPhotoEditControl> photoEditView_;
    double lastRotate_ = 0;
    double lastScale_ = 0;
    long long usingGestureCount_ = 0;
    double maxFactor_ = 3.0;
    std::shared_ptr<CAShapeLayer> auxiliaryLayer_;
    std::shared_ptr<CAShapeLayer> highlightedBordeLayer_;
    std::shared_ptr<PSDecoratePhotoEditAuxiliaryLineLayer> auxiliaryLineLayer_;
    double minFactor_ = double(0.3f);
    CGPoint panStartLocation_;
    CGSize originSize_;
    CGSize imageSize_;
};

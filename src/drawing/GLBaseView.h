#pragma once
// The brush canvas: a GL view on which one finger paints strokes of stamped brush images. It keeps every
// stroke (GLPaintingInfo) in a list with an undo cursor, rebuilds its picture by replaying the strokes
// (after an undo, after a size change), presents the subclass's picture through one quad flipped to screen
// order, reads it back as an image, and reports taps, touches and undo/redo availability to its delegate.
// Two fingers move, pinch and turn it, a tip shows the brush while painting, and an observer view follows
// its geometry. What the layers are and how a stroke is drawn is the subclass's: it is its own data source.
//
//     auto canvas = std::make_shared<GLPaintView>();
//     canvas->initWithFrame(frame, brushImages);   // then add it to a window: the first layout starts it
//     canvas->setDelegate(owner); canvas->setBrushColor(red); ... canvas->backward(); canvas->forward();

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "drawing/GLBaseViewDataSource.h"
#include "drawing/GLBaseViewDelegate.h"
#include "drawing/GLPaintingInfo.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIView.h"

class CADisplayLink;
class CAShapeLayer;
class EAGLContext;
class GLTexture;
class QuadEffectsShader;
class UIImage;
class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;
class UIRotationGestureRecognizer;
class UITapGestureRecognizer;

class GLBaseView : public UIView, public UIGestureRecognizerDelegate {
public:
    GLBaseView();
    ~GLBaseView() override;

    // The layer is a CAEAGLLayer.
    std::unique_ptr<CALayer> makeLayer() const override;
    // Sets up the view with its own context (opaque flag for the layer), the brush images (nullptr or empty
    // keeps none) and the defaults. Subclasses call it and then make themselves the data source.
    void initWithFrame(CGRect frame, bool opaque, const std::vector<std::shared_ptr<UIImage>>& brushImages);
    using UIView::initWithFrame;

    // The first accepted layout starts the canvas; later ones only mark a redraw as due. The superclass's
    // layout is not run.
    void layoutSubviews() override;

    // --- Owner's operations ---
    // Rebuilds the render buffers at the current size, then replays the strokes up to the cursor (true) or
    // discards them all (false). Nothing before the first layout.
    void redrawUsingPlayback(bool playback);
    void forward();  // redo; "Can't forward..." at the end
    void backward(); // undo; "Can't backward..." at the start
    void reset();    // no strokes, the empty picture
    void playback(); // replays strokes [0, cursor)
    // Programmatic strokes (view points): each point starts a stroke of one segment, to the next point
    // (the first after the last) or, with `dot`, to itself. No delegate message, no brush offset. A canvas
    // in a window presents after every stroke; one in none, once after the last.
    void drawPoints(const std::vector<CGPoint>& points, bool dot);
    void manuallyRedraw();
    // The picture last presented (the data source's pixel buffer, or the view render buffer).
    std::shared_ptr<UIImage> imageRepresentation();

    // --- Settings ---
    std::shared_ptr<GLBaseViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GLBaseViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<GLBaseViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<GLBaseViewDataSource>& dataSource) { dataSource_ = dataSource; }
    std::shared_ptr<UIView> observer() const { return observer_.lock(); }
    void setObserver(const std::shared_ptr<UIView>& observer) { observer_ = observer; }
    const std::vector<std::shared_ptr<UIImage>>& brushImages() const { return brushImages_; }
    // A non-empty list replaces the images and their textures; an empty one logs "Param error...".
    void setBrushImages(const std::vector<std::shared_ptr<UIImage>>& images);
    int brushShape() const { return brushShape_; }
    void setBrushShape(int shape) { brushShape_ = shape; }
    // Stamp diameter in backing pixels.
    double brushWidth() const { return brushWidth_; }
    void setBrushWidth(double width) { brushWidth_ = width; }
    // Points by which the painted point lies above the finger.
    double brushOffset() const { return brushOffset_; }
    void setBrushOffset(double offset) { brushOffset_ = offset; }
    const UIColor& brushColor() const { return brushColor_; }
    void setBrushColor(UIColor color) { brushColor_ = color; }
    bool eraseMode() const { return eraseMode_; }
    void setEraseMode(bool erase) { eraseMode_ = erase; }
    bool showBrushTip() const { return showBrushTip_; }
    void setShowBrushTip(bool show) { showBrushTip_ = show; }
    bool autoRedrawWhenSizeChanged() const { return autoRedrawWhenSizeChanged_; }
    void setAutoRedrawWhenSizeChanged(bool redraw) { autoRedrawWhenSizeChanged_ = redraw; }
    bool disableMovePinchAndRotate() const { return disableMovePinchAndRotate_; }
    void setDisableMovePinchAndRotate(bool disable) { disableMovePinchAndRotate_ = disable; }
    bool canForward() const { return canForward_; }
    bool canBackward() const { return canBackward_; }
    CGRect lastBounds() const { return lastBounds_; }
    double lastRotation() const { return lastRotation_; }
    double lastScale() const { return lastScale_; }

    // The largest render-buffer side, computed once per process from the first canvas that asks.
    int maxRenderBufferSize() const;
    static UIColor eraseColor() { return UIColor(0, 0, 0, 0); }
    double eraseModeFloat() const { return eraseMode_ ? 1.0 : 0.0; }
    // Bounds width over the width of the last frame given to setFrame.
    double brushScale() const;

    // Geometry goes to the observer first; setFrame also returns the transform to the identity and makes the
    // frame's size the unit of brushScale.
    void setCenter(CGPoint center) override;
    void setFrame(CGRect frame) override;
    void setBounds(CGRect bounds) override;
    void setTransform(CGAffineTransform transform) override;

    // Only a pinch with a rotation.
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer& recognizer,
                                                            UIGestureRecognizer& other) override;

    // --- State the tests and subclasses read ---
    const std::vector<std::shared_ptr<GLPaintingInfo>>& currentPaintInfo() const { return currentPaintInfo_; }
    std::size_t currentPaintInfoCount() const { return currentPaintInfoCount_; }
    int backingWidth() const { return backingWidth_; }
    int backingHeight() const { return backingHeight_; }
    bool isInitialized() const { return initialized_; }
    const std::shared_ptr<CAShapeLayer>& circleLayer() const { return circleLayer_; }
    const std::shared_ptr<CAShapeLayer>& offsetCircleLayer() const { return offsetCircleLayer_; }
    std::shared_ptr<EAGLContext> context() const;

    // Interpolates A to B (view points) into the shared point buffer: one stamp every 3 backing pixels at
    // most, B itself left out. Answers the buffer and the byte count (8 per point); {nullptr, 0}, logged,
    // when the buffer cannot hold them.
    std::pair<const float*, std::size_t> getDataFromPoint(CGPoint from, CGPoint to);

    // Tests: forget the process-wide render-buffer limit (or fix it), and free the shared point buffer.
    static void resetForTesting(std::optional<int> maxRenderBufferSize = std::nullopt);

protected:
    // The texture of the brush image at the index; nullptr, logged, when there is none.
    std::shared_ptr<GLTexture> brushTexture(int index) const;
    // Draws a live segment with flavour B: interpolates, hands the points to the data source and records
    // them in the current stroke.
    void renderLineFromPoint(CGPoint from, CGPoint to);
    // The stroke being painted (the one before the cursor); nullptr when there is none.
    GLPaintingInfo* currentStroke();
    // The view's context made current.
    void beCurrent() const;
    // The presentation program (the plain copy), once the programs are built.
    const QuadEffectsShader* renderShader() const { return renderShader_.get(); }
    // The next presentation merges and draws the whole picture again. For a change of what the data source's
    // merge makes of unchanged layers (a blend mode, a picture under the layers): live segments otherwise
    // merge and present only the pixels their stamps touched.
    void invalidatePresentation() { presentationWhole_ = false; }

    CGPoint location_;
    CGPoint previousLocation_;
    unsigned int viewFramebuffer_ = 0;
    unsigned int viewRenderbuffer_ = 0;
    int backingWidth_ = 0;
    int backingHeight_ = 0;

private:
    void resizeRenderBuffer();
    void resizeViewFBO();
    void setupShadersOnce();
    // Presents the picture: the data source merges, then the quad pass draws into the view render buffer.
    // With `segments`, only where the live segments drawn since the last presentation stamped (both targets
    // keep the rest from the presentations before).
    void renderViewFBO(bool segments = false);
    void initForTouch();
    void drawSegment();
    void automaticallyRedraw();

    void notifyTapped();
    void notifyTouchesBegan();
    void notifyTouchesEnded();
    void notifyCanForward(bool canForward, bool canBackward);

    // Gestures, tip and observer.
    void attachGesture();
    void tapHandler(UITapGestureRecognizer* recognizer);
    void paintHandler(UIPanGestureRecognizer* recognizer);
    void moveHandler(UIPanGestureRecognizer* recognizer);
    void scaleHandler(UIPinchGestureRecognizer* recognizer);
    void rotateHandler(UIRotationGestureRecognizer* recognizer);
    void createTip();
    // Shows the brush circle; the finger marker is hidden when `flag` is true (as while painting).
    void showTip(bool flag);
    void hideTip();
    void drawTip(CGPoint point);

    std::weak_ptr<GLBaseViewDelegate> delegate_;
    std::weak_ptr<GLBaseViewDataSource> dataSource_;
    std::weak_ptr<UIView> observer_;
    std::vector<std::shared_ptr<UIImage>> brushImages_;
    std::vector<std::shared_ptr<GLTexture>> brushTextures_;
    int brushShape_ = 1;
    double brushWidth_ = 128;
    double brushOffset_ = 0;
    UIColor brushColor_ = UIColor::blackColor();
    bool eraseMode_ = false;
    bool showBrushTip_ = true;
    bool autoRedrawWhenSizeChanged_ = false;
    bool disableMovePinchAndRotate_ = false;
    bool canForward_ = false;
    bool canBackward_ = false;
    CGRect lastBounds_ = CGRectZero;
    double lastRotation_ = 0;
    double lastScale_ = 0;
    CGSize initSize_ = CGSizeZero;

    std::vector<std::shared_ptr<GLPaintingInfo>> currentPaintInfo_;
    std::size_t currentPaintInfoCount_ = 0;
    std::shared_ptr<QuadEffectsShader> renderShader_;
    bool initialized_ = false;
    bool shadersInitialized_ = false;
    bool needRedraw_ = false;
    // The merge target and the view render buffer hold a whole presentation of the current layers.
    bool presentationWhole_ = false;
    // Backing pixels (rows from the top) the live segments stamped since the last presentation.
    std::optional<CGRect> segmentsArea_;
    // Ended when the canvas goes; it holds the canvas weakly.
    std::shared_ptr<CADisplayLink> displayLink_;

    std::shared_ptr<UITapGestureRecognizer> tap_;
    std::shared_ptr<UIPanGestureRecognizer> singlePan_;
    std::shared_ptr<UIPanGestureRecognizer> doublePan_;
    std::shared_ptr<UIPinchGestureRecognizer> pinch_;
    std::shared_ptr<UIRotationGestureRecognizer> rotate_;
    std::shared_ptr<CAShapeLayer> circleLayer_;
    std::shared_ptr<CAShapeLayer> offsetCircleLayer_;
};

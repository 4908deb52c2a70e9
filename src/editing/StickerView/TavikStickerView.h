#pragma once
// A sticker: one image (a photo cut-out or a rendered text) over a photo that the user moves, pinches,
// turns, mirrors, deletes and erases. Around its content it keeps a 12-point margin in which four corner
// buttons sit: delete (top-left), mirror-or-edit (bottom-left), mirror-or-done (top-right) and the
// scale-and-rotate handle (bottom-right).
//
// Erasing keeps up to 100 strokes that undo and redo replay onto the image as it was set; the shown
// picture is the erased image turned by the hue, at the content's transparency.
//
//     auto sticker = TavikStickerView::create(CGRectMake(40, 40, 200, 100), photoView, image);
//     sticker->setDelegate(self);
//
// Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "editing/StickerView/TavikStickerViewDelegate.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGPath.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIView.h"

class CAShapeLayer;
class StickerContainerView;
class ShaderFilter;
class UIButton;
class UIImage;
class UIImageView;
class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;
class UIRotationGestureRecognizer;
class UITapGestureRecognizer;

class TavikStickerView : public UIView, public UIGestureRecognizerDelegate {
public:
    // Kinds of interaction (stickerTouchType).
    enum TouchType : unsigned long {
        kTouchErase = 1,
        kTouchTap = 2,
        kTouchMove = 4,
        kTouchPinch = 8,
        kTouchRotate = 16,
        kTouchScaleAndRotate = 24,
    };
    static constexpr CGFloat kEdgePadding = 12;
    static constexpr CGFloat kMinimumContentSide = 24;
    static constexpr long kMaxPathCount = 100;
    static constexpr CGFloat kMaxHueImageSide = 1000;

    // `frame` is the content rect in the superview's coordinates; with autoAdjust the content becomes the
    // largest rect of the image's aspect ratio centred in it. With a superview the sticker adds itself to
    // it and measures the corner drag there; without one it measures in whatever superview it gets.
    // nullptr (logged) for a nil image or one with a zero side.
    static std::shared_ptr<TavikStickerView> create(CGRect frame, const std::shared_ptr<UIImage>& image);
    static std::shared_ptr<TavikStickerView> create(CGRect frame, const std::shared_ptr<UIView>& superView,
                                                    const std::shared_ptr<UIImage>& image,
                                                    bool autoAdjustFrame = true);
    ~TavikStickerView() override;

    // ---- Reports. The delegate decides the two dual-purpose buttons at each call.
    std::shared_ptr<TavikStickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TavikStickerViewDelegate>& delegate);
    bool canEdit() const { return canEdit_; }
    bool canDone() const { return canDone_; }
    // The sticker has a superview.
    bool validForUse() const { return superview() != nullptr; }

    // ---- Geometry: the bounds are the content grown by 12 on every side.
    CGFloat edgePadding() const { return kEdgePadding; }
    CGRect contentFrame() const;
    static CGRect biggerFrame(CGRect rect);
    // A new image of the current one's aspect ratio (within 0.01); another ratio or a zero side is refused
    // (logged) and answers false. Clears the erase history and the hue. Animated: a 0.2 s bounce to 0.8.
    bool replaceImage(const std::shared_ptr<UIImage>& image, bool animated);

    // ---- Buttons and grid.
    void showButton();
    void hideButton(); // also hides the grid
    void showGrid();
    void hideGrid();
    void drawGrid();
    void adjustgridLayer();

    // ---- Edits by code; each hides the buttons and the grid.
    // New bounds width = width + delta (margins included), within 24 and the screen's width; the height
    // follows proportionally, within 24 and the screen's height, when keepScale. False, unchanged, otherwise.
    bool changeWidth(CGFloat delta, bool keepScale);
    bool changeHeight(CGFloat delta, bool keepScale);
    // Moves along the superview's axes whatever the sticker's angle.
    bool changeX(CGFloat dx) { return changeXY(dx, 0); }
    bool changeY(CGFloat dy) { return changeXY(0, dy); }
    bool changeXY(CGFloat dx, CGFloat dy);
    // The content of that size centred on the point, the turn kept.
    bool changeToCenter(CGPoint center, CGSize size);
    bool changeAngle(CGFloat degrees);

    // ---- The content as a rendered text (label rules of UILabelTavik::setText); refused, as any image,
    // when its aspect ratio differs from the current image's.
    bool setText(const std::string& text, const std::string& family, const UIColor& color, int colorType);

    // ---- Erasing and its history.
    bool switchToEraseMode() const { return switchToEraseMode_; }
    void setSwitchToEraseMode(bool erase);
    bool disableDraw() const { return disableDraw_; }
    CGFloat brushSize() const { return brushSize_; }
    void setBrushSize(CGFloat size) { brushSize_ = size; }
    void setForwardButton(const std::shared_ptr<UIButton>& button);
    void setBackwardButton(const std::shared_ptr<UIButton>& button);
    void initForTouch();
    // Cuts the strokes from .. to - 1 out of the current image and shows it.
    void drawPaintingInfo(long from, long to);
    void forward();
    void backward();
    void playback();
    void reset();
    void deleteAllPath();
    long pathCount() const { return pathCount_; }
    long currentPathCount() const { return currentPathCount_; }

    // ---- Hue (degrees, read back modulo 360 with its sign) and the content's transparency.
    CGFloat hue() const { return hue_; }
    void setHue(CGFloat degrees);
    std::shared_ptr<UIImage> filteredImage(const std::shared_ptr<UIImage>& image);
    CGFloat photoAlpha() const;
    void setPhotoAlpha(CGFloat alpha);

    // ---- Properties.
    bool keepAspectRatio() const { return keepAspectRatio_; }
    void setKeepAspectRatio(bool keep) { keepAspectRatio_ = keep; }
    bool disableAutoButtonHiddenControl() const { return disableAutoButtonHiddenControl_; }
    void setDisableAutoButtonHiddenControl(bool disable) { disableAutoButtonHiddenControl_ = disable; }
    bool disableAutoGridHiddenControl() const { return disableAutoGridHiddenControl_; }
    void setDisableAutoGridHiddenControl(bool disable) { disableAutoGridHiddenControl_ = disable; }
    // 0 always hidden, 1 shown during a touch, 2 shown from the first touch on, other: left alone.
    unsigned gridType() const { return gridType_; }
    void setGridType(unsigned type) { gridType_ = type; }
    unsigned buttonType() const { return buttonType_; }
    void setButtonType(unsigned type) { buttonType_ = type; }
    std::optional<UIColor> gridColor() const { return gridColor_; }
    void setGridColor(std::optional<UIColor> color) { gridColor_ = std::move(color); }
    long stickerViewType() const { return stickerViewType_; }
    void setStickerViewType(long type) { stickerViewType_ = type; }
    long sortKey() const { return sortKey_; }
    void setSortKey(long key) { sortKey_ = key; }
    unsigned long stickerTouchType() const { return stickerTouchType_; }
    CGFloat wRate() const { return wRate_; }
    CGFloat hRate() const { return hRate_; }
    std::shared_ptr<UIView> refrerenceView() const { return referenceView_.lock(); }
    // The container that attached the sticker; its delete button asks that container to remove it.
    std::shared_ptr<StickerContainerView> container() const { return container_.lock(); }
    void setContainer(const std::shared_ptr<StickerContainerView>& container) { container_ = container; }

    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<UIImageView>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<UIImageView>& mirrorOrEditButton() const { return mirrorOrEditButton_; }
    const std::shared_ptr<UIImageView>& mirrorOrDoneButton() const { return mirrorOrDoneButton_; }
    const std::shared_ptr<UIImageView>& rotateButton() const { return rotateButton_; }
    const std::shared_ptr<CAShapeLayer>& gridLayer() const { return gridLayer_; }
    const std::shared_ptr<CAShapeLayer>& circleLayer() const { return circleLayer_; }
    const std::shared_ptr<UIImage>& originalImage() const { return originalImage_; }
    const std::shared_ptr<UIImage>& currentImage() const { return currentImage_; }

    // ---- Gesture handlers and button actions (public so that a host can drive them).
    void tapHandler(UITapGestureRecognizer* recognizer);
    void panHandler(UIPanGestureRecognizer* recognizer);
    void pinchHandler(UIPinchGestureRecognizer* recognizer);
    void rotateHandler(UIRotationGestureRecognizer* recognizer);
    void onScaleAndRotate(UIPanGestureRecognizer* recognizer);
    void onDelete();
    void onMirrorOrEdit();
    void onMirrorOrDone();
    // The resize of a corner drag from the previous to the current point (reference view coordinates).
    void changeBounds(CGPoint startPoint, CGPoint finalPoint);

    void layoutSubviews() override;

    // ---- The touchable hint: the frame image and a dashed outline pulse every 0.5 s, after a 1 s wait,
    // to show that the sticker can be touched; starting again restarts the wait. Leaving the superview
    // stops it.
    void startShowTouchable();
    void stopShowTouchable();
    void removeFromSuperview() override;
    const std::shared_ptr<UIImageView>& touchableTipView() const { return touchableTipView_; }
    const std::shared_ptr<CAShapeLayer>& tipLayer() const { return tipLayer_; }
    bool isShowingTouchable() const { return touchableTipTimer_ != 0 || touchableTipStart_ != 0; }

    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer& recognizer,
                                                            UIGestureRecognizer& other) override;

private:
    void doInit(CGRect contentRect, const std::shared_ptr<UIView>& superView,
                const std::shared_ptr<UIImage>& image);
    std::shared_ptr<UIImageView> makeButton(const char* imageName, CGPoint origin, UIViewAutoresizing mask);
    void setDualButtonImage(const std::shared_ptr<UIImageView>& button, const char* imageName);
    void myTouchesBegan();
    void myTouchesEnded();
    void moveHandler(UIPanGestureRecognizer* recognizer);
    void eraseHandler(UIPanGestureRecognizer* recognizer);
    // The current image with the given segments cut out at the screen's scale.
    void cutStrokes(const std::function<void(const CGContextRef&)>& strokes);
    void showCurrentImage();
    void updateForwardButton();
    void updateBackwardButton();
    void createTip();
    void drawTip(CGPoint point);
    void createTouchableTipView();
    void createTipLayer();
    void doStartShowTouchable();
    void doShowTouchable();
    // The view the corner drag measures in: the reference view, else the superview.
    std::shared_ptr<UIView> dragSpace() const;

    std::shared_ptr<CAShapeLayer> circleLayer_;
    std::array<std::optional<CGPath>, kMaxPathCount> pathArray_;
    std::array<CGFloat, kMaxPathCount> widthArray_{};
    long currentPathCount_ = 0;
    long pathCount_ = 0;
    std::shared_ptr<ShaderFilter> hueFilter_;
    CGFloat hue_ = 0;
    bool keepAspectRatio_ = true;
    bool disableAutoButtonHiddenControl_ = false;
    bool disableAutoGridHiddenControl_ = false;
    bool switchToEraseMode_ = false;
    bool disableDraw_ = true;
    bool canEdit_ = false;
    bool canDone_ = false;
    unsigned gridType_ = 1;
    unsigned buttonType_ = 2;
    std::weak_ptr<TavikStickerViewDelegate> delegate_;
    long stickerViewType_ = 0;
    long sortKey_ = 0;
    std::weak_ptr<UIView> referenceView_;
    std::weak_ptr<StickerContainerView> container_;
    std::shared_ptr<UIImageView> rotateButton_, cancelButton_, mirrorOrEditButton_, mirrorOrDoneButton_;
    std::shared_ptr<CAShapeLayer> gridLayer_;
    std::shared_ptr<UIImageView> imageView_;
    std::optional<UIColor> gridColor_;
    CGFloat brushSize_ = 10;
    std::shared_ptr<UIImage> originalImage_;
    std::shared_ptr<UIImage> currentImage_;
    std::weak_ptr<UIButton> forwardButton_, backwardButton_;
    CGFloat wRate_ = 0, hRate_ = 0;
    unsigned long stickerTouchType_ = 0;
    CGPoint startPoint_;
    CGPoint lastEraseTouch_;
    bool strokeRefused_ = false; // the stroke in progress found no free slot
    CGRect lastBounds_;
    CGAffineTransform lastTransform_;
    std::shared_ptr<UIImageView> touchableTipView_;
    std::shared_ptr<CAShapeLayer> tipLayer_;
    TimerId touchableTipTimer_ = 0;
    TimerId touchableTipStart_ = 0; // the pending wait before the pulses
};

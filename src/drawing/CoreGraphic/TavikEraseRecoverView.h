#pragma once
// Shows a photo through a grey mask that the finger paints: erase strokes hide the photo under them,
// recover strokes show it again. Up to 100 strokes are kept (path, width, mask value) with an undo and redo
// cursor. The mask, one byte per point of the view, is painted incrementally while a stroke is drawn (over a
// kept copy without that stroke, so each stroke is stroked once however often the view draws) and rebuilt
// from the strokes after an undo, a reset or a size change. The view fits its frame to the photo's
// aspect ratio, and can draw the masked photo from its uncompressed original into a context the caller
// opened.
//
//     auto view = TavikEraseRecoverView::create(frame);
//     view->setInputImage(photo);   // the frame shrinks to the photo's centred fit
//     view->setRecoverMode(true);   // later strokes show the photo again
//
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "drawing/CoreGraphic/TavikColorBaseView.h"
#include "platform/graphics/CGContext.h"

class UIImage;

class TavikEraseRecoverView : public TavikColorBaseView {
public:
    // Strokes held at most; a touch-down with all of them live starts no stroke.
    static constexpr int kMaxPathCount = 100;

    static std::shared_ptr<TavikEraseRecoverView> create(CGRect frame);
    void initWithFrame(CGRect frame) override;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    // Paints the new strokes into the mask, then draws the photo through it.
    void drawRect(CGRect rect) override;

    // The frame asked for is kept; with a photo the view takes the photo's centred fit inside it.
    void setFrame(CGRect frame) override;
    // The photo: the frame asked for last is fitted to its aspect ratio, and with compression on the photo
    // is shown redrawn at that size.
    void setInputImage(const std::shared_ptr<UIImage>& image);
    const std::shared_ptr<UIImage>& inputImage() const { return inputImage_; }
    const std::shared_ptr<UIImage>& originalImage() const { return originalImage_; }

    // NO: new strokes erase; YES: they recover. Applies to strokes begun afterwards.
    bool recoverMode() const { return recoverMode_; }
    void setRecoverMode(bool recover) { recoverMode_ = recover; }
    // Width of new strokes, points; a change shows the guide.
    double brushWidth() const { return brushWidth_; }
    void setBrushWidth(double width);
    double brushRadius() const { return brushWidth_ / 2; }
    // From the finger up to the painting point, points; a change shows the guide.
    double brushOffset() const { return brushOffset_; }
    void setBrushOffset(double offset);

    // Class-wide: photos handed to a view are shown redrawn at the view's fitted size. Off by default.
    static void setUseCompressImage(bool compress);
    static bool useCompressImage();

    // Draws the masked original photo, fitted to the view's size, into the current context at once. Strokes
    // not yet in the mask are painted into it first; the original redraw itself paints none.
    void redrawUsingOriginalImage();
    void resetDrawing() override;
    void forward() override;
    void backward() override;

    std::int64_t currentPathIndex() const { return currentPathIndex_; }
    std::int64_t pathCount() const { return pathCount_; }
    // The mask: grey, one pixel per point of contextBounds.
    const CGContextRef& maskContext() const { return context_; }

private:
    void createBitmapContext();
    static CGContextRef makeMask(int width, int height);
    void strokePath(const CGContextRef& mask, std::int64_t index) const;
    void clearPathInfo();
    void drawImageScaled(const std::shared_ptr<UIImage>& image) const;
    void paintStrokesIntoMask();

    CGContextRef context_;
    CGRect contextBounds_;
    // The mask was just made and holds no strokes yet.
    bool contextNewCreated_ = false;
    // The mask with the strokes before the current one, each stroked once, and how many it holds.
    CGContextRef finishedStrokes_;
    std::int64_t finishedStrokeCount_ = 0;
    CGPoint lastLastPoint_;
    CGPoint lastPoint_;
    CGPoint currentPoint_;
    std::array<std::optional<CGPath>, kMaxPathCount> pathArray_;
    std::array<double, kMaxPathCount> widthArray_{};
    std::array<double, kMaxPathCount> colorArray_{};
    std::int64_t currentPathIndex_ = -1;
    std::int64_t pathCount_ = 0;
    bool firstTouch_ = false;
    // The touch that found every slot live: its moves paint nothing.
    bool strokeRefused_ = false;
    bool originalRedraw_ = false;
    CGRect originalFrame_;
    std::shared_ptr<UIImage> originalImage_;
    std::shared_ptr<UIImage> inputImage_;
    bool recoverMode_ = false;
    double brushWidth_ = 128;
    double brushOffset_ = 0;
};

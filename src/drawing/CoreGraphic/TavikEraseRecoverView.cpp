#include "drawing/CoreGraphic/TavikEraseRecoverView.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "foundation/GeometryMath.h"
#include "foundation/UIImage+Tavik.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UITouch.h"

namespace {

// Moves shorter than this from the last painting point are ignored (the first after touch-down is not).
constexpr CGFloat kEraseMinimumMove = 5;

std::atomic<bool> useCompressImageSwitch{false};

CGPoint raisedPoint(CGPoint p, double offset) {
    return CGPointMake(p.x, p.y - offset);
}

} // namespace

std::shared_ptr<TavikEraseRecoverView> TavikEraseRecoverView::create(CGRect frame) {
    auto view = std::make_shared<TavikEraseRecoverView>();
    view->initWithFrame(frame);
    return view;
}

void TavikEraseRecoverView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    createBitmapContext();
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    currentPathIndex_ = -1;
    brushWidth_ = 128;
    brushOffset_ = 0;
    setUpBrushGuide(frame);
}

// ---- The mask

void TavikEraseRecoverView::createBitmapContext() {
    context_ = nullptr;
    finishedStrokes_ = nullptr;
    finishedStrokeCount_ = 0;
    contextBounds_ = bounds();
    const int w = int(contextBounds_.size.width), h = int(contextBounds_.size.height);
    // A view without area has nothing to mask yet; its first real size makes the mask.
    if (w <= 0 || h <= 0) return;
    context_ = makeMask(w, h);
    finishedStrokes_ = makeMask(w, h);
    if (!context_ || !finishedStrokes_) {
        context_ = finishedStrokes_ = nullptr;
        return;
    }
    contextNewCreated_ = true;
}

CGContextRef TavikEraseRecoverView::makeMask(int width, int height) {
    CGContextRef mask = CGBitmapContextCreateGray(width, height);
    if (!mask) return nullptr;
    // White: the whole photo shows.
    CGContextSetGrayFillColor(mask, 1, 1);
    CGContextFillRect(mask, CGRectMake(0, 0, width, height));
    CGContextSetLineCap(mask, kCGLineCapRound);
    CGContextSetLineJoin(mask, kCGLineJoinRound);
    return mask;
}

void TavikEraseRecoverView::strokePath(const CGContextRef& mask, std::int64_t index) const {
    const auto at = std::size_t(index);
    if (!pathArray_[at]) return;
    CGContextAddPath(mask, *pathArray_[at]);
    CGContextSetLineWidth(mask, widthArray_[at]);
    CGContextSetGrayStrokeColor(mask, colorArray_[at], 1);
    CGContextStrokePath(mask);
}

void TavikEraseRecoverView::paintStrokesIntoMask() {
    if (!context_ || currentPathIndex_ < 0) return;
    // Every stroke is stroked once, whenever and however often the view draws: the strokes before the
    // current one go onto a copy kept of the mask without it, once each, and the mask is that copy with the
    // current stroke on top. Stroking one path twice darkens its soft edge, so a mask painted at each draw
    // depended on how many frames came while a stroke was drawn, and strokes that came with no draw between
    // them (as while a screen is set up) were left out.
    for (; finishedStrokeCount_ < currentPathIndex_; ++finishedStrokeCount_)
        strokePath(finishedStrokes_, finishedStrokeCount_);
    void* mask = CGBitmapContextGetData(context_);
    const void* finished = CGBitmapContextGetData(finishedStrokes_);
    if (!mask || !finished) return;
    std::memcpy(mask, finished,
                CGBitmapContextGetBytesPerRow(context_) * std::size_t(CGBitmapContextGetHeight(context_)));
    strokePath(context_, currentPathIndex_);
    contextNewCreated_ = false;
}

void TavikEraseRecoverView::drawRect(CGRect) {
    if (!context_) return;
    if (!originalRedraw_) paintStrokesIntoMask();
    // Mask and view are both top-down, so the mask laid over contextBounds lines up with the touches.
    auto mask = CGBitmapContextCreateImage(context_);
    CGContextRef target = UIGraphicsGetCurrentContext();
    CGContextSaveGState(target);
    CGContextClipToMask(target, contextBounds_, mask);
    if (inputImage_) drawImageScaled(originalRedraw_ ? originalImage_ : inputImage_);
    CGContextRestoreGState(target);
    originalRedraw_ = false;
}

void TavikEraseRecoverView::drawImageScaled(const std::shared_ptr<UIImage>& image) const {
    if (!image) return;
    const CGSize is = image->size();
    const CGSize vs = frame().size;
    if (is.width <= 0 || is.height <= 0 || vs.width <= 0 || vs.height <= 0) return;
    const CGFloat r = is.width / is.height;
    const CGSize drawn =
        vs.width / vs.height > r ? CGSizeMake(r * vs.height, vs.height) : CGSizeMake(vs.width, vs.width / r);
    image->drawInRect(
        CGRectMake((vs.width - drawn.width) / 2, (vs.height - drawn.height) / 2, drawn.width, drawn.height));
}

void TavikEraseRecoverView::redrawUsingOriginalImage() {
    // A save right after a stroke or an undo, before the view drew again, would otherwise draw a mask that
    // lacks them; the strokes painted now are the ones the next draw would paint.
    paintStrokesIntoMask();
    originalRedraw_ = true;
    drawRect(CGRectZero);
}

// ---- Touches

void TavikEraseRecoverView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    if (touches.empty()) return;
    sendTouchesBegan();
    strokeRefused_ = currentPathIndex_ + 1 >= kMaxPathCount;
    if (strokeRefused_) {
        TLOG_ERROR("Not enough path count...");
        return;
    }
    const UITouch& touch = *touches.front();
    lastLastPoint_ = lastPoint_ = raisedPoint(touch.previousLocationInView(this), brushOffset_);
    currentPoint_ = raisedPoint(touch.locationInView(this), brushOffset_);
    drawBrushGuideCircle(currentPoint_, brushWidth_, brushOffset_);
    showBrushTip(false);

    // Painting again drops the redo tail.
    for (std::int64_t i = currentPathIndex_ + 1; i < pathCount_; ++i) {
        auto& slot = pathArray_[std::size_t(i)];
        if (!slot) TLOG_ERROR("Path[{}] is NULL...", i);
        slot.reset();
    }
    ++currentPathIndex_;
    const auto at = std::size_t(currentPathIndex_);
    pathArray_[at] = CGPathCreateMutable();
    widthArray_[at] = brushWidth_;
    colorArray_[at] = recoverMode_ ? 1.0 : 0.0;
    pathCount_ = currentPathIndex_ + 1;
    setCanForward(false);
    setCanBackward(true);

    firstTouch_ = true;
    touchesMoved(touches, event);
}

void TavikEraseRecoverView::touchesMoved(const UITouchSet& touches, UIEvent*) {
    if (touches.empty() || strokeRefused_ || currentPathIndex_ < 0) return;
    const UITouch& touch = *touches.front();
    const CGPoint loc = raisedPoint(touch.locationInView(this), brushOffset_);
    if (!firstTouch_ && GeometryMath::distanceBetween(loc, currentPoint_) < kEraseMinimumMove) return;
    firstTouch_ = false;
    lastLastPoint_ = lastPoint_;
    lastPoint_ = raisedPoint(touch.previousLocationInView(this), brushOffset_);
    currentPoint_ = loc;
    drawBrushGuideCircle(currentPoint_, brushWidth_, brushOffset_);

    const CGPath segment = smoothedSegment(lastLastPoint_, lastPoint_, currentPoint_);
    auto& path = pathArray_[std::size_t(currentPathIndex_)];
    if (!path) path = CGPathCreateMutable();
    CGPathAddPath(*path, nullptr, segment);
    setNeedsDisplayInRect(getBoundingBox(segment, brushRadius()));
}

void TavikEraseRecoverView::touchesEnded(const UITouchSet&, UIEvent*) {
    strokeRefused_ = false;
    sendTouchesEnded();
    hideBrushTip();
}

// ---- Frame and photo

void TavikEraseRecoverView::setFrame(CGRect frame) {
    originalFrame_ = frame;
    if (inputImage_) frame = GeometryMath::makeRectWithAspectRatioInsideRect(inputImage_->size(), frame);
    if (this->frame() == frame) return;
    UIView::setFrame(frame);
    createBitmapContext();
    setNeedsDisplay();
}

void TavikEraseRecoverView::setInputImage(const std::shared_ptr<UIImage>& image) {
    originalImage_ = image;
    if (!image || image->size().width <= 0 || image->size().height <= 0) {
        if (image) TLOG_ERROR("The photo has no area");
        originalImage_ = inputImage_ = nullptr;
        setNeedsDisplay();
        return;
    }
    const CGRect fit = GeometryMath::makeRectWithAspectRatioInsideRect(image->size(), originalFrame_);
    inputImage_ = useCompressImage() ? UIImageTavik::scaleToSize(image, fit.size) : image;
    if (frame() != fit) {
        UIView::setFrame(fit);
        createBitmapContext();
    }
    setNeedsDisplay();
}

void TavikEraseRecoverView::setUseCompressImage(bool compress) {
    useCompressImageSwitch = compress;
}

bool TavikEraseRecoverView::useCompressImage() {
    return useCompressImageSwitch;
}

// ---- Brush

void TavikEraseRecoverView::setBrushWidth(double width) {
    if (width == brushWidth_) return;
    brushWidth_ = width;
    previewBrushGuide(brushWidth_, brushOffset_);
}

void TavikEraseRecoverView::setBrushOffset(double offset) {
    if (offset == brushOffset_) return;
    brushOffset_ = offset;
    previewBrushGuide(brushWidth_, brushOffset_);
}

// ---- Undo, redo, reset

void TavikEraseRecoverView::clearPathInfo() {
    for (auto& slot : pathArray_)
        slot.reset();
    currentPathIndex_ = -1;
    pathCount_ = 0;
}

void TavikEraseRecoverView::resetDrawing() {
    clearPathInfo();
    createBitmapContext();
    setNeedsDisplay();
    setCanForward(false);
    setCanBackward(false);
}

void TavikEraseRecoverView::forward() {
    if (pathCount_ <= 0 || currentPathIndex_ >= pathCount_ - 1) {
        TLOG_ERROR("Can't forward...");
        return;
    }
    ++currentPathIndex_;
    setCanForward(currentPathIndex_ < pathCount_ - 1);
    setCanBackward(true);
    // The mask stays: the next draw paints only the restored stroke onto it.
    setNeedsDisplay();
}

void TavikEraseRecoverView::backward() {
    if (pathCount_ <= 0 || currentPathIndex_ < 0) {
        TLOG_ERROR("Can't backward...");
        return;
    }
    --currentPathIndex_;
    setCanForward(true);
    setCanBackward(currentPathIndex_ >= 0);
    // A fresh mask: the next draw replays the remaining strokes.
    createBitmapContext();
    setNeedsDisplay();
}

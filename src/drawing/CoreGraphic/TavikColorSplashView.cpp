/*
 * Records finger painting as a list of strokes and replays it in drawRect. The first
 * currentPathCount_ entries of pathInfo_ are visible and the rest are undone strokes waiting for
 * redo, so undo and redo only move the count. A touch appends one stroke, moves extend the last
 * one, and the changed area is marked for redraw. A stroke is either a coloured path or a row of
 * stamps, chosen at touch-down by whether a brush image is set.
 */
#include "drawing/CoreGraphic/TavikColorSplashView.h"

#include <cmath>

#include "foundation/GeometryMath.h"
#include "platform/core/Log.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UITouch.h"

namespace {

// Moves shorter than this from the last painting point are ignored (the first after touch-down is not).
constexpr CGFloat kSplashMinimumMove = 5;

// Lifts the painting point above the finger; drawBrushGuideCircle adds the same offset back to
// place its marker. Stamp strokes are not lifted.
CGPoint raisedBy(CGPoint p, double offset) {
    return CGPointMake(p.x, p.y - offset);
}

CGRect stampRect(CGPoint centre, CGSize size) {
    return CGRectMake(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
}

} // namespace

std::shared_ptr<TavikColorSplashView> TavikColorSplashView::create(CGRect frame) {
    auto view = std::make_shared<TavikColorSplashView>();
    view->initWithFrame(frame);
    return view;
}

void TavikColorSplashView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::clearColor());
    // Not opaque, so what lies behind the view shows through wherever nothing is painted or a
    // clear stroke has erased.
    setOpaque(false);
    setUpBrushGuide(frame);
}

// ---- Drawing

void TavikColorSplashView::drawRect(CGRect rect) {
    if (currentPathCount_ == 0) return;
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSaveGState(context);
    CGContextClipToRect(context, rect);
    int drawPathNum = 0, noDrawPathNum = 0, drawImageNum = 0, noDrawImageNum = 0;
    std::shared_ptr<UIImage> stampImage;
    // The list size is tested too, because touchesBegan raises the count before it appends the
    // stroke.
    for (std::uint64_t i = 0; i < currentPathCount_ && i < pathInfo_.size(); ++i) {
        if (const auto* color = std::get_if<BrushColorInfo>(&pathInfo_[i])) {
            if (!CGRectIntersectsRect(color->brushRect, rect)) {
                ++noDrawPathNum;
                continue;
            }
            ++drawPathNum;
            // Copy replaces what lies under the stroke, alpha included, so a clear stroke erases. The state
            // is restored after it, so stamps keep blending normally.
            CGContextSaveGState(context);
            CGContextAddPath(context, color->brushPath);
            CGContextSetLineCap(context, kCGLineCapRound);
            CGContextSetLineWidth(context, color->brushWidth);
            CGContextSetStrokeColorWithColor(context, color->brushColor);
            CGContextSetBlendMode(context, kCGBlendModeCopy);
            // The whole path is stroked in one call, so a translucent colour is laid down once
            // even where the stroke crosses itself.
            CGContextStrokePath(context);
            CGContextRestoreGState(context);
            continue;
        }
        const auto& stamps = std::get<BrushImageInfo>(pathInfo_[i]);
        // A stroke without an image of its own is drawn with the last one met earlier in the list.
        if (stamps.brushImage) stampImage = stamps.brushImage;
        for (const CGRect& r : stamps.rectArray) {
            if (!CGRectIntersectsRect(r, rect)) {
                ++noDrawImageNum;
                continue;
            }
            ++drawImageNum;
            if (stampImage)
                stampImage->drawInRect(r);
            else
                TLOG_ERROR("Image is nil...");
        }
    }
    CGContextRestoreGState(context);
    TLOG_INFO("drawPathNum={}, noDrawPathNum={}, drawImageNum={} noDrawImageNum={}", drawPathNum,
              noDrawPathNum, drawImageNum, noDrawImageNum);
    if (newForward_) {
        // Cleared before the delegate is called, so an undo is not announced again by later
        // redraws.
        newForward_ = false;
        if (auto d = delegate()) d->tavikColorBaseViewDidFinished(*this, true);
    }
}

// ---- Touches

void TavikColorSplashView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    if (touches.empty()) return;
    sendTouchesBegan();
    // Painting again drops the redo tail, and with it any redo.
    if (pathInfo_.size() > currentPathCount_) {
        // With five strokes and two undone the count is 3, so the entries at 3 and 4 go. This has
        // to come before the count is raised, or one undone stroke would survive.
        pathInfo_.erase(pathInfo_.begin() + std::ptrdiff_t(currentPathCount_), pathInfo_.end());
        setCanForward(false);
    }
    const UITouch& touch = *touches.front();
    lastLastPoint_ = lastPoint_ = touch.previousLocationInView(this);
    currentPoint_ = touch.locationInView(this);
    // Either branch below appends exactly one stroke, which brings the list level with the count
    // again.
    ++currentPathCount_;
    setCanBackward(true);
    if (brushImage_)
        beginStampStroke();
    else
        beginColorStroke(touches, event);
}

void TavikColorSplashView::beginStampStroke() {
    BrushImageInfo stamps;
    // Every stamp stroke keeps its image: one kept only after a change would be lost with an undone stroke.
    stamps.brushImage = brushImage_;
    const CGRect first = stampRect(currentPoint_, brushSize_);
    stamps.rectArray.push_back(first);
    pathInfo_.emplace_back(std::move(stamps));
    setNeedsDisplayInRect(first);
    // From here on lastPoint_ is the centre of the last stamp, the point from which
    // moveStampStroke measures its spacing.
    lastPoint_ = currentPoint_;
}

void TavikColorSplashView::beginColorStroke(const UITouchSet& touches, UIEvent* event) {
    lastLastPoint_ = raisedBy(lastLastPoint_, brushOffset_);
    lastPoint_ = raisedBy(lastPoint_, brushOffset_);
    currentPoint_ = raisedBy(currentPoint_, brushOffset_);
    drawBrushGuideCircle(currentPoint_, brushWidth_, brushOffset_);
    showBrushTip(false);
    // Reached when neither an image nor a colour is set. The black is stored, so later strokes use
    // it as well.
    if (!brushColor_) {
        TLOG_ERROR("self.brushImage & self.brushColor are nil...");
        brushColor_ = UIColor::blackColor();
    }
    BrushColorInfo stroke;
    stroke.brushColor = *brushColor_;
    stroke.brushWidth = brushWidth_;
    stroke.brushPath = CGPathCreateMutable();
    pathInfo_.emplace_back(std::move(stroke));
    // Lets the call below pass the minimum distance, which a touch that has not moved cannot
    // reach. Without it a plain tap would leave an empty path.
    oneTap_ = true;
    // The first segment is laid at the touch point.
    touchesMoved(touches, event);
}

void TavikColorSplashView::touchesMoved(const UITouchSet& touches, UIEvent*) {
    if (touches.empty() || currentPathCount_ == 0 || currentPathCount_ > pathInfo_.size()) return;
    // A move extends the last stroke only if it is of the same kind as the present brush. If the
    // brush kind changes in mid-stroke, the moves are ignored, where std::get in the two methods
    // below would otherwise throw.
    if (brushImage_ && std::holds_alternative<BrushImageInfo>(pathInfo_.back()))
        moveStampStroke(*touches.front());
    else if (!brushImage_ && std::holds_alternative<BrushColorInfo>(pathInfo_.back()))
        moveColorStroke(*touches.front());
}

void TavikColorSplashView::moveColorStroke(const UITouch& touch) {
    const CGPoint loc = raisedBy(touch.locationInView(this), brushOffset_);
    // Measured from the last accepted point, so slow moves add up: 3 points are ignored, but 3
    // more the same way make 6 and are taken.
    if (!oneTap_ && GeometryMath::distanceBetween(loc, currentPoint_) < kSplashMinimumMove) return;
    oneTap_ = false;
    lastLastPoint_ = lastPoint_;
    lastPoint_ = raisedBy(touch.previousLocationInView(this), brushOffset_);
    currentPoint_ = loc;
    drawBrushGuideCircle(currentPoint_, brushWidth_, brushOffset_);

    const CGPath segment = smoothedSegment(lastLastPoint_, lastPoint_, currentPoint_);
    auto& stroke = std::get<BrushColorInfo>(pathInfo_.back());
    CGPathAddPath(stroke.brushPath, nullptr, segment);
    // Only the new piece is marked for redraw, but brushRect is measured over the whole path,
    // since drawRect skips a stroke by that rectangle.
    setNeedsDisplayInRect(getBoundingBox(segment, brushWidth_ / 2));
    stroke.brushRect = getBoundingBox(stroke.brushPath, brushWidth_ / 2);
}

void TavikColorSplashView::moveStampStroke(const UITouch& touch) {
    currentPoint_ = touch.locationInView(this);
    CGFloat d = GeometryMath::distanceBetween(currentPoint_, lastPoint_);
    // Short moves add up: lastPoint stays until the finger is a whole spacing away.
    if (!(imageOffset_ > 0) || d < imageOffset_) return;
    // The distance is at least one spacing here, and the spacing is above zero, so the division is
    // defined and the loop below comes to an end.
    const CGPoint u =
        CGPointMake(float((currentPoint_.x - lastPoint_.x) / d), float((currentPoint_.y - lastPoint_.y) / d));
    auto& stamps = std::get<BrushImageInfo>(pathInfo_.back());
    CGPoint p = lastPoint_;
    // With a spacing of 10 and a move from (0, 0) to (25, 0), stamps land at x 10 and 20.
    // lastPoint_ then becomes (20, 0), and the remaining 5 points count towards the next move.
    do {
        p = CGPointMake(p.x + u.x * imageOffset_, p.y + u.y * imageOffset_);
        const CGRect r = stampRect(p, brushSize_);
        stamps.rectArray.push_back(r);
        setNeedsDisplayInRect(r);
        d -= imageOffset_;
    } while (d >= imageOffset_);
    lastPoint_ = p;
}

void TavikColorSplashView::touchesEnded(const UITouchSet&, UIEvent*) {
    if (brushImage_) return;
    sendTouchesEnded();
    hideBrushTip();
}

// ---- Strokes, undo and redo

void TavikColorSplashView::clearPathInfo() {
    pathInfo_.clear();
    currentPathCount_ = 0;
}

void TavikColorSplashView::resetDrawing() {
    clearPathInfo();
    oneTap_ = false;
    // Cancels an undo notice still waiting for its redraw, which a stroke painted after the reset
    // would otherwise set off.
    newForward_ = false;
    setNeedsDisplay();
    setCanForward(false);
    setCanBackward(false);
}

void TavikColorSplashView::backward() {
    if (pathInfo_.empty() || currentPathCount_ == 0) {
        TLOG_ERROR("Can't backward...");
        return;
    }
    // The stroke stays in the list so that forward can bring it back. Undoing a single stroke
    // leaves the count at 0, with undo off and redo on.
    --currentPathCount_;
    setCanForward(true);
    setCanBackward(currentPathCount_ > 0);
    newForward_ = true;
    setNeedsDisplay();
}

void TavikColorSplashView::forward() {
    if (currentPathCount_ >= pathInfo_.size()) {
        TLOG_ERROR("Can't forward...");
        return;
    }
    ++currentPathCount_;
    setCanForward(currentPathCount_ < pathInfo_.size());
    setCanBackward(true);
    setNeedsDisplay();
}

void TavikColorSplashView::changeColor(UIColor c) {
    setBrushColor(c);
    // Undone strokes are recoloured too, so a redo brings them back in the new colour.
    for (Stroke& stroke : pathInfo_) {
        auto* color = std::get_if<BrushColorInfo>(&stroke);
        // Under the copy mode in drawRect a clear stroke erases, so it is left as it is.
        if (!color || color->brushColor == UIColor::clearColor()) continue;
        // Each stroke keeps its own opacity: one at 0.4 changed to opaque red becomes red at 0.4.
        color->brushColor = UIColor::colorWithRed(c.red(), c.green(), c.blue(), color->brushColor.alpha());
    }
    setNeedsDisplay();
}

// ---- Brush settings

void TavikColorSplashView::setBrushColor(std::optional<UIColor> color) {
    brushColor_ = color;
    // Colour and image exclude each other, because a set image would win at the next touch.
    // Passing no colour leaves the image alone.
    if (color) brushImage_ = nullptr;
}

void TavikColorSplashView::setBrushImage(std::shared_ptr<UIImage> image) {
    brushImage_ = std::move(image);
    if (brushImage_) brushColor_.reset();
}

void TavikColorSplashView::setBrushSize(CGSize s) {
    brushSize_ = s;
    // Fitted to the image set at this moment. setBrushImage does not fit the size again, so the
    // image has to be set before the size.
    if (brushImage_)
        brushSize_ = GeometryMath::makeRectWithAspectRatioInsideRect(brushImage_->size(), {{0, 0}, s}).size;
}

void TavikColorSplashView::setBrushWidth(double width) {
    // An unchanged value returns early, so the guide does not appear. A real change shows it, and
    // it stays until something hides it, such as the end of a colour stroke.
    if (width == brushWidth_) return;
    brushWidth_ = width;
    previewBrushGuide(brushWidth_, brushOffset_);
}

void TavikColorSplashView::setBrushOffset(double offset) {
    if (offset == brushOffset_) return;
    brushOffset_ = offset;
    previewBrushGuide(brushWidth_, brushOffset_);
}

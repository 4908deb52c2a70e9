/*
 * Collects one finger's path as points, shows it as a line and cuts a picture along it. The view
 * must come from createOverImageView, since redraw writes to the shape layer made there. The first
 * touch replaces points_, moves add to it, and the lift closes the outline and calls the delegate,
 * which can then ask for cutImage. The points stay after the lift until another touch replaces
 * them.
 */
#include "platform/ui/UILassoPathView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITouch.h"

namespace {

constexpr CGFloat kLassoLineWidth = 3;

// No points give CGRectNull, not a zero rectangle that would pass for a box at the origin. Points
// (10, 25), (30, 40) and (50, 35) give origin (10, 25) and size 40 by 15.
CGRect lassoBox(const std::vector<CGPoint>& points) {
    if (points.empty()) return CGRectNull;
    CGFloat minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const auto& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

std::shared_ptr<UILassoPathView>
UILassoPathView::createOverImageView(const std::shared_ptr<UIImageView>& imageView) {
    auto view = std::make_shared<UILassoPathView>();
    view->initWithFrame(imageView ? imageView->frame() : CGRectZero);
    view->setBackgroundColor(UIColor::clearColor());
    view->setUserInteractionEnabled(true);
    view->lineLayer_ = std::make_shared<CAShapeLayer>();
    view->lineLayer_->setFillColor(UIColor::clearColor());
    view->lineLayer_->setLineWidth(kLassoLineWidth);
    view->lineLayer_->setLineCap(kCALineCapRound);
    view->lineLayer_->setStrokeColor(view->lineColor_);
    view->layer().addSublayer(view->lineLayer_);
    if (imageView) {
        if (auto parent = imageView->superview()) parent->addSubview(view);
    }
    return view;
}

void UILassoPathView::setLineColor(UIColor color) {
    lineColor_ = color;
    if (lineLayer_) lineLayer_->setStrokeColor(color);
}

// Three points along y = 5 have a box of height 0, so they enclose nothing and don't count.
bool UILassoPathView::hasLine() const {
    const CGRect box = lassoBox(points_);
    return points_.size() >= 3 && !CGRectIsNull(box) && box.size.width > 0 && box.size.height > 0;
}

void UILassoPathView::redraw() {
    CGPath path = CGPathCreateMutable();
    for (std::size_t i = 0; i < points_.size(); ++i) {
        if (i == 0)
            CGPathMoveToPoint(path, nullptr, points_[i].x, points_[i].y);
        else
            CGPathAddLineToPoint(path, nullptr, points_[i].x, points_[i].y);
    }
    // The outline stays open while the finger is down, so touchesEnded has to clear drawing_
    // before it calls redraw.
    if (!drawing_ && points_.size() >= 3) CGPathCloseSubpath(path);
    lineLayer_->setPath(path);
}

void UILassoPathView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    // A set of two or more touches is ignored and leaves the previous line as it was.
    if (touches.size() != 1) return;
    drawing_ = true;
    points_ = {touches.front()->locationInView(this)};
    redraw();
}

void UILassoPathView::touchesMoved(const UITouchSet& touches, UIEvent*) {
    if (!drawing_ || touches.empty()) return;
    points_.push_back(touches.front()->locationInView(this));
    redraw();
}

void UILassoPathView::touchesEnded(const UITouchSet& touches, UIEvent*) {
    if (!drawing_) return;
    if (!touches.empty()) {
        const CGPoint last = touches.front()->locationInView(this);
        // A finger that lifts where it last moved adds no second copy of that point.
        if (points_.empty() || last.x != points_.back().x || last.y != points_.back().y)
            points_.push_back(last);
    }
    drawing_ = false;
    redraw();
    if (auto d = delegate()) d->lassoPathViewDidEndLine(*this);
}

void UILassoPathView::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    // A cancelled touch ends the line as a lift does, delegate call included.
    touchesEnded(touches, event);
}

std::shared_ptr<UIImage> UILassoPathView::cutImage(const UIImageView& imageView) const {
    const auto& image = imageView.image();
    if (!image || !hasLine()) {
        TLOG_ERROR("Lasso: no picture or no closed line to cut along");
        return nullptr;
    }
    const CGSize viewSize = bounds().size;
    if (!(viewSize.width > 0 && viewSize.height > 0)) return nullptr;
    // Pixels of the picture per point of this view (the image view shows the whole picture in its frame).
    const CGFloat width = image->size().width * image->scale();
    const CGFloat height = image->size().height * image->scale();
    // A 1000 by 800 pixel picture in a 500 by 400 view gives sx = sy = 2, so the line point (30,
    // 40) is pixel (60, 80).
    const CGFloat sx = width / viewSize.width;
    const CGFloat sy = height / viewSize.height;
    const CGRect whole = CGRectMake(0, 0, width, height);
    // The intersection drops what was drawn past the picture's edge; CGRectIntegral then rounds
    // outwards to whole pixels for the context size.
    const CGRect box = CGRectIntegral(
        CGRectIntersection(CGRectMake(lassoBox(points_).origin.x * sx, lassoBox(points_).origin.y * sy,
                                      lassoBox(points_).size.width * sx, lassoBox(points_).size.height * sy),
                           whole));
    if (CGRectIsNull(box) || CGRectIsEmpty(box)) {
        TLOG_ERROR("Lasso: the line's box lies outside the picture");
        return nullptr;
    }
    // At scale 1 one unit is one pixel, and false keeps the alpha channel that the transparent
    // surround needs.
    UIGraphicsBeginImageContextWithOptions(box.size, false, 1);
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return nullptr;
    CGPath path = CGPathCreateMutable();
    for (std::size_t i = 0; i < points_.size(); ++i) {
        // Shifts the path so the box's corner is (0, 0): with a box at (20, 50), pixel (60, 80)
        // lands at (40, 30).
        const CGFloat x = points_[i].x * sx - box.origin.x;
        const CGFloat y = points_[i].y * sy - box.origin.y;
        if (i == 0)
            CGPathMoveToPoint(path, nullptr, x, y);
        else
            CGPathAddLineToPoint(path, nullptr, x, y);
    }
    CGPathCloseSubpath(path);
    CGContextAddPath(context, path);
    // The clip limits later drawing only, so it has to come before drawInRect.
    CGContextClip(context);
    image->drawInRect(CGRectMake(-box.origin.x, -box.origin.y, width, height));
    auto cut = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return cut;
}

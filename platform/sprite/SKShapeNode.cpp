/*
 * Builds nodes that draw a path and works out the rectangle they cover. Each factory turns its
 * shape into a path and ends in the one-argument shapeNodeWithPath, which stores it; the OfSize
 * and circle factories first make a rectangle centred on the origin. contentRect is computed from
 * the current path and stroke at each call, so later changes to them need no refresh.
 */
#include "platform/sprite/SKShapeNode.h"

SKShapeNode::SKShapeNode() = default;

std::shared_ptr<SKShapeNode> SKShapeNode::shapeNodeWithPath(const CGPath& path) {
    auto shape = std::make_shared<SKShapeNode>();
    shape->path_ = path;
    return shape;
}

std::shared_ptr<SKShapeNode> SKShapeNode::shapeNodeWithPath(const CGPath& path, bool centered) {
    if (!centered || path.isEmpty()) {
        return shapeNodeWithPath(path);
    }
    // A box at (10, 20) of size 40 x 20 has its middle at (30, 30), so the path moves by (-30,
    // -30).
    const CGRect box = CGPathGetPathBoundingBox(path);
    const CGAffineTransform t = CGAffineTransformMakeTranslation(-CGRectGetMidX(box), -CGRectGetMidY(box));
    return shapeNodeWithPath(CGPathCreateCopyByTransformingPath(path, &t));
}

std::shared_ptr<SKShapeNode> SKShapeNode::shapeNodeWithRect(CGRect rect) {
    return shapeNodeWithPath(CGPathCreateWithRect(rect));
}

std::shared_ptr<SKShapeNode> SKShapeNode::shapeNodeWithRect(CGRect rect, CGFloat cornerRadius) {
    // A zero or negative radius gives a plain rectangle.
    if (cornerRadius <= 0) {
        return shapeNodeWithRect(rect);
    }
    return shapeNodeWithPath(CGPathCreateWithRoundedRect(rect, cornerRadius, cornerRadius));
}

std::shared_ptr<SKShapeNode> SKShapeNode::shapeNodeWithRectOfSize(CGSize size) {
    return shapeNodeWithRect(CGRectMake(-size.width / 2, -size.height / 2, size.width, size.height));
}

std::shared_ptr<SKShapeNode> SKShapeNode::shapeNodeWithRectOfSize(CGSize size, CGFloat cornerRadius) {
    return shapeNodeWithRect(CGRectMake(-size.width / 2, -size.height / 2, size.width, size.height),
                             cornerRadius);
}

std::shared_ptr<SKShapeNode> SKShapeNode::shapeNodeWithCircleOfRadius(CGFloat radius) {
    return shapeNodeWithEllipseInRect(CGRectMake(-radius, -radius, 2 * radius, 2 * radius));
}

std::shared_ptr<SKShapeNode> SKShapeNode::shapeNodeWithEllipseOfSize(CGSize size) {
    return shapeNodeWithEllipseInRect(CGRectMake(-size.width / 2, -size.height / 2, size.width, size.height));
}

std::shared_ptr<SKShapeNode> SKShapeNode::shapeNodeWithEllipseInRect(CGRect rect) {
    return shapeNodeWithPath(CGPathCreateWithEllipseInRect(rect));
}

CGRect SKShapeNode::contentRect() const {
    if (path_.isEmpty()) {
        return CGRectNull;
    }
    const CGRect box = CGPathGetPathBoundingBox(path_);
    if (CGRectIsNull(box)) {
        return CGRectNull;
    }
    // A negative inset widens the box: a line width of 4 adds 2 on each side. A fully transparent
    // stroke or a width of zero adds nothing.
    const CGFloat half = lineWidth_ > 0 && strokeColor_.alpha() > 0 ? lineWidth_ / 2 : 0;
    return CGRectInset(box, -half, -half);
}

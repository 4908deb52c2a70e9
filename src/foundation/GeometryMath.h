#pragma once
// Vector products and angles, point tests against segments, aspect-fit and aspect-enclosing rects, the
// fit-or-fill size rule of image scaling, and small point, rect and random helpers. Stateless; called from
// per-frame and per-touch code, so nothing allocates except the circle path, the shuffled array and the
// log line of the enclosing rect. Steps marked "single precision" are computed in 32-bit floats.

#include "platform/core/Random.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <vector>

class GeometryMath {
public:
    // ---- Vectors and points (a point stands for a vector where one is meant).
    static CGFloat dotProduct(CGPoint u, CGPoint v) { return u.x * v.x + u.y * v.y; }
    static CGFloat crossProduct(CGPoint u, CGPoint v) { return u.x * v.y - u.y * v.x; }
    // The angle between the vectors, 0 ... pi; lengths in single precision. NaN for a zero vector.
    static CGFloat intersectAngle(CGPoint u, CGPoint v);
    // The angle from u to v, 0 ... 2 pi.
    static CGFloat crossAngle(CGPoint u, CGPoint v);
    // Whether p projects onto the segment from q to r, ends included.
    static bool isPointBetween(CGPoint p, CGPoint q, CGPoint r);
    // Whether p lies at the limit q or beyond it, seen from the reference r.
    static bool isPointExceed(CGPoint p, CGPoint q, CGPoint r);
    // The signed area of the triangle; positive when a, b, c turn counter-clockwise (y up).
    static CGFloat areaForPointA(CGPoint a, CGPoint b, CGPoint c);
    // Square root in single precision.
    static CGFloat distanceBetween(CGPoint p, CGPoint destPoint);
    static CGPoint midPoint(CGPoint p, CGPoint end) { return {(p.x + end.x) * 0.5, (p.y + end.y) * 0.5}; }
    static CGPoint movePoint(CGPoint p, CGFloat dx, CGFloat dy) { return {p.x + dx, p.y + dy}; }
    // A point of y-down coordinates in the y-up coordinates of a frame of that size.
    static CGPoint fromUItoQuartz(CGPoint p, CGSize frameSize) { return {p.x, frameSize.height - p.y}; }
    static CGPoint scalePoint(CGPoint p, CGSize previousSize, CGSize currentSize);
    // The angle swept from `from` to `to` around the centre, positive clockwise on screen.
    static CGFloat rotationFromPoint(CGPoint from, CGPoint toPoint, CGPoint centerPoint);
    static CGFloat rotationFromTransform(const CGAffineTransform& transform);

    // ---- Rects and sizes.
    // The largest rect of the aspect size's ratio inside the bounding rect, centred on it.
    static CGRect makeRectWithAspectRatioInsideRect(CGSize aspectRatio, CGRect boundingRect);
    // The smallest rect of the aspect ratio that encloses the inner rect (made integral), centred on it.
    static CGRect makeRectWithAspectRatioOutsideRect(CGSize aspectRatio, CGRect innerRect);
    static CGRect swapWidthAndHeight(CGRect rect);
    // dest moved by plus source's origin.
    static CGRect addOriginWithSource(CGRect source, CGRect andDest);
    // dest moved by minus source's origin: an absolute rect made relative to a parent framed by source.
    static CGRect subOriginWithSource(CGRect source, CGRect andDest);
    // The size an image of `originalSize` is drawn at in `toSize`: unchanged when it already fits and small
    // images are not scaled; otherwise the whole image inside the target (fit) or the target covered (fill).
    static CGSize scaleOriginalSize(CGSize originalSize, CGSize toSize, bool withFit, bool scaleSmallImage);
    // A square centred on (x, y).
    static CGRect makeSquare(CGFloat x, CGFloat y, CGFloat size);
    static CGRect makeSquare(CGPoint centre, CGFloat size) { return makeSquare(centre.x, centre.y, size); }
    static CGFloat getHypotenuse(CGRect rect);
    static CGFloat getWidthRate(CGRect rect);
    static CGFloat getHeightRate(CGRect rect);
    static CGRect changeRectWidth(CGRect rect, CGFloat width);
    static CGRect changeRectHeight(CGRect rect, CGFloat height);
    // A new path holding one full circle around the centre, from angle 0 to 2 pi, clockwise on screen.
    static CGPath makeCircleAtLocation(CGPoint location, CGFloat radius);

    // ---- Random, from the process's one seedable source.
    // A uniform integer from `from` to `to`, both included.
    static std::int32_t getRandomNumber(std::int32_t from, std::int32_t to);
    // A new array with the same items in random order.
    template <typename T> static std::vector<T> randomArray(const std::vector<T>& array);
};

template <typename T> std::vector<T> GeometryMath::randomArray(const std::vector<T>& array) {
    std::vector<T> work(array);
    std::vector<T> result;
    result.reserve(work.size());
    while (!work.empty()) {
        // Pick one of the rest; the last item fills the hole, so each step costs O(1).
        const std::size_t k = arc4random() % std::uint32_t(work.size());
        result.push_back(std::move(work[k]));
        if (k + 1 != work.size()) work[k] = std::move(work.back());
        work.pop_back();
    }
    return result;
}

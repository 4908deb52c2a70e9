#pragma once
// A Core Graphics drawing context over a Cairo image surface.
//
// Coordinates are UIKit's: origin at the top left, y growing downwards, one unit = one point; a context
// made with a scale s has s x s pixels per point. Images drawn with CGContextDrawImage appear upright in
// these coordinates (no flip is needed or wanted) and show their raw pixels, ignoring orientation;
// UIImage::drawInRect honours the orientation.
// Pixels are premultiplied; CGBitmapContextCreateImage answers them as premultiplied RGBA.
// Every function accepts a null context and then does nothing (answering a zero value).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/CGGradient.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

class UIImage;

enum CGBlendMode {
    kCGBlendModeNormal,
    kCGBlendModeMultiply,
    kCGBlendModeScreen,
    kCGBlendModeOverlay,
    kCGBlendModeDarken,
    kCGBlendModeLighten,
    kCGBlendModeColorDodge,
    kCGBlendModeColorBurn,
    kCGBlendModeSoftLight,
    kCGBlendModeHardLight,
    kCGBlendModeDifference,
    kCGBlendModeExclusion,
    kCGBlendModeHue,
    kCGBlendModeSaturation,
    kCGBlendModeColor,
    kCGBlendModeLuminosity,
    kCGBlendModeClear,
    kCGBlendModeCopy,
    kCGBlendModeSourceIn,
    kCGBlendModeSourceOut,
    kCGBlendModeSourceAtop,
    kCGBlendModeDestinationOver,
    kCGBlendModeDestinationIn,
    kCGBlendModeDestinationOut,
    kCGBlendModeDestinationAtop,
    kCGBlendModeXOR,
    kCGBlendModePlusDarker, // Cairo has no plus-darker: drawn as multiply
    kCGBlendModePlusLighter,
};

enum CGLineCap { kCGLineCapButt, kCGLineCapRound, kCGLineCapSquare };
enum CGLineJoin { kCGLineJoinMiter, kCGLineJoinRound, kCGLineJoinBevel };
enum CGPathDrawingMode { kCGPathFill, kCGPathEOFill, kCGPathStroke, kCGPathFillStroke, kCGPathEOFillStroke };
enum CGInterpolationQuality {
    kCGInterpolationDefault,
    kCGInterpolationNone,
    kCGInterpolationLow,
    kCGInterpolationMedium,
    kCGInterpolationHigh
};

class CGContext {
public:
    // A transparent bitmap of pixelWidth x pixelHeight pixels, `scale` pixels per unit; nullptr (logged)
    // for sizes that are not positive or too large.
    static std::shared_ptr<CGContext> create(int pixelWidth, int pixelHeight, CGFloat scale = 1,
                                             bool opaque = false);
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    // An 8-bit grey bitmap without alpha: it starts black, paint keeps only its brightness, and its pixels
    // and images are opaque grey (red = green = blue), so an image of it serves as a clip mask.
    static std::shared_ptr<CGContext> createGray(int pixelWidth, int pixelHeight);

    int pixelWidth() const;
    int pixelHeight() const;
    CGFloat scale() const;
    bool isOpaque() const;
    bool isGray() const;
    // The size in units (pixels / scale).
    CGSize size() const;
    // Premultiplied RGBA, row-major; opaque contexts answer alpha 255 everywhere.
    std::vector<std::uint8_t> copyPixels() const;
    // The same pixels from a context its caller is done with: when nobody else holds it, its bitmap is
    // turned into them in place and handed over, so that no second bitmap is made; else they are copied.
    static std::vector<std::uint8_t> takePixels(std::shared_ptr<CGContext>&& context);
    // One pixel as premultiplied RGBA (0 outside the bitmap), mostly for tests.
    std::uint32_t pixelAt(int x, int y) const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    CGContext();
    std::unique_ptr<Impl> impl_;
};

using CGContextRef = std::shared_ptr<CGContext>;

// Bitmap contexts.
CGContextRef CGBitmapContextCreate(int pixelWidth, int pixelHeight);
// The device-grey bitmap without alpha (see CGContext::createGray).
CGContextRef CGBitmapContextCreateGray(int pixelWidth, int pixelHeight);
std::shared_ptr<UIImage> CGBitmapContextCreateImage(const CGContextRef& c); // scale 1
int CGBitmapContextGetWidth(const CGContextRef& c);
int CGBitmapContextGetHeight(const CGContextRef& c);
// The bitmap's own memory, for pixel code that works on it in place: rows of CGBitmapContextGetBytesPerRow
// bytes, each pixel a premultiplied 32-bit ARGB word in the machine's byte order (on little-endian machines
// the bytes are blue, green, red, alpha). Drawing before the call shows in the memory, and changes made to it
// show in later drawing and reads. An opaque context's alpha byte means nothing. nullptr for a null context.
void* CGBitmapContextGetData(const CGContextRef& c);
std::size_t CGBitmapContextGetBytesPerRow(const CGContextRef& c);

// Graphics state.
void CGContextSaveGState(const CGContextRef& c);
void CGContextRestoreGState(const CGContextRef& c);
void CGContextTranslateCTM(const CGContextRef& c, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(const CGContextRef& c, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(const CGContextRef& c, CGFloat angle);
void CGContextConcatCTM(const CGContextRef& c, CGAffineTransform transform);
// From units to pixels, including the context's scale.
CGAffineTransform CGContextGetCTM(const CGContextRef& c);
void CGContextSetFillColorWithColor(const CGContextRef& c, const UIColor& color);
void CGContextSetStrokeColorWithColor(const CGContextRef& c, const UIColor& color);
void CGContextSetRGBFillColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetRGBStrokeColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetGrayFillColor(const CGContextRef& c, CGFloat gray, CGFloat a);
void CGContextSetGrayStrokeColor(const CGContextRef& c, CGFloat gray, CGFloat a);
void CGContextSetLineWidth(const CGContextRef& c, CGFloat width);
void CGContextSetLineCap(const CGContextRef& c, CGLineCap cap);
void CGContextSetLineJoin(const CGContextRef& c, CGLineJoin join);
void CGContextSetMiterLimit(const CGContextRef& c, CGFloat limit);
// An empty pattern turns dashing off.
void CGContextSetLineDash(const CGContextRef& c, CGFloat phase, const std::vector<CGFloat>& lengths);
void CGContextSetAlpha(const CGContextRef& c, CGFloat alpha);
void CGContextSetBlendMode(const CGContextRef& c, CGBlendMode mode);
// Later painting casts a shadow: offset (y down) and blur in the context's units, not affected by the current
// transform; a clear colour turns shadows off.
void CGContextSetShadowWithColor(const CGContextRef& c, CGSize offset, CGFloat blur, const UIColor& color);
// Black at one third alpha.
void CGContextSetShadow(const CGContextRef& c, CGSize offset, CGFloat blur);
void CGContextSetInterpolationQuality(const CGContextRef& c, CGInterpolationQuality quality);
void CGContextSetShouldAntialias(const CGContextRef& c, bool antialias);

// The current path (in the units in effect when each element is added).
void CGContextBeginPath(const CGContextRef& c);
void CGContextMoveToPoint(const CGContextRef& c, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(const CGContextRef& c, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(const CGContextRef& c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y,
                              CGFloat x, CGFloat y);
void CGContextAddQuadCurveToPoint(const CGContextRef& c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y);
void CGContextAddArc(const CGContextRef& c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, bool clockwise);
void CGContextAddArcToPoint(const CGContextRef& c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius);
void CGContextClosePath(const CGContextRef& c);
void CGContextAddRect(const CGContextRef& c, CGRect rect);
void CGContextAddRects(const CGContextRef& c, const std::vector<CGRect>& rects);
void CGContextAddLines(const CGContextRef& c, const std::vector<CGPoint>& points);
void CGContextAddEllipseInRect(const CGContextRef& c, CGRect rect);
void CGContextAddPath(const CGContextRef& c, const CGPath& path);
bool CGContextIsPathEmpty(const CGContextRef& c);
CGPoint CGContextGetPathCurrentPoint(const CGContextRef& c);
CGRect CGContextGetPathBoundingBox(const CGContextRef& c);
// The current path in user units.
CGPath CGContextCopyPath(const CGContextRef& c);

// Painting the current path; each one consumes the path.
void CGContextFillPath(const CGContextRef& c);
void CGContextEOFillPath(const CGContextRef& c);
void CGContextStrokePath(const CGContextRef& c);
void CGContextDrawPath(const CGContextRef& c, CGPathDrawingMode mode);

// Painting shapes without touching the current path.
void CGContextFillRect(const CGContextRef& c, CGRect rect);
void CGContextFillRects(const CGContextRef& c, const std::vector<CGRect>& rects);
void CGContextStrokeRect(const CGContextRef& c, CGRect rect);
void CGContextStrokeRectWithWidth(const CGContextRef& c, CGRect rect, CGFloat width);
// Makes the rectangle transparent, whatever the blend mode.
void CGContextClearRect(const CGContextRef& c, CGRect rect);
void CGContextFillEllipseInRect(const CGContextRef& c, CGRect rect);
void CGContextStrokeEllipseInRect(const CGContextRef& c, CGRect rect);
// Pairs of points, one segment per pair.
void CGContextStrokeLineSegments(const CGContextRef& c, const std::vector<CGPoint>& points);

// Clipping; each clip intersects the current one and lasts until the state is restored.
void CGContextClip(const CGContextRef& c);
void CGContextEOClip(const CGContextRef& c);
void CGContextClipToRect(const CGContextRef& c, CGRect rect);
void CGContextClipToRects(const CGContextRef& c, const std::vector<CGRect>& rects);
// Clips to `rect` and, inside it, to the mask stretched over it: its alpha when it has transparency,
// otherwise its brightness (white paints, black masks out).
void CGContextClipToMask(const CGContextRef& c, CGRect rect, const std::shared_ptr<UIImage>& mask);
CGRect CGContextGetClipBoundingBox(const CGContextRef& c);

// Gradients paint the whole clip area.
void CGContextDrawLinearGradient(const CGContextRef& c, const CGGradient& gradient, CGPoint startPoint,
                                 CGPoint endPoint, unsigned options);
void CGContextDrawRadialGradient(const CGContextRef& c, const CGGradient& gradient, CGPoint startCenter,
                                 CGFloat startRadius, CGPoint endCenter, CGFloat endRadius, unsigned options);

// Later drawing goes to a transparent layer that is composited, with the alpha and blend mode in effect
// at the start, when the layer ends. Inside the layer alpha is 1, the blend mode normal and there is no
// shadow.
void CGContextBeginTransparencyLayer(const CGContextRef& c);
void CGContextEndTransparencyLayer(const CGContextRef& c);

// The image's pixels stretched over `rect`, under the current transform; orientation is ignored.
void CGContextDrawImage(const CGContextRef& c, CGRect rect, const std::shared_ptr<UIImage>& image);
// The image repeated from the rect's origin over the whole clip area, one copy per `rect` size.
void CGContextDrawTiledImage(const CGContextRef& c, CGRect rect, const std::shared_ptr<UIImage>& image);

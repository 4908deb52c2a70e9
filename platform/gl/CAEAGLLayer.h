#pragma once
// The layer of a GL view: what the view's OpenGL ES context presents is its picture. A GL view answers this
// layer from UIView::makeLayer. Its drawable is the renderbuffer an EAGLContext gave storage from it
// (bounds times contentsScale pixels, RGBA8); presentRenderbuffer hands the layer that drawable, which is
// read back, top row first, when the picture is first asked for, and the host draws the picture over the
// bounds as one quad (no Cairo pass). A canvas presents after every stroke segment, far more often than a
// host draws a frame (and a canvas in no window is never drawn): the 11 MB read of a phone-sized picture is
// paid only for the pictures somebody looks at. Of a drawable far larger than what a frame shows of it (a
// canvas zoomed to the device's limit), the host reads only the part shown and a margin around it.
//
// A present may say which pixels it changed (a stroke segment paints a brush-sized patch): a host that keeps
// the picture in a texture of its own asks what changed since the present it holds, and reads only that.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CALayer.h"

class UIImage;

inline const std::string kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
inline const std::string kEAGLColorFormatRGB565 = "EAGLColorFormatRGB565";

struct EAGLDrawableProperties {
    // The platform keeps nothing between presents unless asked; our drawable is a plain renderbuffer, which
    // always keeps its pixels, so this is recorded only.
    bool retainedBacking = false;
    std::string colorFormat = kEAGLColorFormatRGBA8;
};

class CAEAGLLayer : public CALayer {
public:
    explicit CAEAGLLayer(UIView& view);

    // An opaque layer's picture is shown without blending, whatever its alpha says.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    const EAGLDrawableProperties& drawableProperties() const { return properties_; }
    void setDrawableProperties(EAGLDrawableProperties properties) { properties_ = std::move(properties); }
    // Pixels per point of the drawable: the view's content scale.
    CGFloat contentsScale() const;

    // The picture last presented (nullptr before the first present; the one before when a presented drawable
    // can no longer be read back).
    const std::shared_ptr<UIImage>& presentedImage() const;
    // Shows a new picture.
    void present(std::shared_ptr<UIImage> image);
    // Reads the drawable's pixels in a rectangle (pixels, row 0 at the top of the picture; nullopt: all of
    // them), top row first; nullptr when the drawable is gone.
    using DrawableReader = std::function<std::shared_ptr<UIImage>(std::optional<CGRect> pixels)>;
    // Shows a new picture that `read` gives when it is first asked for (its drawable keeps it until then).
    // `changed`: the only pixels that differ from the picture presented before (nullopt: any may).
    // `pixelSize`: the drawable's (zero: not known), so that a host may read only the part it shows.
    void present(DrawableReader read, std::optional<CGRect> changed = std::nullopt,
                 CGSize pixelSize = CGSizeZero);

    // Presents so far (each one, the image overload included, counts).
    std::uint64_t presentCount() const { return presents_; }
    // The pixel size of the drawable the last present came from; zero when not known (a picture presented
    // as an image, or a present that did not say).
    CGSize presentedPixelSize() const { return presentedPixels_; }
    // The pixels that may differ between present `count` and the last one: the union of what the presents
    // since then changed; empty when nothing did; nullopt when any pixel may have (a present that did not
    // say, a new drawable, or `count` too long ago).
    std::optional<CGRect> changedSince(std::uint64_t count) const;
    // The last present's pixels in `pixels` (row 0 at the top), read now from its drawable; nullptr when no
    // drawable holds it any more.
    std::shared_ptr<UIImage> readPresented(CGRect pixels) const;
    // The last present's whole picture read now and not kept (the host uploads it and lets it go: a canvas
    // zoomed to the device's limit is a picture of 64 MB); presentedImage() when no drawable holds it.
    std::shared_ptr<UIImage> readPresented() const;
    // A drawable was given new storage: what it held before says nothing about its next picture.
    void drawableReplaced();

private:
    void presented(std::optional<CGRect> changed);

    bool opaque_ = false;
    EAGLDrawableProperties properties_;
    mutable std::shared_ptr<UIImage> presented_;
    mutable DrawableReader pendingRead_;
    DrawableReader reader_; // the last present's drawable, for reads in part
    std::uint64_t presents_ = 0;
    CGSize presentedPixels_ = CGSizeZero;
    bool replaced_ = false; // the next present changes everything, whatever it says
    // What the latest presents changed, oldest first; presents before these count as changing everything.
    std::deque<std::optional<CGRect>> changes_;
};

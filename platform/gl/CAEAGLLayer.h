#pragma once
// The layer of a GL view: what the view's OpenGL ES context presents is its picture. A GL view answers this
// layer from UIView::makeLayer. Its drawable is the renderbuffer an EAGLContext gave storage from it
// (bounds times contentsScale pixels, RGBA8); presentRenderbuffer hands the layer that drawable, which is read
// back, top row first, when the picture is first asked for, and the host draws the picture over the bounds as
// one quad (no Cairo pass). A canvas presents after every stroke segment, far more often than a host draws a
// frame (and a canvas in no window is never drawn): the 11 MB read of a phone-sized picture is paid only for
// the pictures somebody looks at.

#include <functional>
#include <memory>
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
    // Shows a new picture that `read` gives when it is first asked for (its drawable keeps it until then).
    void present(std::function<std::shared_ptr<UIImage>()> read);

private:
    bool opaque_ = false;
    EAGLDrawableProperties properties_;
    mutable std::shared_ptr<UIImage> presented_;
    mutable std::function<std::shared_ptr<UIImage>()> pendingRead_;
};

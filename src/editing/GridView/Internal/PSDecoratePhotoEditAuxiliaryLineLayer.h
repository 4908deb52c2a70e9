#pragma once
// A white thirds guide with a frame inset by 1 point, drawn over a layer's bounds. It draws into whatever
// context it is given (a view's drawRect or an image context); nothing of the decorate views shows it yet,
// the controller only keeps a slot for one.

#include "platform/graphics/CGContext.h"
#include "platform/graphics/Geometry.h"

class PSDecoratePhotoEditAuxiliaryLineLayer {
public:
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds) { bounds_ = bounds; }

    // Two lines across at the thirds of the height, two down at the thirds of the width, and the
    // bounds inset by 1, stroked once in white at width 1.
    void drawInContext(const CGContextRef& context) const;

private:
    CGRect bounds_;
};

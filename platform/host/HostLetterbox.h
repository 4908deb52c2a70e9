#pragma once
// Where the app's picture lies in a window the desktop may have resized to any shape: scaled to fit,
// centred, the rest left as bars. The same transform maps the mouse back to the app's points, so a touch
// lands where it is seen.
//
//     const HostLetterbox box = HostLetterbox::fit(CGSizeMake(414, 736), CGSizeMake(700, 1100));
//     CGPoint point = box.toContent(mouse); // in the app's points; outside the picture over a bar

#include "platform/graphics/Geometry.h"

struct HostLetterbox {
    // The picture's rectangle in the area's units (pixels or window coordinates) and the area units per
    // point. An empty content or area gives an empty rectangle and a scale of 0.
    CGRect rect = CGRectZero;
    CGFloat scale = 0;

    // Fits `content` (points) into `area`, keeping its shape. The rectangle's corners are whole units, so
    // drawing into it needs no half pixels.
    static HostLetterbox fit(CGSize content, CGSize area);

    // An area point as a point of the picture.
    CGPoint toContent(CGPoint areaPoint) const;
    // Whether the picture covers the whole area (no bars); never for an empty one.
    bool fills(CGSize area) const;
};

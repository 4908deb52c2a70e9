#pragma once
// Internal to the image tools: one drawing into a new image context, closed again whatever happens.

#include <functional>
#include <memory>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/Geometry.h"

class UIImage;

namespace PSImageContext {

// Opens an image context of `size` points at `scale` (0: the main screen's), runs `draw` in it and answers
// the context's image; nullptr (logged by UIGraphics) when the context cannot be made.
std::shared_ptr<UIImage> drawImage(CGSize size, bool opaque, CGFloat scale,
                                   const std::function<void(const CGContextRef&)>& draw);

// Opens a context as above and leaves it current; false when it cannot be made (nothing to close then).
bool begin(CGSize size, bool opaque, CGFloat scale);

} // namespace PSImageContext

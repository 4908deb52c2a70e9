#include "drawing/UIImage/PSTools/PSImageContext.h"

#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"

namespace PSImageContext {

bool begin(CGSize size, bool opaque, CGFloat scale) {
    // A context that cannot be made pushes nothing: the top of the stack is then still the caller's.
    const CGContextRef outer = UIGraphicsGetCurrentContext();
    UIGraphicsBeginImageContextWithOptions(size, opaque, scale);
    const CGContextRef opened = UIGraphicsGetCurrentContext();
    return opened && opened != outer;
}

std::shared_ptr<UIImage> drawImage(CGSize size, bool opaque, CGFloat scale,
                                   const std::function<void(const CGContextRef&)>& draw) {
    if (!begin(size, opaque, scale)) return nullptr;
    draw(UIGraphicsGetCurrentContext());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

} // namespace PSImageContext

#pragma once
// UIKit's image contexts: a per-thread stack of current drawing contexts.

#include <functional>
#include <memory>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/Geometry.h"

class UIImage;

// Pushes a new bitmap context of size x scale pixels; scale 0 or less means the default scale (the main
// screen's, set by the UI layer). An opaque context starts black and answers opaque images.
// An empty size logs an error and pushes nothing.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
void UIGraphicsBeginImageContext(CGSize size); // not opaque, scale 1
// Pushes an image context whose bitmap is made only when drawing code first asks for the current context
// (or its image), and then handed to `prepare` (to place the drawing); most views of a screen draw nothing,
// and the bitmap of a large one costs more than the rest of its rendering. False (logged, nothing pushed)
// for a size that cannot have a bitmap.
bool UIGraphicsBeginDeferredImageContext(CGSize size, bool opaque, CGFloat scale,
                                         std::function<void(const CGContextRef&)> prepare);
// Whether the current image context has its bitmap (always, unless it is deferred and nobody asked).
bool UIGraphicsCurrentImageContextIsMade();
// The top of this thread's stack, or nullptr.
CGContextRef UIGraphicsGetCurrentContext();
// The image of the current image context at its scale; nullptr when the current context is not one.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
// Pops the current image context.
void UIGraphicsEndImageContext();
// Both, for drawing code done with the current image context: handed the caller's own reference to it (if
// it kept one), its bitmap becomes the image in place rather than being copied (CGContext::takePixels).
// nullptr (logged) when the current context is not an image context.
std::shared_ptr<UIImage> UIGraphicsGetImageAndEndImageContext(CGContextRef drawnWith = nullptr);
// Makes any context current for drawing code (UIView drawRect) and back.
void UIGraphicsPushContext(const CGContextRef& c);
void UIGraphicsPopContext();

// The scale used when 0 is asked for (1 until the UI layer sets its main screen's).
void UIGraphicsSetDefaultScale(CGFloat scale);
CGFloat UIGraphicsGetDefaultScale();

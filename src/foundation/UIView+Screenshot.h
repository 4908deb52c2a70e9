#pragma once
// A view's layer rendered into an image, optionally redrawn to the shape of a reference image.

#include <memory>

class UIView;
class UIImage;

namespace UIViewScreenshot {

// The view as shown now, in a transparent bitmap of its bounds at the main screen's scale; nullptr
// (logged) for a view without area.
std::shared_ptr<UIImage> imageByRenderingView(const std::shared_ptr<UIView>& view);
// With useReference, the snapshot is redrawn at the largest size of the view's aspect ratio that fits the
// reference image's size in screen points (turned to lie the same way as the view when the view is wide).
std::shared_ptr<UIImage> imageByRenderingView(const std::shared_ptr<UIView>& view, bool useReference,
                                              const std::shared_ptr<UIImage>& referencedImage);

} // namespace UIViewScreenshot

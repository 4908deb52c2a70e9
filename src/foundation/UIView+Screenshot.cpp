/*
 * Renders a view at the screen's scale and, when asked, resizes the result to fit a reference
 * image.
 */
#include "foundation/UIView+Screenshot.h"

#include "foundation/GeometryMath.h"
#include "foundation/UIImage+Tavik.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"

#include <utility>

namespace UIViewScreenshot {

std::shared_ptr<UIImage> imageByRenderingView(const std::shared_ptr<UIView>& view) {
    return imageByRenderingView(view, false, nullptr);
}

std::shared_ptr<UIImage> imageByRenderingView(const std::shared_ptr<UIView>& view, bool useReference,
                                              const std::shared_ptr<UIImage>& referencedImage) {
    if (!view) return nullptr;
    const CGFloat screenScale = UIScreen::mainScreen().scale();
    auto snapshot = view->renderToImage(screenScale);
    // If any part of the reference request is absent, the plain snapshot is returned; a failed
    // rendering comes back as null.
    if (!snapshot || !useReference || !referencedImage) return snapshot;

    // The reference's pixels seen at the screen's scale.
    CGSize reference = referencedImage->size();
    // A reference of 900 x 1200 pixels on a screen of scale 2 becomes 450 x 600 points.
    reference.width = reference.width * referencedImage->scale() / screenScale;
    reference.height = reference.height * referencedImage->scale() / screenScale;
    const CGSize viewSize = view->bounds().size;
    // Only a wide view turns the reference. For a 400 x 300 view, 450 x 600 becomes 600 x 450, and
    // the fitted size is then the full 600 x 450.
    if (viewSize.width > viewSize.height && !(reference.width > reference.height))
        std::swap(reference.width, reference.height);
    const CGRect fitted = GeometryMath::makeRectWithAspectRatioInsideRect(viewSize, {{0, 0}, reference});
    return UIImageTavik::scaleToSize(snapshot, fitted.size);
}

} // namespace UIViewScreenshot

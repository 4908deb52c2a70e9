/*
 * Converts a size in points to whole pixels, rounding up, as the decoder's target size.
 */
#include "ads/DownloadedImage.h"

#include <cmath>

#include "platform/graphics/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace DownloadedImage {

std::shared_ptr<UIImage> imageWithData(const Data& bytes, CGSize shownSize, CGFloat scale) {
    const UIScreen& screen = UIScreen::mainScreen();
    // Written as a negation so that a NaN side, which fails every comparison, also falls back to
    // the screen size.
    if (!(shownSize.width > 0 && shownSize.height > 0)) shownSize = screen.bounds().size;
    const CGFloat screenScale = screen.scale();
    return UIImage::imageWithData(
        bytes,
        CGSizeMake(std::ceil(shownSize.width * screenScale), std::ceil(shownSize.height * screenScale)),
        scale);
}

} // namespace DownloadedImage

#pragma once
// Pictures from the promotion and material servers, decoded for the view that shows them rather than whole: a
// flat 8000 x 8000 PNG of 250 KB would take 256 MB, and a screen of them several times that.

#include <memory>

#include "platform/core/Value.h"
#include "platform/graphics/Geometry.h"

class UIImage;

namespace DownloadedImage {

// The bytes decoded to the smallest size that covers `shownSize` (points) at the main screen's scale, or the
// screen's own size for a view not laid out yet (an empty size); whole when smaller. The image has `scale`.
// nullptr, logged, if undecodable. Any thread.
std::shared_ptr<UIImage> imageWithData(const Data& bytes, CGSize shownSize, CGFloat scale = 1);

} // namespace DownloadedImage

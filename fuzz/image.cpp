// Image bytes from outside: bundle art, downloaded icons and material images, photos.
#include "platform/core/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/UIImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Data bytes(data, data + size);
    auto image = UIImage::imageWithData(bytes);
    // The header alone (what a named picture reads) gives the size decoding gives.
    const auto header = ImageCodec::readSize(bytes);
    if (image && (!header || header->width != image->pixelWidth() || header->height != image->pixelHeight()))
        __builtin_trap();
    if (image) {
        if (image->pixels().size() != std::size_t(image->pixelWidth()) * image->pixelHeight() * 4)
            __builtin_trap();
        // Whatever decodes must encode again and decode to the same size.
        if (std::size_t(image->pixelWidth()) * image->pixelHeight() <= 256 * 256) {
            auto again = UIImage::imageWithData(UIImagePNGRepresentation(image));
            if (!again || again->pixelWidth() != image->pixelWidth() ||
                again->pixelHeight() != image->pixelHeight())
                __builtin_trap();
        }
    }
    return 0;
}

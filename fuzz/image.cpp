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
    // Decoded to fit a small box (a picker's tile), it fits the box; a picture already inside it comes whole.
    if (auto fitted = ImageCodec::decodeToFit(bytes, 40, 30)) {
        if (fitted->width < 1 || fitted->height < 1 || fitted->width > 40 || fitted->height > 30 ||
            fitted->pixels.size() != std::size_t(fitted->width) * std::size_t(fitted->height) * 4)
            __builtin_trap();
        if (header && header->width <= 40 && header->height <= 30 &&
            (fitted->width != header->width || fitted->height != header->height))
            __builtin_trap();
    }
    return 0;
}

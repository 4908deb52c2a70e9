/*
 * Sizes, allocates and releases a pixel buffer's planes. A plain memory buffer has them from
 * creation on, while a backed one fills them from its backing in lockBaseAddress and drops them in
 * unlockBaseAddress. The locked flag ties these steps together, since baseAddress and setBacking
 * consult it too.
 */
#include "platform/graphics/CVPixelBuffer.h"

std::shared_ptr<CVPixelBuffer> CVPixelBuffer::create(int width, int height, OSType format, bool ioSurface) {
    if (width <= 0 || height <= 0) return nullptr;
    if (format != kCVPixelFormatType_32BGRA && format != kCVPixelFormatType_32RGBA &&
        format != kCVPixelFormatType_420YpCbCr8BiPlanarFullRange)
        return nullptr;
    auto buffer = std::shared_ptr<CVPixelBuffer>(new CVPixelBuffer());
    buffer->format_ = format;
    buffer->width_ = width;
    buffer->height_ = height;
    buffer->ioSurface_ = ioSurface;
    if (!ioSurface) buffer->allocatePlanes();
    return buffer;
}

void CVPixelBuffer::allocatePlanes() {
    planes_[0].resize(std::size_t(bytesPerRowOfPlane(0)) * std::size_t(height_));
    if (isPlanar()) planes_[1].resize(std::size_t(bytesPerRowOfPlane(1)) * std::size_t(heightOfPlane(1)));
}

int CVPixelBuffer::widthOfPlane(int plane) const {
    return plane == 0 ? width_ : (width_ + 1) / 2;
}

int CVPixelBuffer::heightOfPlane(int plane) const {
    return plane == 0 ? height_ : (height_ + 1) / 2;
}

int CVPixelBuffer::bytesPerRowOfPlane(int plane) const {
    if (!isPlanar()) return plane == 0 ? width_ * 4 : 0;
    // Rounding up before doubling keeps whole Cb Cr pairs: a width of 5 gives 3 pairs, so 6 bytes.
    return plane == 0 ? width_ : 2 * ((width_ + 1) / 2);
}

const std::uint8_t* CVPixelBuffer::baseAddress() const {
    if (backing_ && !locked_) return nullptr;
    return planes_[0].data();
}

int CVPixelBuffer::lockBaseAddress() {
    if (backing_ || ioSurface_) allocatePlanes();
    // The planes must be allocated by now, because the backing copies into them; a failed read
    // frees them again.
    if (backing_ && !backing_->read(*this)) {
        releasePlanes();
        return kCVReturnInvalidArgument;
    }
    locked_ = true;
    return kCVReturnSuccess;
}

void CVPixelBuffer::unlockBaseAddress() {
    locked_ = false;
    if (backing_) releasePlanes();
}

void CVPixelBuffer::setBacking(std::unique_ptr<Backing> backing) {
    backing_ = std::move(backing);
    // Under a lock the memory stays until unlockBaseAddress, so pointers into it remain valid.
    if (backing_ && !locked_) releasePlanes();
}

void CVPixelBuffer::releasePlanes() {
    planes_[0] = {};
    planes_[1] = {};
}

#include "platform/graphics/CVPixelBuffer.h"

std::shared_ptr<CVPixelBuffer> CVPixelBuffer::create(int width, int height, OSType format) {
    if (width <= 0 || height <= 0) return nullptr;
    if (format != kCVPixelFormatType_32BGRA && format != kCVPixelFormatType_420YpCbCr8BiPlanarFullRange)
        return nullptr;
    auto buffer = std::shared_ptr<CVPixelBuffer>(new CVPixelBuffer());
    buffer->format_ = format;
    buffer->width_ = width;
    buffer->height_ = height;
    buffer->planes_[0].assign(std::size_t(buffer->bytesPerRowOfPlane(0)) * std::size_t(height), 0);
    if (buffer->isPlanar())
        buffer->planes_[1].assign(
            std::size_t(buffer->bytesPerRowOfPlane(1)) * std::size_t(buffer->heightOfPlane(1)), 0);
    return buffer;
}

int CVPixelBuffer::widthOfPlane(int plane) const {
    return plane == 0 ? width_ : (width_ + 1) / 2;
}

int CVPixelBuffer::heightOfPlane(int plane) const {
    return plane == 0 ? height_ : (height_ + 1) / 2;
}

int CVPixelBuffer::bytesPerRowOfPlane(int plane) const {
    if (!isPlanar()) return plane == 0 ? width_ * 4 : 0;
    return plane == 0 ? width_ : 2 * ((width_ + 1) / 2);
}

const std::uint8_t* CVPixelBuffer::baseAddress() const {
    if (backing_ && !locked_) return nullptr;
    return planes_[0].data();
}

int CVPixelBuffer::lockBaseAddress() {
    if (backing_ && !backing_->read(*this)) return kCVReturnInvalidArgument;
    locked_ = true;
    return kCVReturnSuccess;
}

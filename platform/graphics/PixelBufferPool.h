#pragma once
// Large pixel buffers given back by the images that held them, one kept for the next picture of its size.
// A picture read back from the GPU again and again (a filter preview, a benchmark) then lands in pages that
// are already mapped, with no zero-fill first. Without it a 16-megapixel picture's 64 MB, past malloc's
// largest mmap threshold (32 MB), was mapped afresh for every read: 16,000 page faults and a zero-fill, and
// twice the time per megapixel of a 1-megapixel picture.
//
//     auto buffer = PixelBufferPool::take(4 * width * height); // contents undefined
//     glReadPixels(..., buffer->data());
//     auto image = UIImage::imageWithPixelStorage(width, height, PixelBufferPool::share(std::move(buffer)));
//
// Thread-safe: an image may let go of its pixels on any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace PixelBufferPool {

// Buffers below this are left to the allocator: it reuses small ones well, and keeping them saves little.
inline constexpr std::size_t kMinimumPooledBytes = std::size_t(1) << 20;

// A buffer of exactly `bytes`: the kept one when it has that size (its contents undefined), else a new one
// (zeroed, on huge pages where it is large).
std::unique_ptr<std::vector<std::uint8_t>> take(std::size_t bytes);
// Read-only storage for images that gives the buffer back to the pool once the last of them lets it go.
std::shared_ptr<const std::vector<std::uint8_t>> share(std::unique_ptr<std::vector<std::uint8_t>> buffer);
// Lets go of the kept buffer.
void drain();
// The bytes kept now (0 or one buffer's size).
std::size_t keptBytes();

} // namespace PixelBufferPool

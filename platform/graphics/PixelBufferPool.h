#pragma once
// Large pixel buffers given back by the images and bitmap contexts that held them, a few kept for the next
// pictures of about their size. A picture drawn or read back again and again (a shape recoloured or turned
// in play, a filter preview) then lands in pages that are already mapped. Without it each went to fresh
// pages: a page's first touch costs some 9 us under a hypervisor, 1,700 of them for a 1248 x 1373 picture,
// and a 16-megapixel read's 64 MB, past malloc's largest mmap threshold (32 MB), was mapped afresh for every
// read.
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
// Kept at most: this many buffers and, past the most recent one, these bytes (a few of a game's shapes and
// labels; the most recent is kept whatever its size, a full screen's picture too).
inline constexpr std::size_t kKeptBuffers = 4;
inline constexpr std::size_t kKeptBytes = std::size_t(16) << 20;

// A buffer of exactly `bytes`: a kept one with room for them and at most half as much again (its contents
// undefined), else a new one (zeroed, on huge pages where it is large).
std::unique_ptr<std::vector<std::uint8_t>> take(std::size_t bytes);
// The same, all zero.
std::unique_ptr<std::vector<std::uint8_t>> takeCleared(std::size_t bytes);
// Keeps a buffer no longer used (a small one is freed).
void giveBack(std::unique_ptr<std::vector<std::uint8_t>> buffer);
// Read-only storage for images that gives the buffer back to the pool once the last of them lets it go.
std::shared_ptr<const std::vector<std::uint8_t>> share(std::unique_ptr<std::vector<std::uint8_t>> buffer);
// Lets go of the buffers kept since before the last call that nothing took since: called about once a
// second, what a screen stopped drawing goes within two.
void dropIdle();
// Lets go of every kept buffer.
void drain();
// The bytes kept now (the kept buffers' capacities).
std::size_t keptBytes();

} // namespace PixelBufferPool

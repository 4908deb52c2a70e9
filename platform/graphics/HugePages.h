#pragma once
// Internal to the graphics library: large pixel buffers on huge pages.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/mman.h>

// A fresh buffer of a screen's or a photo's size faults its 4K pages in one by one on first touch (12,000 for
// a 4032 x 3024 bitmap, each costly under a hypervisor): huge pages make that a few dozen. Only a hint, for
// large buffers, given before the buffer is first written.
inline void preferHugePages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    if (bytes < 2 * kHuge) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// A new pixel buffer of `bytes`, on huge pages where it is large.
inline void resizeOnHugePages(std::vector<std::uint8_t>& pixels, std::size_t bytes) {
    pixels.reserve(bytes);
    preferHugePages(pixels.data(), bytes);
    pixels.resize(bytes);
}

#include "platform/graphics/PixelBufferPool.h"

#include <cstring>
#include <deque>
#include <mutex>

#include "platform/graphics/HugePages.h"

namespace {

using Buffer = std::vector<std::uint8_t>;

struct Kept {
    std::unique_ptr<Buffer> buffer;
    std::uint64_t sweep = 0; // dropIdle's count when it was given back
};

struct Pool {
    std::mutex mutex;
    std::deque<Kept> kept; // the most recently given back first
    std::uint64_t sweeps = 0;
};

Pool& pool() {
    // Never destroyed: images alive at exit give their buffers back after static destructors have run.
    static Pool* instance = new Pool;
    return *instance;
}

// The kept buffer that fits `bytes` most closely, taken out of the pool and holding `bytes` (its contents
// undefined); nullptr when none fits.
std::unique_ptr<Buffer> reuse(std::size_t bytes) {
    std::unique_ptr<Buffer> buffer;
    {
        std::lock_guard lock(pool().mutex);
        auto& kept = pool().kept;
        auto best = kept.end();
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            const std::size_t room = it->buffer->capacity();
            if (room >= bytes && room <= bytes + bytes / 2 &&
                (best == kept.end() || room < best->buffer->capacity()))
                best = it;
        }
        if (best == kept.end()) return nullptr;
        buffer = std::move(best->buffer);
        kept.erase(best);
    }
    // Within its capacity: no new memory, and only a grown tail is written.
    buffer->resize(bytes);
    return buffer;
}

// A new buffer of `bytes`, zeroed, on huge pages where it is large.
std::unique_ptr<Buffer> fresh(std::size_t bytes) {
    auto buffer = std::make_unique<Buffer>();
    resizeOnHugePages(*buffer, bytes);
    return buffer;
}

} // namespace

namespace PixelBufferPool {

std::unique_ptr<Buffer> take(std::size_t bytes) {
    auto buffer = reuse(bytes);
    return buffer ? std::move(buffer) : fresh(bytes);
}

std::unique_ptr<Buffer> takeCleared(std::size_t bytes) {
    if (auto buffer = reuse(bytes)) {
        std::memset(buffer->data(), 0, bytes);
        return buffer;
    }
    return fresh(bytes);
}

void giveBack(std::unique_ptr<Buffer> buffer) {
    if (!buffer || buffer->capacity() < kMinimumPooledBytes) return;
    std::deque<Kept> gone; // freed outside the lock
    {
        std::lock_guard lock(pool().mutex);
        auto& kept = pool().kept;
        kept.push_front({std::move(buffer), pool().sweeps});
        std::size_t bytes = 0;
        std::size_t count = 0;
        for (auto it = kept.begin(); it != kept.end(); ++count) {
            bytes += it->buffer->capacity();
            if (count > 0 && (count >= kKeptBuffers || bytes > kKeptBytes)) {
                gone.push_back(std::move(*it));
                it = kept.erase(it);
            } else {
                ++it;
            }
        }
    }
}

std::shared_ptr<const Buffer> share(std::unique_ptr<Buffer> buffer) {
    if (!buffer) return nullptr;
    if (buffer->capacity() < kMinimumPooledBytes) return std::shared_ptr<const Buffer>(std::move(buffer));
    return std::shared_ptr<const Buffer>(buffer.release(), [](const Buffer* given) {
        giveBack(std::unique_ptr<Buffer>(const_cast<Buffer*>(given)));
    });
}

void dropIdle() {
    std::deque<Kept> gone;
    std::lock_guard lock(pool().mutex);
    auto& kept = pool().kept;
    const std::uint64_t sweep = pool().sweeps++;
    for (auto it = kept.begin(); it != kept.end();) {
        if (it->sweep < sweep) {
            gone.push_back(std::move(*it));
            it = kept.erase(it);
        } else {
            ++it;
        }
    }
}

void drain() {
    std::deque<Kept> gone;
    std::lock_guard lock(pool().mutex);
    gone.swap(pool().kept);
}

std::size_t keptBytes() {
    std::lock_guard lock(pool().mutex);
    std::size_t bytes = 0;
    for (const Kept& kept : pool().kept)
        bytes += kept.buffer->capacity();
    return bytes;
}

} // namespace PixelBufferPool

#include "platform/graphics/PixelBufferPool.h"

#include <mutex>

#include "platform/graphics/HugePages.h"

namespace {

using Buffer = std::vector<std::uint8_t>;

struct Pool {
    std::mutex mutex;
    // One buffer: enough for a picture read back while the last one is still shown, and no more held idle
    // than one picture's worth.
    std::unique_ptr<Buffer> kept;
};

Pool& pool() {
    // Never destroyed: images alive at exit give their buffers back after static destructors have run.
    static Pool* instance = new Pool;
    return *instance;
}

} // namespace

namespace PixelBufferPool {

std::unique_ptr<Buffer> take(std::size_t bytes) {
    {
        std::lock_guard lock(pool().mutex);
        auto& kept = pool().kept;
        if (kept && kept->size() == bytes) return std::move(kept);
    }
    auto buffer = std::make_unique<Buffer>();
    resizeOnHugePages(*buffer, bytes);
    return buffer;
}

std::shared_ptr<const Buffer> share(std::unique_ptr<Buffer> buffer) {
    if (!buffer) return nullptr;
    if (buffer->size() < kMinimumPooledBytes) return std::shared_ptr<const Buffer>(std::move(buffer));
    return std::shared_ptr<const Buffer>(buffer.release(), [](const Buffer* given) {
        std::unique_ptr<Buffer> back(const_cast<Buffer*>(given));
        std::lock_guard lock(pool().mutex);
        pool().kept.swap(back); // the one kept before, if any, is freed as `back` goes
    });
}

void drain() {
    std::unique_ptr<Buffer> gone;
    std::lock_guard lock(pool().mutex);
    gone.swap(pool().kept);
}

std::size_t keptBytes() {
    std::lock_guard lock(pool().mutex);
    return pool().kept ? pool().kept->size() : 0;
}

} // namespace PixelBufferPool

#include "platform/graphics/BoxScalerThread.h"

#include <system_error>

namespace {

// Below this many source pixels the scaling takes a few milliseconds at most, too little to be worth a
// thread's start and the hand-overs.
constexpr std::int64_t kThreadedScalePixels = std::int64_t(1) << 22;

} // namespace

BoxScalerThread::BoxScalerThread(int sourceWidth, int sourceHeight, ImageCodec::Bitmap& target,
                                 bool premultiplied)
    : scaler_(sourceWidth, sourceHeight, target), rowBytes_(std::size_t(sourceWidth) * 4),
      premultiplied_(premultiplied) {
    const bool threaded = std::int64_t(sourceWidth) * sourceHeight >= kThreadedScalePixels;
    // Without a thread one batch serves: each is scaled as it is handed over.
    for (std::size_t i = 0; i < (threaded ? batches_.size() : 1); ++i)
        batches_[i].rows.resize(rowBytes_ * kBatchRows);
    if (!threaded) return;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // Scaled on the caller's thread instead.
    }
}

BoxScalerThread::~BoxScalerThread() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        dropped_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::uint8_t* BoxScalerThread::batch() {
    Batch& next = batches_[filling_];
    if (thread_.joinable()) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return next.count == 0; });
    }
    return next.rows.data();
}

void BoxScalerThread::submit(int rows) {
    // An empty batch stays the one to fill: handed over, the thread would wait on it for good.
    if (rows <= 0) return;
    Batch& filled = batches_[filling_];
    if (!thread_.joinable()) {
        filled.count = rows;
        scale(filled);
        filled.count = 0;
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        filled.count = rows;
    }
    changed_.notify_all();
    filling_ = (filling_ + 1) % batches_.size();
}

void BoxScalerThread::finish() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// The batches in the order they are filled, each freed for the caller once scaled.
void BoxScalerThread::run() {
    for (std::size_t index = 0;; index = (index + 1) % batches_.size()) {
        Batch& next = batches_[index];
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return next.count > 0 || ended_; });
            if (next.count == 0 || dropped_) return;
        }
        scale(next);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            next.count = 0;
        }
        changed_.notify_all();
    }
}

void BoxScalerThread::scale(const Batch& batch) {
    for (int row = 0; row < batch.count; ++row)
        scaler_.addRow(batch.rows.data() + std::size_t(row) * rowBytes_, premultiplied_);
}

#pragma once
// Internal to the graphics library: a BoxScaler fed in batches of rows and run on a thread of its own, so
// that a large picture is averaged while its decoder makes the next rows (a 48-megapixel JPEG's scaling
// then costs its decode nothing on two cores). Small pictures are scaled on the caller's thread, as is every
// picture when no thread can be started. The caller alone hands rows over.
//
//     BoxScalerThread scaler(sourceWidth, sourceHeight, fitted, premultiplied);
//     while (rows are left) {
//         std::uint8_t* rows = scaler.batch();   // room for kBatchRows rows
//         ...                                     // decode up to kBatchRows rows into it
//         scaler.submit(decoded);
//     }
//     scaler.finish();                            // `fitted` is whole

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/graphics/BoxScaler.h"

class BoxScalerThread {
public:
    static constexpr int kBatchRows = 8;

    // As BoxScaler's; every row handed over is `premultiplied` or every one straight.
    BoxScalerThread(int sourceWidth, int sourceHeight, ImageCodec::Bitmap& target, bool premultiplied);
    // Ends the thread; rows handed over and not yet scaled are dropped (a decode that failed half way).
    ~BoxScalerThread();
    BoxScalerThread(const BoxScalerThread&) = delete;
    BoxScalerThread& operator=(const BoxScalerThread&) = delete;

    // Room for the next kBatchRows rows of sourceWidth RGBA pixels; waits while the thread still scales
    // what was handed over in it before.
    std::uint8_t* batch();
    // Hands over the first `rows` rows of the last batch (0...kBatchRows; none: the batch stays to fill).
    void submit(int rows);
    // Waits until every row handed over is in the target.
    void finish();

private:
    struct Batch {
        std::vector<std::uint8_t> rows;
        int count = 0; // rows waiting to be scaled; 0 when free to fill
    };

    void run();
    void scale(const Batch& batch);

    BoxScaler scaler_;
    std::size_t rowBytes_;
    bool premultiplied_;
    // Three, so that the decoder rarely waits on the scaler's uneven pace (a target row's average).
    std::array<Batch, 3> batches_;
    std::size_t filling_ = 0; // the batch the caller fills next
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;   // no more batches come
    bool dropped_ = false; // and those waiting are not wanted
    std::thread thread_;   // last: started once the rest is made
};

#include "platform/graphics/BoxScaler.h"
#include "platform/graphics/BoxScalerThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using ImageCodec::Bitmap;

// The first form of the scaler, a source pixel at a time into 64-bit sums with a division a channel: slow but
// plainly right, so the scaler must give its bytes exactly.
class PlainBoxScaler {
public:
    PlainBoxScaler(int sourceWidth, int sourceHeight, Bitmap& target)
        : target_(target), sourceHeight_(sourceHeight), column_(std::size_t(sourceWidth)),
          columnCount_(std::size_t(target.width), 0), sums_(std::size_t(target.width) * 4, 0) {
        for (int x = 0; x < sourceWidth; ++x) {
            column_[std::size_t(x)] = std::uint32_t(std::int64_t(x) * target.width / sourceWidth);
            ++columnCount_[column_[std::size_t(x)]];
        }
    }

    void addRow(const std::uint8_t* rgba, bool premultiplied) {
        for (std::size_t x = 0; x < column_.size(); ++x, rgba += 4) {
            std::uint64_t* sum = &sums_[std::size_t(column_[x]) * 4];
            const unsigned a = rgba[3];
            if (premultiplied || a == 255) {
                sum[0] += rgba[0], sum[1] += rgba[1], sum[2] += rgba[2];
            } else {
                for (int k = 0; k < 3; ++k)
                    sum[k] += (rgba[k] * a + 127) / 255;
            }
            sum[3] += a;
        }
        ++rowsInSum_;
        const std::int64_t targetRow = std::int64_t(row_) * target_.height / sourceHeight_;
        ++row_;
        if (row_ == sourceHeight_ || std::int64_t(row_) * target_.height / sourceHeight_ != targetRow)
            flush(targetRow);
    }

private:
    void flush(std::int64_t targetRow) {
        std::uint8_t* out = target_.pixels.data() + std::size_t(targetRow) * std::size_t(target_.width) * 4;
        for (std::size_t x = 0; x < columnCount_.size(); ++x) {
            const std::uint64_t count = std::uint64_t(columnCount_[x]) * rowsInSum_;
            for (std::size_t k = 0; k < 4; ++k)
                out[x * 4 + k] = std::uint8_t((sums_[x * 4 + k] + count / 2) / count);
        }
        std::fill(sums_.begin(), sums_.end(), 0);
        rowsInSum_ = 0;
    }

    Bitmap& target_;
    int sourceHeight_;
    int row_ = 0;
    std::uint64_t rowsInSum_ = 0;
    std::vector<std::uint32_t> column_;
    std::vector<std::uint32_t> columnCount_;
    std::vector<std::uint64_t> sums_;
};

Bitmap blankBitmap(int width, int height) {
    return {width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 4, 7)};
}

// Both scalers fed the same rows, made a row at a time by `fill(y, row)` so that no source is held.
template <typename Fill>
void expectSameAsPlain(int sourceWidth, int sourceHeight, int width, int height, bool premultiplied,
                       Fill&& fill) {
    Bitmap fast = blankBitmap(width, height), plain = blankBitmap(width, height);
    BoxScaler scaler(sourceWidth, sourceHeight, fast);
    PlainBoxScaler reference(sourceWidth, sourceHeight, plain);
    std::vector<std::uint8_t> row(std::size_t(sourceWidth) * 4);
    for (int y = 0; y < sourceHeight; ++y) {
        fill(y, row.data());
        scaler.addRow(row.data(), premultiplied);
        reference.addRow(row.data(), premultiplied);
    }
    ASSERT_EQ(fast.pixels.size(), plain.pixels.size());
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < fast.pixels.size(); ++i)
        if (fast.pixels[i] != plain.pixels[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "first at byte " << first << ": " << int(fast.pixels[first]) << " for "
                             << int(plain.pixels[first]);
}

// Noise with every kind of alpha: clear, full and partial, a third of the pixels each.
void noiseRow(std::uint32_t& seed, int width, std::uint8_t* row) {
    for (int x = 0; x < width * 4; ++x) {
        seed = seed * 1664525u + 1013904223u;
        row[x] = std::uint8_t(seed >> 24);
        if (x % 4 == 3 && (seed >> 8) % 3 != 0) row[x] = (seed >> 8) % 3 == 1 ? 0 : 255;
    }
}

TEST(BoxScalerTest, GivesThePlainScalersBytesAtEveryShrinkAndAlpha) {
    struct Case {
        const char* what;
        int sourceWidth, sourceHeight, width, height;
    };
    const Case cases[] = {
        {"one to one", 7, 5, 7, 5},         {"a single pixel", 1, 1, 1, 1},
        {"exactly half", 8, 8, 4, 4},       {"a camera photo's 1.95", 8000, 6, 4096, 3},
        {"just under one", 17, 9, 16, 9},   {"odd sizes", 13, 11, 5, 4},
        {"about 7.7", 100, 37, 13, 5},      {"exactly eight", 64, 64, 8, 8},
        {"columns alone", 1000, 2, 999, 2}, {"rows alone", 3, 1000, 3, 999},
        {"a row to a pixel", 301, 1, 1, 1}, {"a column to a pixel", 1, 301, 1, 1},
    };
    for (const auto& c : cases)
        for (const bool premultiplied : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (premultiplied ? ", premultiplied" : ", straight"));
            std::uint32_t seed = 99;
            expectSameAsPlain(c.sourceWidth, c.sourceHeight, c.width, c.height, premultiplied,
                              [&](int, std::uint8_t* row) { noiseRow(seed, c.sourceWidth, row); });
        }
}

// Each target pixel's sums are kept in 32 bits up to 2^24 source pixels a target pixel and in 64 beyond:
// white at that bound and where 32 bits would overflow (past 16.8 million pixels), and noise there, rounds
// as the plain scaler does.
TEST(BoxScalerTest, SumsOfMillionsOfPixelsAPixelNeitherOverflowNorRoundOtherwise) {
    struct Case {
        const char* what;
        int sourceWidth, sourceHeight;
        bool noise;
    };
    const Case cases[] = {
        {"white, 2^24 pixels a pixel", 4096, 4096, false},
        {"white, 17.2 million pixels a pixel", 4200, 4096, false},
        {"noise, 17.2 million pixels a pixel", 4200, 4096, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint32_t seed = 5;
        expectSameAsPlain(c.sourceWidth, c.sourceHeight, 1, 1, true, [&](int, std::uint8_t* row) {
            if (c.noise)
                noiseRow(seed, c.sourceWidth, row);
            else
                std::fill(row, row + std::size_t(c.sourceWidth) * 4, 255);
        });
    }
}

// Hands a source of noise to the scaler in batches of kBatchRows rows, the last one short, and each row to
// the reference too; before batch `emptyBefore` (counted from 0) a batch of no rows.
void feedInBatches(BoxScalerThread& scaler, PlainBoxScaler& reference, int sourceWidth, int sourceHeight,
                   bool premultiplied, int emptyBefore = -1) {
    std::uint32_t seed = 3;
    for (int y = 0, filled = 0; y < sourceHeight; ++filled) {
        if (filled == emptyBefore) {
            scaler.batch();
            scaler.submit(0);
        }
        std::uint8_t* batch = scaler.batch();
        int rows = 0;
        for (; rows < BoxScalerThread::kBatchRows && y < sourceHeight; ++rows, ++y) {
            std::uint8_t* row = batch + std::size_t(rows) * std::size_t(sourceWidth) * 4;
            noiseRow(seed, sourceWidth, row);
            reference.addRow(row, premultiplied);
        }
        scaler.submit(rows);
    }
    scaler.finish();
}

// Batches of rows, the last one short, through the scaler's thread (a picture large enough to get one) or on
// the caller's (a small one): the bytes are the plain scaler's.
TEST(BoxScalerTest, BatchesOnAThreadOfTheirOwnGiveTheSameBytes) {
    struct Case {
        const char* what;
        int sourceWidth, sourceHeight, width, height;
        bool premultiplied;
    };
    const Case cases[] = {
        {"threaded, premultiplied", 2400, 1803, 1000, 751, true},
        {"threaded, straight", 2400, 1803, 1229, 923, false},
        {"on the caller's thread", 300, 203, 97, 61, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap threaded = blankBitmap(c.width, c.height), plain = blankBitmap(c.width, c.height);
        PlainBoxScaler reference(c.sourceWidth, c.sourceHeight, plain);
        {
            BoxScalerThread scaler(c.sourceWidth, c.sourceHeight, threaded, c.premultiplied);
            feedInBatches(scaler, reference, c.sourceWidth, c.sourceHeight, c.premultiplied);
        }
        EXPECT_TRUE(threaded.pixels == plain.pixels);
    }
}

// A decode turn that made no rows hands over an empty batch. The thread must not wait on it: the batches
// handed over after it are scaled in their order, and the last one too once the caller finishes.
TEST(BoxScalerTest, AnEmptyBatchHoldsUpNoneHandedOverAfterIt) {
    // 1803 rows: 226 batches, the last of 3 rows.
    struct Case {
        const char* what;
        int emptyBefore;
    };
    const Case cases[] = {{"before the first", 0}, {"between two", 100}, {"before the last", 225}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap threaded = blankBitmap(1000, 751), plain = blankBitmap(1000, 751);
        PlainBoxScaler reference(2400, 1803, plain);
        {
            BoxScalerThread scaler(2400, 1803, threaded, true);
            feedInBatches(scaler, reference, 2400, 1803, true, c.emptyBefore);
        }
        EXPECT_TRUE(threaded.pixels == plain.pixels);
    }
}

// A decode that fails half way ends its scaler with rows still handed over: they are dropped, and the thread
// ends rather than waiting for more.
TEST(BoxScalerTest, AThreadEndedHalfWayDropsWhatItWasHanded) {
    Bitmap target = blankBitmap(1000, 750);
    {
        BoxScalerThread scaler(2400, 1800, target, true);
        for (int batch = 0; batch < 5; ++batch) {
            std::uint8_t* rows = scaler.batch();
            std::fill(rows, rows + std::size_t(BoxScalerThread::kBatchRows) * 2400 * 4, 200);
            scaler.submit(BoxScalerThread::kBatchRows);
        }
    }
    // The rows past those handed over were never written.
    EXPECT_EQ(target.pixels.back(), 7);
}

} // namespace

#pragma once
// Internal to the graphics library: averages source rows, as a decoder hands them over, into a smaller
// bitmap. Each target pixel is the mean of the source pixels that fall in it (source column x goes to target
// column x * targetWidth / sourceWidth, rows alike), rounded to nearest, premultiplied so that clear pixels
// lend it no colour. Holds one row of column sums, never the source.
//
//     ImageCodec::Bitmap fitted = ...;            // its size set, its pixels allocated
//     BoxScaler scaler(sourceWidth, sourceHeight, fitted);
//     for (each source row) scaler.addRow(rgba, premultiplied);

#include <cstdint>
#include <vector>

#include "platform/graphics/ImageCodec.h"

class BoxScaler {
public:
    // `target` is no larger than the source on either side and outlives the scaler; each of its rows is
    // written once its last source row has come.
    BoxScaler(int sourceWidth, int sourceHeight, ImageCodec::Bitmap& target);

    // The next source row, sourceWidth RGBA pixels: premultiplied, or straight (premultiplied here, each
    // channel rounded as ImageCodec::premultiply does).
    void addRow(const std::uint8_t* rgba, bool premultiplied);

private:
    template <typename Sum> void accumulate(const std::uint8_t* rgba, bool premultiplied, Sum* sums);
    template <typename Sum> void flushNarrow(const Sum* sums, std::uint8_t* out);
    void flushWide(std::uint8_t* out);

    ImageCodec::Bitmap& target_;
    int sourceWidth_;
    int sourceHeight_;
    int row_ = 0;
    std::uint32_t rowsInSum_ = 0;
    std::vector<std::uint32_t> runStart_; // the first source column of each target column, then sourceWidth
    std::uint32_t shortestRun_ = 0;       // the fewest source columns a target column takes; others one more
    // The sums of the rows since the last target row, four channels a source column and a column of zeros
    // after them, in the narrowest that holds them: 16 bits for up to 257 rows a target row (all but
    // the smallest shrinks), 32 while a target pixel's sums fit them, else 64 (pictures shrunk millions of
    // times). One is used.
    std::vector<std::uint16_t> sums16_;
    std::vector<std::uint32_t> sums32_;
    std::vector<std::uint64_t> sums64_;
};

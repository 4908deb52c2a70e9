#pragma once
// Internal to the graphics library: averages source pixels that come in any order, as an interlaced PNG's
// passes hand them over (each pass a sparse grid over the whole picture), into a smaller bitmap. Each target
// pixel is the mean of the source pixels that fall in it, mapped and rounded as BoxScaler does, so that an
// interlaced picture fits to the very pixels its plain twin does. Holds a sum per target channel (16 bits
// where they fit), never the source.
//
//     ImageCodec::Bitmap fitted = ...;            // its size set, its pixels allocated
//     PassBoxScaler scaler(sourceWidth, sourceHeight, fitted);
//     for (each pass, each of its rows) scaler.addPixels(y, firstColumn, columnStep, rgba, count);
//     scaler.finish();                            // `fitted` is whole

#include <cstdint>
#include <vector>

#include "platform/graphics/ImageCodec.h"

class PassBoxScaler {
public:
    // `target` is no larger than the source on either side and outlives the scaler.
    PassBoxScaler(int sourceWidth, int sourceHeight, ImageCodec::Bitmap& target);

    // `count` straight RGBA pixels of source row `y`, at columns firstColumn, firstColumn + step, ...
    // (premultiplied here, each channel rounded as ImageCodec::premultiply does). Every source pixel is
    // added once before finish.
    void addPixels(int y, int firstColumn, int step, const std::uint8_t* rgba, int count);
    // Writes every target pixel from its sums.
    void finish();

private:
    template <typename Sum>
    void add(int y, int firstColumn, int step, const std::uint8_t* rgba, int count, Sum* sums);
    template <typename Sum> void average(const Sum* sums);

    ImageCodec::Bitmap& target_;
    std::vector<std::uint32_t> targetColumn_; // the target column of each source column
    std::vector<std::uint32_t> targetRow_;    // the target row of each source row
    std::vector<std::uint32_t> columnCount_;  // the source columns of each target column
    std::vector<std::uint32_t> rowCount_;     // the source rows of each target row
    // Four channels a target pixel, in the narrowest that holds a target pixel's sums. One is used.
    std::vector<std::uint16_t> sums16_;
    std::vector<std::uint32_t> sums32_;
    std::vector<std::uint64_t> sums64_;
};

#pragma once
// Internal to the graphics library: averages source pixels that come in any order, as an interlaced PNG's
// passes hand them over (each pass a sparse grid over the whole picture), into a smaller bitmap. Each target
// pixel is the mean of the source pixels that fall in it, mapped and rounded as BoxScaler does, so that an
// interlaced picture fits to the very pixels its plain twin does. Holds a sum per target channel, never the
// source: 16 bits where they fit, kept in the target's own pixel buffer (twice its size until finish, the
// second half then handed back to the system), so that no buffer of the target's size comes beside them.
//
//     ImageCodec::Bitmap fitted;                  // its size set, no pixels
//     PassBoxScaler scaler(sourceWidth, sourceHeight, fitted);
//     for (each pass, each of its rows) scaler.addPixels(y, firstColumn, columnStep, rgba, count);
//     scaler.finish();                            // `fitted` is whole

#include <cstdint>
#include <vector>

#include "platform/graphics/ImageCodec.h"

class PassBoxScaler {
public:
    // `target` is no larger than the source on either side and outlives the scaler; its pixels are made here.
    PassBoxScaler(int sourceWidth, int sourceHeight, ImageCodec::Bitmap& target);

    // `count` straight RGBA pixels of source row `y`, at columns firstColumn, firstColumn + step, ...
    // (premultiplied here, each channel rounded as ImageCodec::premultiply does). Every source pixel is
    // added once before finish.
    void addPixels(int y, int firstColumn, int step, const std::uint8_t* rgba, int count);
    // Writes every target pixel from its sums.
    void finish();

private:
    template <typename Sum> void add(int y, int firstColumn, int step, const std::uint8_t* rgba, int count);
    template <typename Sum> void average();

    ImageCodec::Bitmap& target_;
    std::vector<std::uint32_t> targetColumn_; // the target column of each source column
    std::vector<std::uint32_t> targetRow_;    // the target row of each source row
    std::vector<std::uint32_t> columnCount_;  // the source columns of each target column
    std::vector<std::uint32_t> rowCount_;     // the source rows of each target row
    // Four channels a target pixel, in the narrowest of 16, 32 and 64 bits that holds a target pixel's sums:
    // the target's pixels for 16, a buffer of their own (small targets of many source pixels each) else.
    int sumBytes_ = 2;
    std::vector<std::uint8_t> wideSums_;
    std::uint8_t* sums_ = nullptr;
};

#include "platform/graphics/PixelBufferPool.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr std::size_t kMegabyte = std::size_t(1) << 20;

class PixelBufferPoolTest : public ::testing::Test {
protected:
    void SetUp() override { PixelBufferPool::drain(); }
    void TearDown() override { PixelBufferPool::drain(); }
};

// A buffer given back serves the next one of its size or a little smaller, in its own memory; one over
// half as large again, a larger one, or a small one given back is not kept for it.
TEST_F(PixelBufferPoolTest, AKeptBufferServesPicturesOfAboutItsSize) {
    auto buffer = PixelBufferPool::take(4 * kMegabyte);
    ASSERT_EQ(buffer->size(), 4 * kMegabyte);
    const std::uint8_t* memory = buffer->data();
    PixelBufferPool::giveBack(std::move(buffer));
    EXPECT_EQ(PixelBufferPool::keptBytes(), 4 * kMegabyte);

    EXPECT_NE(PixelBufferPool::take(5 * kMegabyte)->data(), memory) << "larger";
    EXPECT_NE(PixelBufferPool::take(2 * kMegabyte)->data(), memory) << "half the size";
    auto smaller = PixelBufferPool::take(3 * kMegabyte);
    EXPECT_EQ(smaller->data(), memory);
    EXPECT_EQ(smaller->size(), 3 * kMegabyte);
    EXPECT_EQ(PixelBufferPool::keptBytes(), 0u);

    PixelBufferPool::giveBack(std::make_unique<std::vector<std::uint8_t>>(1000));
    EXPECT_EQ(PixelBufferPool::keptBytes(), 0u);
}

// takeCleared gives a kept buffer back all zero, whatever the last picture left in it.
TEST_F(PixelBufferPoolTest, ACleanBufferHoldsNothingOfTheLastPicture) {
    auto buffer = PixelBufferPool::take(2 * kMegabyte);
    std::fill(buffer->begin(), buffer->end(), std::uint8_t(0xAB));
    const std::uint8_t* memory = buffer->data();
    PixelBufferPool::giveBack(std::move(buffer));
    auto clean = PixelBufferPool::takeCleared(2 * kMegabyte);
    ASSERT_EQ(clean->data(), memory);
    EXPECT_TRUE(std::all_of(clean->begin(), clean->end(), [](std::uint8_t b) { return b == 0; }));
}

// At most kKeptBuffers are kept, the most recently given back; past the most recent, at most kKeptBytes.
// dropIdle lets go of those given back before its last call and not taken since.
TEST_F(PixelBufferPoolTest, TheKeptBuffersAreBoundedInCountBytesAndTime) {
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> taken;
    for (std::size_t i = 0; i < PixelBufferPool::kKeptBuffers + 2; ++i)
        taken.push_back(PixelBufferPool::take(kMegabyte));
    for (auto& buffer : taken)
        PixelBufferPool::giveBack(std::move(buffer));
    EXPECT_EQ(PixelBufferPool::keptBytes(), PixelBufferPool::kKeptBuffers * kMegabyte);
    PixelBufferPool::giveBack(PixelBufferPool::take(PixelBufferPool::kKeptBytes));
    EXPECT_EQ(PixelBufferPool::keptBytes(), PixelBufferPool::kKeptBytes) << "only the most recent fits";
    PixelBufferPool::giveBack(PixelBufferPool::take(2 * PixelBufferPool::kKeptBytes));
    EXPECT_EQ(PixelBufferPool::keptBytes(), 2 * PixelBufferPool::kKeptBytes) << "kept whatever its size";
    PixelBufferPool::drain();

    PixelBufferPool::giveBack(PixelBufferPool::take(kMegabyte));
    PixelBufferPool::dropIdle();
    EXPECT_EQ(PixelBufferPool::keptBytes(), kMegabyte) << "not idle a whole period yet";
    PixelBufferPool::giveBack(PixelBufferPool::take(2 * kMegabyte));
    PixelBufferPool::dropIdle();
    EXPECT_EQ(PixelBufferPool::keptBytes(), 2 * kMegabyte) << "the first one went";
    PixelBufferPool::dropIdle();
    EXPECT_EQ(PixelBufferPool::keptBytes(), 0u);
}

// A picture drawn in an image context gives its bitmap back once let go; the next context of about its size
// draws in that memory, and starts clear.
TEST_F(PixelBufferPoolTest, AnImageContextsBitmapIsTheNextOnes) {
    const CGSize size = CGSizeMake(600, 600); // 1.4 MB
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), UIColor::redColor());
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 600, 600));
    auto red = UIGraphicsGetImageAndEndImageContext();
    ASSERT_TRUE(red);
    const std::uint8_t* memory = red->pixels().data();
    red.reset();
    EXPECT_GE(PixelBufferPool::keptBytes(), 600u * 600 * 4);

    UIGraphicsBeginImageContextWithOptions(CGSizeMake(590, 600), false, 1);
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), UIColor::blueColor());
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 10, 10));
    auto next = UIGraphicsGetImageAndEndImageContext();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->pixels().data(), memory);
    const auto& pixels = next->pixels();
    EXPECT_EQ(pixels[2], 255) << "blue where drawn";
    EXPECT_TRUE(std::all_of(pixels.begin() + 590 * 4 * 20, pixels.end(), [](std::uint8_t b) {
        return b == 0;
    })) << "clear elsewhere";
}

} // namespace

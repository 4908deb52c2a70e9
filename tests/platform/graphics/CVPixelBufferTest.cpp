// The one pixel buffer of the media layer and the GL canvases: its three layouts and its backing.

#include "platform/graphics/CVPixelBuffer.h"

#include <gtest/gtest.h>

namespace {

TEST(CVPixelBuffer, LaysOutItsFormatsAndRefusesOthers) {
    struct Case {
        OSType format;
        int width, height;
        int planes;
        int rows0, bytesPerRow0, rows1, bytesPerRow1;
    };
    const Case cases[] = {
        {kCVPixelFormatType_32BGRA, 5, 3, 0, 3, 20, 0, 0},
        {kCVPixelFormatType_32RGBA, 5, 3, 0, 3, 20, 0, 0},
        {kCVPixelFormatType_420YpCbCr8BiPlanarFullRange, 4, 2, 2, 2, 4, 1, 4},
        // Odd sizes round the chroma plane up.
        {kCVPixelFormatType_420YpCbCr8BiPlanarFullRange, 5, 3, 2, 3, 5, 2, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        auto buffer = CVPixelBuffer::create(c.width, c.height, c.format);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->pixelFormatType(), c.format);
        EXPECT_EQ(buffer->planeCount(), c.planes);
        EXPECT_EQ(buffer->heightOfPlane(0), c.rows0);
        EXPECT_EQ(buffer->bytesPerRowOfPlane(0), c.bytesPerRow0);
        if (c.planes == 2) {
            EXPECT_EQ(buffer->heightOfPlane(1), c.rows1);
            EXPECT_EQ(buffer->bytesPerRowOfPlane(1), c.bytesPerRow1);
        }
        EXPECT_EQ(buffer->dataSize(), std::size_t(c.rows0 * c.bytesPerRow0 + c.rows1 * c.bytesPerRow1));
        // Memory is addressable without a lock, and zeroed.
        ASSERT_NE(buffer->baseAddress(), nullptr);
        EXPECT_EQ(buffer->baseAddress()[0], 0);
        EXPECT_EQ(buffer->lockBaseAddress(), kCVReturnSuccess);
        buffer->unlockBaseAddress();
    }
    EXPECT_EQ(CVPixelBuffer::create(0, 4, kCVPixelFormatType_32BGRA), nullptr);
    EXPECT_EQ(CVPixelBuffer::create(4, 4, 0x79343230 /* 'y420' */), nullptr);
}

// A backing that reads a fixed byte, or fails.
class FixedBacking : public CVPixelBuffer::Backing {
public:
    explicit FixedBacking(bool works) : works_(works) {}
    bool read(CVPixelBuffer& buffer) override {
        if (works_) buffer.baseAddressOfPlane(0)[0] = 7;
        return works_;
    }
    unsigned int textureName() const override { return 42; }

private:
    bool works_;
};

TEST(CVPixelBuffer, ABackedBufferShowsItsPictureAndHoldsMemoryOnlyWhileLocked) {
    // An IOSurface buffer holds nothing until its backing comes; a plain one its zeroed bytes.
    EXPECT_EQ(CVPixelBuffer::create(2, 2, kCVPixelFormatType_32BGRA, true)->dataSize(), 0u);
    auto buffer = CVPixelBuffer::create(2, 2, kCVPixelFormatType_32BGRA);
    EXPECT_EQ(buffer->dataSize(), 16u);
    buffer->setBacking(std::make_unique<FixedBacking>(true));
    EXPECT_EQ(buffer->textureName(), 42u);
    EXPECT_EQ(buffer->baseAddress(), nullptr);
    EXPECT_EQ(buffer->dataSize(), 0u);
    ASSERT_EQ(buffer->lockBaseAddress(), kCVReturnSuccess);
    EXPECT_EQ(buffer->baseAddress()[0], 7);
    EXPECT_EQ(buffer->dataSize(), 16u);
    buffer->unlockBaseAddress();
    EXPECT_EQ(buffer->baseAddress(), nullptr);
    EXPECT_EQ(buffer->dataSize(), 0u);

    buffer->setBacking(std::make_unique<FixedBacking>(false));
    EXPECT_EQ(buffer->lockBaseAddress(), kCVReturnInvalidArgument);
    EXPECT_EQ(buffer->baseAddress(), nullptr);
}

} // namespace

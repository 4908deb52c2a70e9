// A picture goes into a movie in BT.601's video range, chroma from each 2 x 2 block's mean colour: written
// losslessly and decoded again, its planes are within a level of luma and two of chroma of the exact values,
// whichever byte order it came in and at the picture's edges.

#include "platform/media/MovieWriter.h"
#include "support/TempDir.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kPictureWidth = 70;
constexpr int kPictureHeight = 38;

// Smooth ramps on the left, noise on the right, and saturated bars along the first and last rows: what the
// rounding, the colour weights and the edge rows each show.
std::vector<std::uint8_t> testPicture() {
    std::vector<std::uint8_t> rgba(std::size_t(kPictureWidth) * kPictureHeight * 4);
    std::mt19937 random(7);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            std::uint8_t* p = rgba.data() + (std::size_t(y) * kPictureWidth + std::size_t(x)) * 4;
            const bool edge = y == 0 || y == kPictureHeight - 1;
            if (edge) {
                const int bar = x / 10 % 3;
                p[0] = bar == 0 ? 255 : 0, p[1] = bar == 1 ? 255 : 0, p[2] = bar == 2 ? 255 : 0;
            } else if (x < kPictureWidth / 2) {
                p[0] = std::uint8_t(x * 7), p[1] = std::uint8_t(y * 6), p[2] = std::uint8_t(255 - x * 3);
            } else {
                p[0] = std::uint8_t(random()), p[1] = std::uint8_t(random()), p[2] = std::uint8_t(random());
            }
            p[3] = 255;
        }
    return rgba;
}

// The same picture with red and blue swapped.
std::vector<std::uint8_t> swappedRedAndBlue(std::vector<std::uint8_t> pixels) {
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

using FramePtr = std::unique_ptr<AVFrame, void (*)(AVFrame*)>;

FramePtr makeFrame() {
    return FramePtr(av_frame_alloc(), [](AVFrame* frame) { av_frame_free(&frame); });
}

// The first picture of the movie at `path`, as decoded (4:2:0 planes); null when it cannot be read.
FramePtr firstPicture(const std::string& path) {
    FramePtr picture = makeFrame();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return FramePtr(nullptr, nullptr);
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* decoder = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    bool got = false;
    if (decoder && avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        AVPacket* packet = av_packet_alloc();
        while (!got && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0)
                got = avcodec_receive_frame(decoder, picture.get()) >= 0;
            av_packet_unref(packet);
        }
        if (!got && avcodec_send_packet(decoder, nullptr) >= 0)
            got = avcodec_receive_frame(decoder, picture.get()) >= 0;
        av_packet_free(&packet);
    }
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return got ? std::move(picture) : FramePtr(nullptr, nullptr);
}

// The exact planes of an RGBA picture: Y' = 16 + 219 (0.299 R + 0.587 G + 0.114 B), Cb and Cr = 128 + 224
// times the colour differences, of 0...1 colour, chroma of each 2 x 2 block's mean colour.
std::array<std::vector<double>, 3> exactPlanes(const std::vector<std::uint8_t>& rgba) {
    std::array<std::vector<double>, 3> planes;
    planes[0].resize(std::size_t(kPictureWidth) * kPictureHeight);
    for (int p = 1; p < 3; ++p)
        planes[std::size_t(p)].resize(std::size_t(kPictureWidth / 2) * (kPictureHeight / 2));
    auto colour = [&](int x, int y, int channel) {
        return rgba[(std::size_t(y) * kPictureWidth + std::size_t(x)) * 4 + std::size_t(channel)] / 255.0;
    };
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            planes[0][std::size_t(y) * kPictureWidth + std::size_t(x)] =
                16 + 219 * (0.299 * colour(x, y, 0) + 0.587 * colour(x, y, 1) + 0.114 * colour(x, y, 2));
    for (int y = 0; y < kPictureHeight / 2; ++y)
        for (int x = 0; x < kPictureWidth / 2; ++x) {
            double mean[3] = {0, 0, 0};
            for (int channel = 0; channel < 3; ++channel)
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        mean[channel] += colour(2 * x + dx, 2 * y + dy, channel) / 4;
            const std::size_t at = std::size_t(y) * (kPictureWidth / 2) + std::size_t(x);
            planes[1][at] = 128 + 224 * (-0.168736 * mean[0] - 0.331264 * mean[1] + 0.5 * mean[2]);
            planes[2][at] = 128 + 224 * (0.5 * mean[0] - 0.418688 * mean[1] - 0.081312 * mean[2]);
        }
    return planes;
}

} // namespace

TEST(MoviePicture, PicturesAreEncodedInVideoRangeWhicheverTheirByteOrder) {
    TempDir folder("movie-picture");
    const std::vector<std::uint8_t> rgba = testPicture();
    const std::array<std::vector<double>, 3> expected = exactPlanes(rgba);
    struct Order {
        const char* name;
        bool rgbaOrder;
    };
    for (const Order& order : {Order{"RGBA", true}, Order{"BGRA", false}}) {
        SCOPED_TRACE(order.name);
        const std::vector<std::uint8_t> pixels = order.rgbaOrder ? rgba : swappedRedAndBlue(rgba);
        const std::string path = folder / (std::string(order.name) + ".mov");
        MovieWriter::Settings settings;
        settings.width = kPictureWidth;
        settings.height = kPictureHeight;
        settings.sound = false;
        settings.x264Preset = "ultrafast";
        settings.x264Quality = 0; // lossless
        MovieWriter writer;
        ASSERT_TRUE(writer.open(path, settings));
        ASSERT_TRUE(writer.addPicture(pixels.data(), kPictureWidth * 4, -1, order.rgbaOrder));
        ASSERT_TRUE(writer.finish());
        FramePtr written = firstPicture(path);
        ASSERT_TRUE(written);
        ASSERT_EQ(written->format, AV_PIX_FMT_YUV420P);
        for (int plane = 0; plane < 3; ++plane) {
            const double allowed = plane == 0 ? 1 : 2;
            const int width = plane == 0 ? kPictureWidth : kPictureWidth / 2;
            const int height = plane == 0 ? kPictureHeight : kPictureHeight / 2;
            int beyond = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const int a = written->data[plane][y * written->linesize[plane] + x];
                    const double b =
                        expected[std::size_t(plane)][std::size_t(y) * std::size_t(width) + std::size_t(x)];
                    if (std::abs(a - b) > allowed && ++beyond <= 3)
                        ADD_FAILURE()
                            << "plane " << plane << " at " << x << "," << y << ": " << a << " for " << b;
                }
            EXPECT_EQ(beyond, 0) << "plane " << plane;
        }
    }
}

/*
 * Shared ground for tests that draw: a fixture that owns the context and compositor, texture
 * builders, and a pixel check that explains its failures. Textures are built from, and images
 * looked up as, four bytes a pixel in red, green, blue, alpha order with the top row first, so one
 * colour value serves both as input and as expectation. Where no context can be made the test is
 * skipped, not failed.
 */
#pragma once
// A headless GL context per test, with helpers to build small textures and read pixels back.

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/gl/Compositor.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLPixelTexture.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/graphics/UIImage.h"

using RGBA = std::array<int, 4>;

// A fixture that derives from this should call this SetUp first and this TearDown last, so its own
// GL work falls within the context's life.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = GLContext::createHeadless();
        if (!context_)
            GTEST_SKIP() << "No OpenGL ES 2 through EGL here (Mesa's libegl-mesa0 and "
                            "libgl1-mesa-dri provide one)";
        compositor_ = Compositor::create();
        // Once there is a context, a missing compositor is a failure and not a reason to skip.
        ASSERT_NE(compositor_, nullptr);
    }
    void TearDown() override {
        // GL objects go while their context is still current.
        compositor_.reset();
        context_.reset();
    }

    // A texture from premultiplied pixels listed row by row from the top.
    static std::shared_ptr<GLPixelTexture> makeTexture(int width, int height, const std::vector<RGBA>& pixels,
                                                       bool nearest = true) {
        // Flattens the colours to bytes. The list must hold width * height entries, since the
        // upload gets a bare pointer and no length.
        std::vector<std::uint8_t> bytes;
        for (const auto& p : pixels)
            for (int c : p)
                bytes.push_back(std::uint8_t(c));
        auto texture = GLPixelTexture::create(width, height, bytes.data());
        // Nearest sampling keeps hard edges when a small texture is stretched; linear would blend
        // neighbouring texels.
        if (texture && nearest) texture->setLinearFiltering(false);
        return texture;
    }
    static std::shared_ptr<GLPixelTexture> solidTexture(int width, int height, RGBA color) {
        return makeTexture(width, height, std::vector<RGBA>(size_t(width * height), color));
    }
    // Red, green / blue, white quadrants.
    static std::shared_ptr<GLPixelTexture> quadrantTexture() {
        return makeTexture(2, 2,
                           {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
    }

    // The image must not be null and the point must lie inside it. With a width of 8, pixel (3, 2)
    // starts at byte (2 * 8 + 3) * 4 = 76.
    static RGBA pixel(const std::shared_ptr<UIImage>& image, int x, int y) {
        const auto& p = image->pixels();
        size_t i = (size_t(y) * size_t(image->pixelWidth()) + size_t(x)) * 4;
        return {p[i], p[i + 1], p[i + 2], p[i + 3]};
    }

    // Declared before the compositor, so it is also destroyed after it, members being destroyed in
    // reverse order.
    std::shared_ptr<GLContext> context_;
    std::shared_ptr<Compositor> compositor_;
};

// Takes a null image as a failure, so a read-back can be passed in unchecked, but the point must
// lie inside the image. Pass a tolerance of 0 for exact colours; the default forgives rounding by
// one.
inline ::testing::AssertionResult pixelNear(const std::shared_ptr<UIImage>& image, int x, int y,
                                            RGBA expected, int tolerance = 1) {
    if (!image) return ::testing::AssertionFailure() << "no image";
    const auto& p = image->pixels();
    size_t i = (size_t(y) * size_t(image->pixelWidth()) + size_t(x)) * 4;
    for (int c = 0; c < 4; ++c) {
        // Compared as ints so the difference may be negative. The tolerance is inclusive: 127
        // passes for an expected 128 at tolerance 1, and 126 does not.
        if (std::abs(int(p[i + size_t(c)]) - expected[size_t(c)]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is (" << int(p[i]) << ", " << int(p[i + 1]) << ", "
                   << int(p[i + 2]) << ", " << int(p[i + 3]) << "), expected (" << expected[0] << ", "
                   << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// All opaque, so their premultiplied and straight forms are the same.
inline constexpr RGBA kBlack{0, 0, 0, 255};
inline constexpr RGBA kRed{255, 0, 0, 255};
inline constexpr RGBA kGreen{0, 255, 0, 255};
inline constexpr RGBA kBlue{0, 0, 255, 255};
inline constexpr RGBA kWhite{255, 255, 255, 255};

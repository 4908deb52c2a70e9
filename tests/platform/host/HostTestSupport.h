/*
 * A test fills in a BlockAppDelegate, passes it to HostTest::launch, then reads frames through the
 * fixture's driver or life cycle entries from the delegate. The image makers turn a colour
 * function into premultiplied bytes; straightPixelAt divides the alpha back out, and colorNear
 * compares the result with a straight colour. The reset singletons are shared by the whole
 * process, so a test that skips the fixture can pass its state on to the next one.
 */
#pragma once
// Shared pieces of the host tests: an application delegate that builds its window with a block and writes
// down its life cycle, procedural test images, fresh singletons around each test.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Random.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HostTestDriver.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UIWindow.h"

class BlockAppDelegate : public UIApplicationDelegate {
public:
    CGRect frame = CGRectMake(0, 0, 200, 200);
    std::function<void(UIWindow&)> build;
    std::vector<std::string> events;

    // frame and build are read here and nowhere else, so a test has to set them before it
    // launches. An unset build leaves the window empty, which is enough for a test of events
    // alone.
    bool applicationDidFinishLaunchingWithOptions(UIApplication&, const Value&) override {
        events.push_back("launch");
        window_ = UIWindow::create(frame);
        if (build) build(*window_);
        window_->makeKeyAndVisible();
        return true;
    }
    void applicationDidBecomeActive(UIApplication&) override { events.push_back("active"); }
    void applicationWillResignActive(UIApplication&) override { events.push_back("resign"); }
    void applicationWillTerminate(UIApplication&) override { events.push_back("terminate"); }
    std::shared_ptr<UIWindow> window() const override { return window_; }

private:
    // Null until the launch callback has run, so window() gives null before that.
    std::shared_ptr<UIWindow> window_;
};

class HostTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        // The driver must go before the singletons are reset. Left to the fixture's destructor, it
        // would be torn down after the reset, against state that had already been cleared.
        driver.reset();
        reset();
    }
    static void reset() {
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        DeviceProfile::resetForTesting();
        // A fixed seed starts the generator from the same point whichever tests ran before.
        Random::seed(7);
    }

    // Launches the delegate headless at scale 1 on a screen of `size` points; skips without OpenGL ES.
    bool launch(const std::shared_ptr<BlockAppDelegate>& delegate, CGSize size = CGSizeMake(200, 200)) {
        HostTestDriver::Options options;
        options.pointSize = size;
        // On a second launch in one test, the new driver is made before the assignment destroys
        // the old one.
        driver = HostTestDriver::launch(delegate, options);
        return driver != nullptr;
    }

    std::unique_ptr<HostTestDriver> driver;
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, which must be the
// test body. The ## drops the comma when no size is passed.
#define LAUNCH_OR_SKIP(delegate, ...)                                                                        \
    do {                                                                                                     \
        if (!launch(delegate, ##__VA_ARGS__)) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";             \
    } while (0)

// Pixels made by a function of (x, y) giving straight RGBA 0...255.
inline std::shared_ptr<UIImage> makeImage(int width, int height,
                                          const std::function<std::array<int, 4>(int, int)>& color,
                                          CGFloat scale = 1) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto c = color(x, y);
            const int a = c[3];
            // Integer division rounds down, so colours lose a little: 200 at alpha 128 is stored
            // as 100 and read back as 199. Channels outside 0...255 would wrap in the cast.
            pixels.push_back(std::uint8_t(c[0] * a / 255));
            pixels.push_back(std::uint8_t(c[1] * a / 255));
            pixels.push_back(std::uint8_t(c[2] * a / 255));
            pixels.push_back(std::uint8_t(a));
        }
    }
    return UIImage::imageWithPixels(width, height, std::move(pixels), scale);
}

// Red to blue across, more green down.
inline std::shared_ptr<UIImage> gradientImage(int size = 32) {
    // size must be at least 2, because size - 1 is the divisor that brings the last column to
    // exactly 255. With 32, column 10 has blue 82 and red 173.
    return makeImage(size, size, [size](int x, int y) {
        return std::array<int, 4>{255 - x * 255 / (size - 1), y * 255 / (size - 1), x * 255 / (size - 1),
                                  255};
    });
}

// Vertical stripes, 8 pixels each, of two colours.
inline std::shared_ptr<UIImage> stripesImage(int width, int height, std::array<int, 4> a = {220, 40, 40, 255},
                                             std::array<int, 4> b = {250, 250, 250, 255}) {
    return makeImage(width, height, [a, b](int x, int) { return (x / 8) % 2 ? b : a; });
}

// The straight RGBA of a pixel of a premultiplied picture (alpha 0 gives zeros).
inline std::array<int, 4> straightPixelAt(const std::shared_ptr<UIImage>& image, int x, int y) {
    const auto& p = image->pixels();
    // Rows are packed with no padding: in a 200 pixel wide image, (3, 2) starts at byte (400 + 3)
    // * 4 = 1612. The caller keeps x and y inside the picture.
    const std::size_t i = (std::size_t(y) * std::size_t(image->pixelWidth()) + std::size_t(x)) * 4;
    const int a = p[i + 3];
    if (a == 0) return {0, 0, 0, 0};
    return {p[i] * 255 / a, p[i + 1] * 255 / a, p[i + 2] * 255 / a, a};
}

inline ::testing::AssertionResult colorNear(const std::shared_ptr<UIImage>& image, int x, int y,
                                            std::array<int, 4> expected, int tolerance = 6) {
    if (!image) return ::testing::AssertionFailure() << "no image";
    const auto c = straightPixelAt(image, x, y);
    for (std::size_t i = 0; i < 4; ++i) {
        // Alpha is compared too, and the limit is inclusive: a difference of 6 passes, 7 fails.
        if (std::abs(c[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is (" << c[0] << ", " << c[1] << ", " << c[2] << ", "
                   << c[3] << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2]
                   << ", " << expected[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

/*
 * Checks the stack of image contexts: beginning one makes it current, drawing goes to it, and
 * ending it brings back the one below. An image can be taken while the context stays current, or
 * together with ending it. Sizes are given in points and bitmaps made in pixels, so the scale
 * decides how many bytes the tests read. Each test leaves the stack empty, because the next one on
 * the same thread would see what remained.
 */
#include "platform/graphics/UIGraphics.h"

#include "platform/graphics/UIImage.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(UIGraphicsTest, ImageContextsStackPerThread) {
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(10, 5), false, 2);
    auto outer = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(outer);
    // 10 points at a scale of 2 make 20 pixels.
    EXPECT_EQ(outer->pixelWidth(), 20);
    CGContextSetFillColorWithColor(outer, UIColor::redColor());
    CGContextFillRect(outer, CGRectMake(0, 0, 10, 5));

    UIGraphicsBeginImageContext(CGSizeMake(3, 3));
    EXPECT_NE(UIGraphicsGetCurrentContext(), outer);
    // Two contexts are on this thread's stack here, yet another thread sees none. Joining at once
    // keeps the check inside the nested context.
    std::thread([] { EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr); }).join();
    UIGraphicsEndImageContext();

    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), CGSizeMake(10, 5));
    // Pixels are stored as red, green, blue, alpha, so bytes 0 and 3 are the red and alpha of the
    // first pixel.
    EXPECT_EQ(image->pixels()[0], 255);
    EXPECT_EQ(image->pixels()[3], 255);
}

TEST(UIGraphicsTest, OpaqueContextsAndDefaultScale) {
    UIGraphicsSetDefaultScale(3);
    // A scale of 0 stands for the default, set to 3 just above, so 2 points become 6 pixels.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(2, 2), true, 0);
    auto c = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->pixelWidth(), 6);
    CGContextSetFillColorWithColor(c, UIColor(1, 1, 1, 0.5));
    CGContextFillRect(c, CGRectMake(0, 0, 2, 2));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Put back before the assertion that may leave the test, since the default would carry over to
    // later ones.
    UIGraphicsSetDefaultScale(1);
    ASSERT_TRUE(image);
    // Half white over the opaque context's black start.
    EXPECT_NEAR(image->pixels()[0], 128, 1);
    EXPECT_EQ(image->pixels()[3], 255);
}

// Ending a context with its image hands its bitmap over in place when nobody else holds the context; a
// context still held elsewhere is copied from and stays whole. Either way the image is the one a copy gives.
TEST(UIGraphicsTest, EndingWithTheImageGivesTheCopiedPicture) {
    struct Case {
        bool opaque;
        bool heldElsewhere;
    };
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "opaque " << c.opaque << " held " << c.heldElsewhere);
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(5, 3), c.opaque, 2);
        CGContextRef context = UIGraphicsGetCurrentContext();
        ASSERT_TRUE(context);
        CGContextSetFillColorWithColor(context, UIColor(0.2, 0.6, 1, 0.5));
        CGContextFillRect(context, CGRectMake(1, 0, 3, 2));
        // This copy, taken while the context is still current, is the reference for the image
        // handed over below.
        const auto copied = UIGraphicsGetImageFromCurrentImageContext();
        // A second reference to the context, so that it is still held after the local one is given
        // up.
        CGContextRef elsewhere = c.heldElsewhere ? context : nullptr;
        // The local reference is moved into the call; kept here, it would itself count as holding
        // the context elsewhere, and no case would test the handover in place.
        const auto image = UIGraphicsGetImageAndEndImageContext(std::move(context));
        EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
        ASSERT_TRUE(image && copied);
        EXPECT_EQ(image->scale(), 2);
        EXPECT_EQ(image->size(), CGSizeMake(5, 3));
        EXPECT_EQ(image->pixels(), copied->pixels());
        if (elsewhere) {
            // Drawing on in the held context must not reach the image already taken, so the two
            // cannot share a bitmap.
            CGContextFillRect(elsewhere, CGRectMake(0, 0, 5, 3));
            EXPECT_EQ(elsewhere->copyPixels().size(), copied->pixels().size());
            EXPECT_EQ(image->pixels(), copied->pixels());
        }
    }
    LogCapture log(true);
    EXPECT_EQ(UIGraphicsGetImageAndEndImageContext(), nullptr);
    EXPECT_TRUE(log.contains("not an image context", LogFlagError));
}

TEST(UIGraphicsTest, PushedContextsAndMisuse) {
    LogCapture log(true);
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(0, 10), false, 1);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    EXPECT_TRUE(log.contains("UIGraphicsBeginImageContext", LogFlagError));
    UIGraphicsEndImageContext();
    // The failed begin pushed nothing, so this end had nothing to pop and logged the second error.
    EXPECT_EQ(log.count({}, LogFlagError), 2);

    auto c = CGContext::create(4, 4);
    UIGraphicsPushContext(c);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), c);
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr); // not an image context
    UIGraphicsPopContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

// A deferred context makes its bitmap only when asked for, once, placed by its prepare step; unasked, it
// pops without one; a size that cannot have a bitmap pushes nothing.
TEST(UIGraphicsTest, DeferredContextsAreMadeWhenAskedFor) {
    int prepared = 0;
    // Counts its runs, and shifts drawing one point right so that its effect shows in the pixels.
    auto prepare = [&prepared](const CGContextRef& c) {
        ++prepared;
        CGContextTranslateCTM(c, 1, 0);
    };
    ASSERT_TRUE(UIGraphicsBeginDeferredImageContext(CGSizeMake(4, 2), false, 2, prepare));
    // Asking whether the bitmap is made does not make it: the count is still 0 afterwards.
    EXPECT_FALSE(UIGraphicsCurrentImageContextIsMade());
    EXPECT_EQ(prepared, 0);
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    EXPECT_EQ(prepared, 0);

    ASSERT_TRUE(UIGraphicsBeginDeferredImageContext(CGSizeMake(4, 2), false, 2, prepare));
    // Getting the current context is what makes the bitmap and runs the prepare step; the second
    // call below returns the same context without running it again.
    auto c = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(c);
    EXPECT_TRUE(UIGraphicsCurrentImageContextIsMade());
    EXPECT_EQ(c->pixelWidth(), 8);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), c);
    EXPECT_EQ(prepared, 1);
    CGContextSetFillColorWithColor(c, UIColor::redColor());
    CGContextFillRect(c, CGRectMake(0, 0, 1, 2)); // lands on x 1...2 through the prepared translation
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(image);
    // One point at a scale of 2 is 2 pixels, so the first pixel stays clear and the third, whose
    // alpha is byte 2 * 4 + 3 = 11, is filled.
    EXPECT_EQ(image->pixels()[3], 0);
    EXPECT_EQ(image->pixels()[2 * 4 + 3], 255);

    // Its image alone makes it too: a blank picture of the size.
    ASSERT_TRUE(UIGraphicsBeginDeferredImageContext(CGSizeMake(3, 3), false, 1, {}));
    image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(3, 3));

    LogCapture log(true);
    // On false nothing was pushed, so no matching end call follows.
    EXPECT_FALSE(UIGraphicsBeginDeferredImageContext(CGSizeMake(0, 3), false, 1, prepare));
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    EXPECT_TRUE(log.contains("UIGraphicsBeginImageContext", LogFlagError));
}

} // namespace

/*
 * Puts the run loop, the application and the main bundle, which the whole process shares, into a
 * known state before each test and resets them afterwards. In between it builds the window, the
 * card and a sticker created with that card, and lays them out.
 */
#pragma once
// A sticker of the heart picture on a grey card in a 320 x 480 window, on the manual clock.

#include <gtest/gtest.h>

#include "editing/StickerView/TavikStickerView.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "support/TestPaths.h"

namespace stickertest {

class StickerOnCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        UIApplication::sharedApplication().resetForTesting();
        // Has to come before the sticker is made, because imageNamed looks its picture up through
        // the main bundle.
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        window = UIWindow::create(CGRectMake(0, 0, 320, 480));
        window->makeKeyAndVisible();
        card = UIView::create(CGRectMake(0, 0, 240, 180));
        card->setBackgroundColor(UIColor::colorWithWhite(0.6, 1));
        window->addSubview(card);
        sticker =
            TavikStickerView::create(CGRectMake(40, 50, 160, 80), card, UIImage::imageNamed("sticker-heart"));
        // A fatal failure here makes GoogleTest skip the test body, so tests can use the sticker
        // without a null check.
        ASSERT_NE(sticker, nullptr);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        Bundle::mainBundle().resetForTesting();
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> card;
    std::shared_ptr<TavikStickerView> sticker;
};

} // namespace stickertest

// The sticker as it is drawn: with its buttons and grid, turned and mirrored, and recoloured at half
// transparency, each over a grey card.

#include <gtest/gtest.h>

#include "StickerOnCardTestSupport.h"
#include "editing/StickerView/TavikStickerView.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIWindow.h"
#include "support/GoldenImage.h"
#include "support/TestPaths.h"

namespace {

class TavikStickerGoldenTest : public stickertest::StickerOnCardTest {};

TEST_F(TavikStickerGoldenTest, ButtonsAndGrid) {
    sticker->showButton();
    sticker->showGrid();
    sticker->drawGrid();
    EXPECT_TRUE(matchesGoldenImage(card->renderToImage(1), "sticker-buttons-grid"));
}

TEST_F(TavikStickerGoldenTest, TurnedAndMirrored) {
    sticker->changeAngle(30);
    sticker->onMirrorOrDone(); // left-right
    sticker->onMirrorOrEdit(); // upside down; the buttons stay shown after the taps
    EXPECT_TRUE(matchesGoldenImage(card->renderToImage(1), "sticker-turned-mirrored"));
}

TEST_F(TavikStickerGoldenTest, HueAtHalfTransparency) {
    sticker->setHue(120);
    sticker->setPhotoAlpha(0.5);
    EXPECT_TRUE(matchesGoldenImage(card->renderToImage(1), "sticker-hue-alpha"));
}

} // namespace

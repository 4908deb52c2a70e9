// The photo screens of `editkit` as a user finds them, on the small iPhone 4 screen: the crop's result shown,
// the blends offered, the paint canvas kept inside its area, the corner buttons on the sticker touched last,
// and the text screen's field with its insertion point; goldens where the picture is the point.

#include <gtest/gtest.h>

#include <algorithm>

#include "BlendsKitScreen.h"
#include "CropKitScreen.h"
#include "EditKitTestSupport.h"
#include "PaintKitScreen.h"
#include "StickerKitScreen.h"
#include "drawing/GLPaintView.h"
#include "editing/Picker/TavikPECropViewController.h"
#include "editing/StickerView/TavikStickerView.h"
#include "editing/TextViewController/TextViewController.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UITextField.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"

namespace {

class PhotoEditingKitScreensTest : public editkittest::EditKitHostTest {
protected:
    // The screen shown, as its class; null where nothing can be drawn with.
    template <class Screen> std::shared_ptr<Screen> open(const std::string& name) {
        if (!launch(name, "iphone4")) return nullptr;
        return std::dynamic_pointer_cast<Screen>(shownScreen());
    }
    CGPoint centreOnScreen(const UIView& view) {
        return view.superview()->convertPointToWindow(view.center());
    }
    static bool buttonsShown(const TavikStickerView& sticker) {
        return !sticker.cancelButton()->isHidden() && !sticker.mirrorOrEditButton()->isHidden() &&
               !sticker.mirrorOrDoneButton()->isHidden() && !sticker.rotateButton()->isHidden();
    }

    LogCapture log{true};
};

// The kit's screens' grey background (white 0.15).
constexpr PixelRGBA kBarGrey{38, 38, 38, 255};

} // namespace

TEST_F(PhotoEditingKitScreensTest, DoneShowsTheCroppedPictureBackOnTheCropScreen) {
    // At a kept square: the middle of the portrait photo.
    if (!launch("crop", "iphone4", {"1", "1"})) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(std::dynamic_pointer_cast<TavikPECropViewController>(shownScreen()));
    driver->tap(276, 22); // "Done" at the crop bar's right end
    driver->step(1);
    auto screen = std::dynamic_pointer_cast<CropKitScreen>(shownScreen());
    ASSERT_TRUE(screen);
    auto cropped = screen->resultView()->image();
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->pixelWidth(), cropped->pixelHeight());
    EXPECT_EQ(cropped->pixelWidth(), 750);
    EXPECT_TRUE(log.contains("editkit: cropped to " + std::to_string(cropped->pixelWidth()) + " x " +
                             std::to_string(cropped->pixelHeight()) + " pixels"));
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "editkit-crop-result"));
}

TEST_F(PhotoEditingKitScreensTest, BlendsListsOnlyTheTypesThatBuildABlend) {
    auto screen = open<BlendsKitScreen>("blends");
    if (!driver) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(screen);
    // 91 to 115, less 92 and 94.
    std::vector<long> expected;
    for (long type = 91; type <= 115; ++type) {
        if (type != 92 && type != 94) expected.push_back(type);
    }
    EXPECT_EQ(screen->rowTypes(), expected);
    auto list = UITableView::create(CGRectMake(0, 0, 320, 400), UITableViewStyle::Plain);
    UITableView& table = *list;
    ASSERT_EQ(screen->numberOfRowsInSection(table, 0), long(expected.size()));
    for (long row = 0; row < long(expected.size()); ++row) {
        const std::string title = screen->cellForRowAtIndexPath(table, {0, row})->textLabel()->text();
        EXPECT_EQ(title.rfind(std::to_string(expected[std::size_t(row)]) + ". ", 0), 0u) << title;
        EXPECT_EQ(title.find("None"), std::string::npos) << title;
    }
    // A row's tap starts its own type.
    screen->didSelectRowAtIndexPath(table, {0, 1});
    EXPECT_TRUE(log.contains("editkit: blend 93 \"Alpha Blend\", slider shown"));
}

TEST_F(PhotoEditingKitScreensTest, APinchedPaintCanvasStaysBetweenTheBars) {
    auto screen = open<PaintKitScreen>("paint");
    if (!driver) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(screen);
    const auto& crop = screen->cropView();
    ASSERT_TRUE(crop);
    EXPECT_TRUE(crop->clipsToBounds());
    EXPECT_EQ(screen->canvas()->superview(), crop);
    EXPECT_EQ(crop->frame(), CGRectMake(0, 64, 320, 352));

    // Two fingers spread across the whole width: the canvas grows far past its area.
    driver->drag({{{130, 240}, {10, 240}}, {{190, 240}, {310, 240}}}, 0.5, 20);
    driver->step(0.5);
    const CGRect grown = screen->canvas()->frame();
    EXPECT_GT(grown.size.width, crop->bounds().size.width * 2);
    EXPECT_LT(grown.origin.y, -64);
    // The bars show their own grey beside their buttons.
    auto shot = driver->screenshot();
    expectPixelNear(pixelAt(shot, 200, 40), kBarGrey, 2);
    expectPixelNear(pixelAt(shot, 108, 470), kBarGrey, 2);
}

TEST_F(PhotoEditingKitScreensTest, OnlyTheStickerTouchedLastShowsItsCornerButtons) {
    auto screen = open<StickerKitScreen>("sticker");
    if (!driver) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(screen);
    const auto& stickers = screen->stickers();
    ASSERT_EQ(stickers.size(), 3u);
    for (const auto& sticker : stickers)
        EXPECT_FALSE(buttonsShown(*sticker));

    const auto& star = stickers[0];
    const auto& leaf = stickers[2];
    driver->tap(centreOnScreen(*star));
    driver->step(0.5);
    EXPECT_TRUE(buttonsShown(*star)); // they stay after the touch
    driver->tap(centreOnScreen(*leaf));
    driver->step(0.5);
    EXPECT_TRUE(buttonsShown(*leaf));
    EXPECT_TRUE(star->cancelButton()->isHidden());
    EXPECT_TRUE(star->rotateButton()->isHidden());
    EXPECT_FALSE(buttonsShown(*stickers[1]));
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "editkit-sticker-touched-last"));
}

TEST_F(PhotoEditingKitScreensTest, TheTextFieldShowsWhereTypingLandsAndWhatIsTyped) {
    auto textScreen = open<TextViewController>("text");
    if (!driver) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(textScreen);
    const auto& field = textScreen->textField();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(field->placeholder().empty());
    // The field lies centred between the head bar and the bottom bar, on the plate.
    EXPECT_NEAR(CGRectGetMidX(field->frame()), 160, 0.5);
    EXPECT_EQ(textScreen->plate()->superview(), field->superview());

    for (const char* letter : {"T", "A", "V", "I", "K"})
        EXPECT_TRUE(field->insertText(letter));
    driver->step(0.5);
    EXPECT_EQ(field->text(), "TAVIK");
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "editkit-text-typed"));
}

// The text screen and its panels: the text size, the typing limit, the plate's resizing, Done and cancel,
// the grid pages by device, the font samples, the colour panel's first report, the plate backgrounds
// (stretched or tiled), and the bottom bar on the keyboard.

#include "appshell/AppShellTestSupport.h"

#include "editing/ColorPicker/VTCColorPickerView.h"
#include "editing/PageScrollView.h"
#include "editing/StickerView/TavikStickerView.h"
#include "editing/TextViewController/TextViewController.h"
#include "foundation/CommonUtility.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIFont+Tavik.h"
#include "platform/core/DeviceProfile.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

#include <functional>
#include <set>

using namespace appshelltest;

namespace {

// Records what the text screen reports to its delegate: each finished sticker in order of arrival,
// and a count of cancels. The tests read both after `onDone` or `onBack`, so a call that reported
// the wrong way shows up in one or the other.
class TextResults : public TextViewControllerDelegate {
public:
    std::vector<std::shared_ptr<TavikStickerView>> stickers;
    int cancels = 0;
    void textViewControllerDidAddText(TextViewController&,
                                      const std::shared_ptr<TavikStickerView>& s) override {
        stickers.push_back(s);
    }
    void textViewControllerDidCancel(TextViewController&) override { ++cancels; }
};

class TextViewControllerTest : public AppShellTest {
protected:
    // The loop runs for a second while the screen and the device profile are still in place, so
    // work the test left pending finishes under the device it was started for. Only then are the
    // device settings reset, ahead of the base class. Tests that go through several cases also
    // call this by hand, so it has to bear being run more than once in a test.
    void TearDown() override {
        loop().runFor(1);
        UIDeviceHardware::resetForTesting();
        DeviceProfile::resetForTesting();
        AppShellTest::TearDown();
    }

    // Launches on that device and shows a text screen set up by `configure`.
    void open(const std::string& device = "iphone6plus",
              const std::function<void(TextViewController&)>& configure = {}) {
        // The device comes first because the launch and the text screen below are laid out for it.
        // `device` has to be a name the profile table knows, since the result is dereferenced
        // without a check.
        DeviceProfile::setCurrent(*DeviceProfile::named(device));
        UIDeviceHardware::resetForTesting();
        // The iPhone 4's height factor is worked out once, at first use.
        CommonUtility::resetScaleFactorsForTesting();
        // The bundle path has to be set before the fonts are registered and the app is launched,
        // as both work from the bundle's files.
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        UIFontTavik::registerAppFonts();
        appDelegate = std::make_shared<RootScreenAppDelegate>();
        UIApplication::sharedApplication().setDelegate(appDelegate);
        UIApplication::sharedApplication().launchWithOptions();
        loop().runFor(1);
        screen = std::make_shared<TextViewController>();
        results = std::make_shared<TextResults>();
        screen->setDelegate(results);
        // Runs before the push, so an initial size, a colour or the user font switch is already
        // set when the screen comes up.
        if (configure) configure(*screen);
        TavikAD::pushViewController(screen, false);
        loop().runFor(1);
    }

    // Sends the text one byte at a time, as single key presses, so the width limit is applied at
    // each character and not to the whole string. That suits plain ASCII only: a UTF-8 character
    // of several bytes would arrive in pieces.
    void type(const std::string& text) {
        for (char c : text)
            screen->textField()->insertText(std::string(1, c));
        loop().runFor(0.2);
    }

    std::shared_ptr<RootScreenAppDelegate> appDelegate;
    std::shared_ptr<TextViewController> screen;
    std::shared_ptr<TextResults> results;
};

TEST_F(TextViewControllerTest, TheTextSizeIsAtLeast24) {
    // Below, at and above the minimum: 0 is raised to 24, 24 stays, and 30 is used as given.
    const std::pair<double, CGFloat> cases[] = {{0, 24}, {24, 24}, {30, 30}};
    for (const auto& [initial, used] : cases) {
        SCOPED_TRACE(initial);
        const double given = initial; // clang 14 cannot capture a structured binding
        open("iphone6plus", [given](TextViewController& s) { s.setTextInitialSize(given); });
        EXPECT_EQ(screen->textField()->font().pointSize(), used);
        // Each case needs a fresh launch. The `SetUp` after the last case also leaves a fixture
        // for the `TearDown` that gtest itself runs at the end.
        TearDown();
        SetUp();
    }
}

TEST_F(TextViewControllerTest, StartsOnTheKeyboardWithTheBarOnTopOfIt) {
    open();
    EXPECT_TRUE(screen->textField()->isFirstResponder());
    // The panel is still null here: it comes into being when its tab is first used, and the screen
    // opens on the keyboard.
    EXPECT_FALSE(screen->textStylePanel());
    const CGRect bar = screen->bottomBar()->frame();
    // The bar's lower edge meets the keyboard's upper edge, which is the screen height less the
    // keyboard height; half a point is allowed for rounding.
    EXPECT_NEAR(CGRectGetMaxY(bar),
                UIScreen::mainScreen().bounds().size.height - UIKeyboard::frame().size.height, 0.5);
    // The field is centred between the head and the bar, 40 points tall, 15 from each side.
    const CGRect field = screen->textField()->frame();
    EXPECT_EQ(field.size.height, 40);
    EXPECT_EQ(field.origin.x, 15);
    EXPECT_LT(CGRectGetMaxY(field), bar.origin.y);
}

TEST_F(TextViewControllerTest, TypingStopsAtFourFifthsOfTheScreenAndThePlateFollowsWithinItsLimits) {
    open();
    const CGRect plate0 = screen->plate()->frame();
    // The plate is 1.6 times the height of the 40-point field, so 64, and its width is 64 times
    // `kPlateRatio`. Both expected values pass through `float` because `EXPECT_EQ` compares
    // exactly, and a last digit kept in double precision could fail it.
    const float height = float(40 * 1.6);
    EXPECT_EQ(plate0.size.height, height);
    EXPECT_EQ(plate0.size.width, float(height * TextViewController::kPlateRatio));
    EXPECT_EQ(screen->minPlateWidth(), plate0.size.width);

    type("HI");
    EXPECT_EQ(screen->textField()->text(), "HI");
    EXPECT_EQ(screen->plate()->frame().size.width, plate0.size.width); // narrower text leaves the plate

    type(std::string(200, 'W'));
    const std::string typed = screen->textField()->text();
    // "HI" and 200 more letters would make 202, so a shorter text proves that some were refused.
    EXPECT_LT(typed.size(), 202u);
    // The probe measures the typed text on its own. It is never given the screen's font, so the
    // limit is checked in the font a new text field starts with.
    auto probe = UITextField::create();
    probe->setText(typed);
    probe->sizeToFit();
    EXPECT_LE(probe->frame().size.width, UIScreen::mainScreen().bounds().size.width * 0.8);
    // One more W has to go over the limit, which shows that typing stopped at the last letter that
    // fits and not somewhere earlier. On the 414-point width of the iPhone 6 Plus the limit is
    // 331.2.
    probe->setText(typed + "W");
    probe->sizeToFit();
    EXPECT_GT(probe->frame().size.width, UIScreen::mainScreen().bounds().size.width * 0.8);
    // Deleting must still work with the field full; the limit holds back only growth. The plate is
    // measured after this deletion.
    EXPECT_TRUE(screen->textField()->deleteBackward());
    const CGFloat plateWidth = screen->plate()->frame().size.width;
    EXPECT_GE(plateWidth, screen->minPlateWidth());
    // The plate may reach at most 40 points past the field's width, and the check above keeps it
    // from going below its starting width.
    EXPECT_LE(plateWidth, screen->textField()->frame().size.width + 40);
    // The plate stays centred on the field.
    EXPECT_NEAR(CGRectGetMidX(screen->plate()->frame()), CGRectGetMidX(screen->textField()->frame()), 0.01);
}

TEST_F(TextViewControllerTest, DoneMakesATypeOneStickerOfThePlateAndNoTextCancels) {
    open();
    // With nothing typed, Done counts as a cancel and no sticker is made.
    screen->onDone();
    EXPECT_EQ(results->cancels, 1);
    EXPECT_TRUE(results->stickers.empty());

    // A single space is enough to count as text, so Done makes a sticker, and with nothing visible
    // in it the picture can be checked for full transparency.
    type(" ");
    // Taken before Done, because Done takes the plate out of the screen's view.
    const CGSize plate = screen->plate()->frame().size;
    screen->onDone();
    ASSERT_EQ(results->stickers.size(), 1u);
    const auto& sticker = results->stickers.front();
    EXPECT_EQ(sticker->stickerViewType(), 1);
    auto image = sticker->originalImage();
    ASSERT_TRUE(image);
    // Whole pixels at the screen's scale.
    EXPECT_NEAR(image->size().width, plate.width, 1 / image->scale());
    EXPECT_NEAR(image->size().height, plate.height, 1 / image->scale());
    EXPECT_TRUE(image->isFullyTransparent()); // no background and a blank text
    EXPECT_NE(screen->plate()->superview(), screen->view());

    // Back reports a cancel even after a sticker was delivered. The count of 2 is this one and the
    // Done on the empty field.
    screen->onBack();
    EXPECT_EQ(results->cancels, 2);
}

TEST_F(TextViewControllerTest, GridPagesByDevice) {
    struct Case {
        const char* device;
        long fontPages, lastPageFonts, perPage;
    };
    // The 20 built-in fonts are split by page size: four to a page fill 5 pages, the last with 4;
    // six to a page on the iPad fill 3 pages with 18 and leave 2 for a fourth.
    const Case cases[] = {{"iphone6plus", 5, 4, 4}, {"ipad", 4, 2, 6}, {"iphone4", 5, 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        open(c.device, [](TextViewController& s) { s.setDisableUserFonts(true); });
        EXPECT_EQ(screen->textStyleNum(), 20);
        screen->onClickTextStyleButton();
        loop().runFor(0.5);
        ASSERT_TRUE(screen->textStylePages());
        const auto& pages = screen->textStylePages()->pages();
        // Pages beyond those the 20 built-in fonts need. The number depends on what the bundle
        // offers, so it may be zero but never negative.
        const long userPages = long(pages.size()) - c.fontPages;
        EXPECT_GE(userPages, 0);
        if (userPages == 0) {
            EXPECT_EQ(long(pages.back()->subviews().size()), c.lastPageFonts);
        } else {
            // The pages count the resource fonts too; the last one holds only what is offered past the
            // full pages before it: here nothing.
            EXPECT_TRUE(pages.back()->subviews().empty());
        }
        EXPECT_EQ(long(pages.front()->subviews().size()), c.perPage);
        EXPECT_EQ(pages.front()->tag(), 2000);
        EXPECT_EQ(screen->textStylePages()->pageControl()->isHidden(), std::string(c.device) == "iphone4");
        screen->onClickTextBgButton();
        loop().runFor(0.5);
        // The backgrounds do not follow the device as the fonts do: all three cases expect 5 pages
        // with 8 cells on the last.
        EXPECT_EQ(screen->textBgPages()->pages().size(), 5u);
        EXPECT_EQ(screen->textBgPages()->pages().back()->subviews().size(), 8u);
        // Opening the backgrounds hides the font panel but does not destroy it, which is why it
        // can still be asked here.
        EXPECT_TRUE(screen->textStylePanel()->isHidden());
        TearDown();
        SetUp();
    }
}

TEST_F(TextViewControllerTest, FontSamplesShowTheAppNameAndBothPapyrusCondensedSetOneFont) {
    open();
    screen->onClickTextStyleButton();
    loop().runFor(0.5);
    const auto& sample = screen->textStyleLabel(0);
    ASSERT_TRUE(sample);
    std::string upper = Lauvio::applicationName();
    for (auto& ch : upper)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(sample->text(), upper);
    EXPECT_EQ(sample->font().pointSize(), 20);
    EXPECT_EQ(sample->tag(), 0);
    // Samples 13 and 19 are two entries that end up with the same face.
    EXPECT_EQ(screen->textStyleLabel(13)->font().fontName(), screen->textStyleLabel(19)->font().fontName());
    // Each other built-in sample has a face of its own.
    std::set<std::string> faces;
    for (long n = 0; n < 20; ++n)
        faces.insert(screen->textStyleLabel(n)->font().fontName());
    // The set keeps a repeated name once: 20 samples with one shared face leave 19.
    EXPECT_EQ(faces.size(), 19u);

    // Tapping either of the two has to set the same font on the text field. The size must be the
    // field's 24, not the 20 points at which the samples are drawn.
    screen->tapTextStyleLabel(13);
    const std::string first = screen->textField()->font().fontName();
    screen->tapTextStyleLabel(19);
    EXPECT_EQ(screen->textField()->font().fontName(), first);
    EXPECT_EQ(screen->textField()->font().pointSize(), 24);
    EXPECT_FALSE(screen->textField()->isFirstResponder());
}

TEST_F(TextViewControllerTest, TheColourPanelReportsOnlyAfterATouch) {
    open("iphone6plus", [](TextViewController& s) { s.setTextInitialColor(UIColor::redColor()); });
    screen->onClickTextColorButton();
    loop().runFor(0.5);
    ASSERT_TRUE(screen->colorPicker());
    // Opening the panel must not change the text: the colour given at the start has to survive the
    // picker's coming up.
    EXPECT_EQ(screen->textField()->textColor(), UIColor::redColor());
    // Reopening shows the same panel, kept.
    auto panel = screen->textColorPanel();
    // Going back to the keyboard only hides the panel, so the pointer taken above can be compared
    // when it opens again.
    screen->onClickKeyBoardButton();
    EXPECT_TRUE(panel->isHidden());
    screen->onClickTextColorButton();
    EXPECT_EQ(screen->textColorPanel(), panel);
    EXPECT_FALSE(panel->isHidden());
    // A colour set on the picker now has to reach the text. The check asks only that red is gone,
    // not that the result is exactly this blue.
    screen->colorPicker()->setColor(UIColor(0, 0, 1, 1));
    EXPECT_NE(screen->textField()->textColor(), UIColor::redColor());
}

TEST_F(TextViewControllerTest, Background35IsStretchedAnd34TiledWithThirtyPercentCaps) {
    open();
    screen->onClickTextBgButton();
    loop().runFor(0.5);
    ASSERT_TRUE(screen->textBgCell(34));
    EXPECT_TRUE(screen->textBgCell(34)->image());

    screen->tapTextBgImageView(34);
    auto tiled = screen->plate()->image();
    ASSERT_TRUE(tiled);
    EXPECT_TRUE(tiled->isResizable());
    EXPECT_EQ(tiled->resizingMode(), UIImageResizingMode::Tile);
    // The caps scale with the picture: one 100 points wide would have a left cap of 30.
    EXPECT_NEAR(tiled->capInsets().left, tiled->size().width * 0.3, 1e-9);
    EXPECT_NEAR(tiled->capInsets().top, tiled->size().height * 0.3, 1e-9);

    screen->tapTextBgImageView(35);
    auto stretched = screen->plate()->image();
    ASSERT_TRUE(stretched);
    // Background 35 gets no caps. Its picture is at most the plate's size, with `std::ceil`
    // allowing for a fractional plate size rounded up, and the view scales it to fill.
    EXPECT_FALSE(stretched->isResizable());
    const CGSize plate = screen->plate()->bounds().size;
    EXPECT_LE(stretched->size().width, std::ceil(plate.width));
    EXPECT_LE(stretched->size().height, std::ceil(plate.height));
    EXPECT_EQ(screen->plate()->contentMode(), UIViewContentMode::ScaleToFill);

    // A format that names nothing leaves the plate empty, without a message.
    screen->setTextBGFileNameFormat("missing_%d");
    LogCapture log;
    // The plate still holds background 35 at this point, so a null picture afterwards shows that
    // the tap cleared it. The log capture has to exist before the tap to catch what it writes.
    screen->tapTextBgImageView(3);
    EXPECT_FALSE(screen->plate()->image());
    EXPECT_EQ(log.count({}, LogFlagError), 0);
}

// The road a user takes, by touches through the window: a word typed on the keyboard, each panel opened by
// its tab, a font from the second page, a drag on the colour plane and one on the brightness bar,
// background 34, then Done; the screen with each panel open and the sticker's picture are goldens.
TEST_F(TextViewControllerTest, ScriptedRoadToASticker) {
    open();
    auto window = UIApplication::sharedApplication().keyWindow();
    ASSERT_TRUE(window);
    // Every touch carries the same id, 1, so the Began, Moved and Ended phases belong to one
    // finger.
    auto touchAt = [&](CGPoint p, UITouchPhase phase) { window->sendTouches({{1, phase, p}}); };
    // Taps the middle of a view through the window, so the view must really be on screen and
    // reachable there. The wait lets the panel change settle before the next check or picture.
    auto tap = [&](const std::shared_ptr<UIView>& view) {
        const CGPoint p = view->convertPointToWindow(
            CGPointMake(CGRectGetMidX(view->bounds()), CGRectGetMidY(view->bounds())));
        touchAt(p, UITouchPhase::Began);
        touchAt(p, UITouchPhase::Ended);
        loop().runFor(0.5);
    };
    // `from` and `to` are in the view's own coordinates. Four moves cover the way in quarters:
    // from x = 10 to x = 30 they fall at 15, 20, 25 and 30, so the finger lifts where the last
    // move ended.
    auto drag = [&](const std::shared_ptr<UIView>& view, CGPoint from, CGPoint to) {
        touchAt(view->convertPointToWindow(from), UITouchPhase::Began);
        for (int i = 1; i <= 4; ++i) {
            const CGPoint p = CGPointMake(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
            touchAt(view->convertPointToWindow(p), UITouchPhase::Moved);
            loop().runFor(0.02);
        }
        touchAt(view->convertPointToWindow(to), UITouchPhase::Ended);
        loop().runFor(0.3);
    };

    type("HELLO");
    EXPECT_EQ(screen->textField()->text(), "HELLO");

    tap(screen->textStyleButton());
    ASSERT_TRUE(screen->textStylePanel());
    EXPECT_TRUE(matchesGoldenImage(screen->view()->renderToImage(1), "text-screen-fonts"));
    // The page has to be turned and at rest first, because the tap goes to the label's place in
    // the window and the label is on the second page.
    screen->textStylePages()->setCurrentPage(1);
    loop().runFor(1);
    const long perPage = screen->textStyleNumPerPage();
    // With 4 fonts to a page this is index 5, the second sample of the second page. An index on
    // the first page would not show that later pages count on from it.
    tap(screen->textStyleLabel(perPage + 1));
    EXPECT_EQ(
        screen->textField()->font().fontName(),
        UIFontTavik::fontWithName(TextViewController::fontNames()[std::size_t(perPage + 1)], 24)->fontName());

    tap(screen->textColorButton());
    ASSERT_TRUE(screen->colorPicker());
    const UIColor before = screen->textField()->textColor();
    const auto& picker = screen->colorPicker();
    const CGSize area = picker->bounds().size;
    // The points are fractions of the picker's size, so the drag starts and ends at the same
    // relative places whatever its layout.
    drag(picker, CGPointMake(area.width * 0.1, area.height * 0.2),
         CGPointMake(area.width * 0.3, area.height * 0.3));
    EXPECT_NE(screen->textField()->textColor(), before);
    EXPECT_TRUE(matchesGoldenImage(screen->view()->renderToImage(1), "text-screen-colour"));

    tap(screen->textBorderButton());
    ASSERT_TRUE(screen->textBgPages());
    EXPECT_TRUE(matchesGoldenImage(screen->view()->renderToImage(1), "text-screen-backgrounds"));
    // Pages count from 0, so this is the fifth, where cell 34 lies; it must be in view for the tap
    // to hit it.
    screen->textBgPages()->setCurrentPage(4);
    loop().runFor(1);
    tap(screen->textBgCell(34));
    ASSERT_TRUE(screen->plate()->image());
    EXPECT_TRUE(screen->plate()->image()->isResizable());

    tap(screen->textStyleButton()); // the font panel comes back as it was left, on its second page
    EXPECT_EQ(screen->textStylePages()->currentPage(), 1);

    screen->onDone();
    ASSERT_EQ(results->stickers.size(), 1u);
    EXPECT_EQ(results->stickers.front()->stickerViewType(), 1);
    EXPECT_TRUE(matchesGoldenImage(results->stickers.front()->originalImage(), "text-screen-sticker"));
}

} // namespace

namespace {

// The iPhone 4's own bar art: its four tab icons fill their 25-point buttons as on the larger screens (the
// keyboard tab's frame among them), with the font panel open under the star.
TEST_F(TextViewControllerTest, TheTabIconsOnTheIPhone4) {
    open("iphone4");
    type("HI");
    const auto button = screen->textStyleButton();
    ASSERT_TRUE(button);
    // The tap goes through the window at the button's middle, so the panel opens only if the
    // button can be reached on this smaller screen.
    const CGPoint p = button->convertPointToWindow(
        CGPointMake(CGRectGetMidX(button->bounds()), CGRectGetMidY(button->bounds())));
    auto window = UIApplication::sharedApplication().keyWindow();
    window->sendTouches({{1, UITouchPhase::Began, p}});
    window->sendTouches({{1, UITouchPhase::Ended, p}});
    loop().runFor(0.5);
    ASSERT_TRUE(screen->textStylePanel());
    // Drawn at scale 2, the iPhone 4's own, so the picture shows the icons pixel for pixel.
    EXPECT_TRUE(matchesGoldenImage(screen->view()->renderToImage(2), "text-screen-iphone4"));
}

} // namespace

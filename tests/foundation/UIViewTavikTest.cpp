// Badges, snapshots, one-screen moves, subview replacement, HUDs, view animations and transitions.

#include "foundation/CATransition+Animation.h"
#include "foundation/UIView+Action.h"
#include "foundation/UIView+HUD.h"
#include "foundation/UIView+Screenshot.h"
#include "foundation/UIView+Tavik.h"

#include "platform/ui/CABasicAnimation.h"
#include "platform/ui/CATransition.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIProgressHUD.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"

#include "ViewHelpersTestSupport.h"

#include <cmath>
#include <variant>

using namespace viewhelpers;

namespace {

class UIViewTavikTest : public ViewHelpersTest {};

// Returns null when no view has the tag and also when the tagged view is not an image view, so a
// non-null result proves both.
std::shared_ptr<UIImageView> imageViewWithTag(const std::shared_ptr<UIView>& host, int tag) {
    return std::dynamic_pointer_cast<UIImageView>(host->viewWithTag(tag));
}

// Counts the given view as well as its whole subtree. viewWithTag returns a single view and so
// would not reveal a second badge with the same tag.
int countTag(const std::shared_ptr<UIView>& view, int tag) {
    int n = view->tag() == tag ? 1 : 0;
    for (const auto& sub : view->subviews())
        n += countTag(sub, tag);
    return n;
}

} // namespace

// ---- Badges.

TEST_F(UIViewTavikTest, BadgeIsFittedWithItsAspectRatioAndCentredUnderEveryProfile) {
    // The expected frame takes the smaller of the two scales that fit the host, then splits the
    // space left over. A 1:2 image is limited by the height: 50 high, 25 wide, x = (100 - 25) / 2
    // = 37.5. A 4:1 image is limited by the width: 100 wide, 25 high, y = (50 - 25) / 2 = 12.5.
    struct Case {
        const char* image;
        CGRect expected; // in a 100 x 50 host
    };
    const Case cases[] = {
        {"select-icon", {{25, 0}, {50, 50}}},   // square
        {"favorite-icon", {{0, 0}, {100, 50}}}, // 2:1, the host's own ratio
        {"new-icon", {{37.5, 0}, {25, 50}}},    // 1:2
        {"wide-icon", {{0, 12.5}, {100, 25}}},  // 4:1
    };
    for (const Profile& profile : kProfiles) {
        SCOPED_TRACE(profile.name);
        use(profile);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.image);
            // The host's origin is not zero, so a badge placed in the superview's coordinates
            // instead of the host's own would miss the expected frame.
            auto host = UIView::create({{10, 20}, {100, 50}});
            UIViewTavik::addCommon(host, c.image, 600);
            auto badge = imageViewWithTag(host, 600);
            ASSERT_NE(badge, nullptr);
            EXPECT_EQ(badge->superview(), host);
            EXPECT_EQ(badge->image(), UIImage::imageNamed(c.image));
            expectRect(badge->frame(), c.expected);
        }
    }
}

TEST_F(UIViewTavikTest, BadgeOperationsUseTheirTagsAndDefaultImages) {
    auto host = UIView::create({{0, 0}, {40, 40}});
    UIViewTavik::beSelect(UIView::create()); // no superview: logged, nothing added
    auto row = UIView::create({{0, 0}, {200, 40}});
    // beSelect works through the superview, so the host needs a row around it. addFavorite and
    // addNew work on the host alone.
    row->addSubview(host);
    UIViewTavik::beSelect(host);
    UIViewTavik::addFavorite(host);
    UIViewTavik::addNew(host);
    // The tags are written as numbers here, so a change to one of the constants shows up as a
    // failure.
    EXPECT_EQ(imageViewWithTag(host, 515)->image(), UIImage::imageNamed("select-icon"));
    EXPECT_EQ(imageViewWithTag(host, 516)->image(), UIImage::imageNamed("favorite-icon"));
    EXPECT_EQ(imageViewWithTag(host, 517)->image(), UIImage::imageNamed("new-icon"));
    EXPECT_TRUE(UIViewTavik::isSelect(host));
    EXPECT_TRUE(UIViewTavik::needFavorite(host));
    EXPECT_TRUE(UIViewTavik::needNew(host));

    UIViewTavik::removeSelect(host);
    UIViewTavik::removeFavorite(host);
    UIViewTavik::removeNew(host);
    EXPECT_FALSE(UIViewTavik::isSelect(host));
    EXPECT_FALSE(UIViewTavik::needFavorite(host));
    EXPECT_FALSE(UIViewTavik::needNew(host));
    // Removal takes the badge views out of the host; it does not just hide them.
    EXPECT_TRUE(host->subviews().empty());

    // Given image names.
    UIViewTavik::addSelect(host, "wide-icon");
    // The favorite and new badges take the same image as the selection badge here, so it is the
    // tag, not the image, that tells the three apart.
    UIViewTavik::addFavorite(host, "wide-icon");
    UIViewTavik::addNew(host, "wide-icon");
    for (int tag : {515, 516, 517})
        EXPECT_EQ(imageViewWithTag(host, tag)->image(), UIImage::imageNamed("wide-icon"));
}

// Selecting one item has to clear the badge from its siblings, which is why the count is taken
// over the whole row and each item is then asked in turn.
TEST_F(UIViewTavikTest, BeSelectLeavesExactlyOneSelectionBadgeInTheRow) {
    auto row = UIView::create({{0, 0}, {300, 50}});
    std::vector<std::shared_ptr<UIView>> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back(UIView::create({{i * 60.0, 0}, {50, 50}}));
        row->addSubview(items.back());
    }
    // The second 3 selects an item that is already selected: it must keep its badge and not gain
    // another.
    for (int pick : {2, 0, 3, 3}) {
        UIViewTavik::beSelect(items[std::size_t(pick)]);
        EXPECT_EQ(countTag(row, UIViewTavik::kSelectTag), 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(UIViewTavik::isSelect(items[std::size_t(i)]), i == pick) << "item " << i;
    }
    LogCapture logs(true);
    // A view without a superview has no siblings to clear, so the call logs an error and stops.
    UIViewTavik::beSelect(UIView::create());
    EXPECT_TRUE(logs.hasMessage("No superview...", LogFlagError));
}

TEST_F(UIViewTavikTest, AddingABadgeTwiceKeepsOneViewAndRefreshesIt) {
    auto host = UIView::create({{0, 0}, {100, 50}});
    UIViewTavik::addNew(host);
    auto first = imageViewWithTag(host, UIViewTavik::kNewTag);
    expectRect(first->frame(), {{37.5, 0}, {25, 50}});
    // The second add finds the view by its tag, swaps the image and fits it again. The frame goes
    // from the 1:2 fit, 25 x 50, to the 4:1 fit, 100 x 25.
    UIViewTavik::addNew(host, "wide-icon");
    EXPECT_EQ(countTag(host, UIViewTavik::kNewTag), 1);
    // Compares pointers: the badge must be the same object, not a new one that looks alike.
    EXPECT_EQ(imageViewWithTag(host, UIViewTavik::kNewTag), first);
    EXPECT_EQ(first->image(), UIImage::imageNamed("wide-icon"));
    expectRect(first->frame(), {{0, 12.5}, {100, 25}});
}

TEST_F(UIViewTavikTest, MissingOrUndecodableBadgeImage) {
    LogCapture logs(true);
    for (const char* name : {"no-such-icon", "broken-icon"}) {
        SCOPED_TRACE(name);
        // No badge yet: an empty badge over the host's bounds.
        auto host = UIView::create({{5, 5}, {80, 30}});
        // Moves the bounds origin to x = 10. A badge that covers the bounds must then start at 10;
        // one built from the size alone would start at 0 and leave a strip uncovered.
        host->setBounds({{10, 0}, {80, 30}});
        UIViewTavik::addCommon(host, name, 700);
        auto badge = imageViewWithTag(host, 700);
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->image(), nullptr);
        expectRect(badge->frame(), {{10, 0}, {80, 30}});

        // A badge already there is left alone.
        auto other = UIView::create({{0, 0}, {100, 50}});
        UIViewTavik::addCommon(other, "select-icon", 700);
        const CGRect before = imageViewWithTag(other, 700)->frame();
        // The name fails to load while a good badge is present, so its image and frame must both
        // survive, and no empty second badge may appear.
        UIViewTavik::addCommon(other, name, 700);
        EXPECT_EQ(imageViewWithTag(other, 700)->image(), UIImage::imageNamed("select-icon"));
        expectRect(imageViewWithTag(other, 700)->frame(), before);
        EXPECT_EQ(countTag(other, 700), 1);
    }
}

// Queries and removals look below the host at any depth: a badge added to the inner view is found,
// and removed, through the outer one. The host itself is left out, since a view may carry a
// badge's number as its own tag.
TEST_F(UIViewTavikTest, BadgeSearchReachesTheSubtreeButNeverTheHostItself) {
    auto host = UIView::create({{0, 0}, {100, 100}});
    auto inner = UIView::create({{10, 10}, {40, 40}});
    host->addSubview(inner);
    UIViewTavik::addFavorite(inner);
    EXPECT_TRUE(UIViewTavik::needFavorite(host));
    UIViewTavik::removeFavorite(host);
    EXPECT_FALSE(UIViewTavik::needFavorite(inner));

    LogCapture logs(true);
    auto tagged = UIView::create({{0, 0}, {50, 50}});
    // The host now has the badge's own tag, 516. A plain viewWithTag would return the host first,
    // so the search has to rule it out and log the clash.
    tagged->setTag(UIViewTavik::kFavoriteTag);
    EXPECT_FALSE(UIViewTavik::needFavorite(tagged));
    EXPECT_TRUE(logs.hasMessage("tag[516] == self.tag", LogFlagError));
    EXPECT_EQ(UIViewTavik::viewWithTagExcludeSelf(tagged, UIViewTavik::kFavoriteTag), nullptr);

    // Adding to a host that carries the tag must not turn the host into its own badge.
    logs.clear();
    // If the host were taken for an existing badge, it would get a new frame. Instead the add is
    // refused: the frame stays, no subview appears and the clash is logged again.
    UIViewTavik::addFavorite(tagged);
    expectRect(tagged->frame(), {{0, 0}, {50, 50}});
    EXPECT_TRUE(tagged->subviews().empty());
    EXPECT_TRUE(logs.hasMessage("tag[516] == self.tag", LogFlagError));
    UIViewTavik::removeFavorite(tagged);
    EXPECT_EQ(tagged->superview(), nullptr);
}

// ---- Snapshots.

TEST_F(UIViewTavikTest, SnapshotSizesUnderEveryProfile) {
    for (const Profile& profile : kProfiles) {
        SCOPED_TRACE(profile.name);
        use(profile);
        // A plain snapshot follows the screen's scale: at scale 2 the 60 x 30 point view gives 120
        // x 60 pixels.
        const double scale = UIScreen::mainScreen().scale();
        auto view = UIView::create({{0, 0}, {60, 30}});
        view->setBackgroundColor(UIColor::redColor());

        auto shot = UIViewScreenshot::imageByRenderingView(view);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->pixelWidth(), int(60 * scale));
        EXPECT_EQ(shot->pixelHeight(), int(30 * scale));

        // Exactly the size asked, whatever the screen's scale.
        auto sized = UIViewTavik::createSnapshotWithSize(view, {100, 50});
        ASSERT_NE(sized, nullptr);
        EXPECT_EQ(sized->pixelWidth(), 100);
        EXPECT_EQ(sized->pixelHeight(), 50);
        // With a scale of 1 the image's size in points equals its size in pixels, so the caller
        // gets 100 x 50 in either unit.
        EXPECT_EQ(sized->scale(), 1);

        // A reference of 50 x 100 pixels is turned to lie like the wide view: 100 x 50 pixels.
        auto reference = solidImage(50, 100, 0, 0, 1, 1);
        auto fitted = UIViewScreenshot::imageByRenderingView(view, true, reference);
        ASSERT_NE(fitted, nullptr);
        // One pixel of tolerance leaves room for rounding on the way from the reference's pixels
        // to the drawn size.
        EXPECT_NEAR(fitted->pixelWidth(), 100, 1);
        EXPECT_NEAR(fitted->pixelHeight(), 50, 1);
        // Without the flag the reference is ignored.
        EXPECT_EQ(UIViewScreenshot::imageByRenderingView(view, false, reference)->pixelWidth(),
                  int(60 * scale));
    }
}

TEST_F(UIViewTavikTest, SnapshotReEncodedAsPNGOrJPEG) {
    use(kPhone4);
    auto view = UIView::create({{0, 0}, {20, 10}});
    // Each channel has a different value, so swapped channels would show up after the round trip.
    // Green 0.5 becomes 0.5 * 255 = 127.5, or about 128.
    view->setBackgroundColor(UIColor(0, 0.5, 1, 1));
    for (bool png : {true, false}) {
        SCOPED_TRACE(png ? "png" : "jpeg");
        auto image = UIViewTavik::createSnapshotWithPNGFormat(view, png);
        ASSERT_NE(image, nullptr);
        // Encoded data carries no screen scale, so the decoded image has scale 1 but keeps the
        // pixels of the scale 2 rendering: 20 points become 40 pixels.
        EXPECT_EQ(image->scale(), 1);
        EXPECT_EQ(image->pixelWidth(), 40);
        // Reads the centre of the 40 x 20 pixel image, away from the edges. The tolerance of 4
        // covers the JPEG's loss; alpha must be exactly opaque in both formats.
        const auto p = pixelAt(image, 20, 10);
        EXPECT_NEAR(p[0], 0, 4);
        EXPECT_NEAR(p[1], 128, 4);
        EXPECT_NEAR(p[2], 255, 4);
        EXPECT_EQ(p[3], 255);
    }
}

// The output keeps the view's aspect ratio and grows until the largest image fits inside, measured
// in pixels and not in points.
TEST_F(UIViewTavikTest, SnapshotInViewWithMaxSizeFollowsTheLargestImage) {
    auto view = UIView::create({{0, 0}, {100, 50}});
    // No image views: the bounds.
    auto plain = UIViewTavik::createSnapshotInViewWithMaxSize(view);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->pixelWidth(), 100);
    EXPECT_EQ(plain->pixelHeight(), 50);

    // A 300 x 300 pixel image (150 points at scale 2) is enclosed by a 2:1 rectangle of 600 x 300.
    auto big = UIImageView::createWithImage(
        UIImage::imageWithImage(solidImage(300, 300, 1, 0, 0, 1), 2, UIImageOrientation::Up));
    // The view is 2:1, so a height of 300 needs a width of 600. The 120 x 20 image added next fits
    // inside that and changes nothing.
    view->addSubview(big);
    view->addSubview(UIImageView::createWithImage(solidImage(120, 20, 0, 1, 0, 1)));
    view->addSubview(UIImageView::create({{0, 0}, {900, 900}})); // no image: not counted
    // Had the empty 900 x 900 image view been counted by its frame, the result would be 1800 x
    // 900.
    auto shot = UIViewTavik::createSnapshotInViewWithMaxSize(view);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->pixelWidth(), 600);
    EXPECT_EQ(shot->pixelHeight(), 300);
}

// ---- Moves and backgrounds.

TEST_F(UIViewTavikTest, OneScreenMovesUnderEveryProfile) {
    using Move = void (*)(const std::shared_ptr<UIView>&);
    // Positions are given as a multiple of the screen plus an offset in points, so one table
    // serves each profile. x = 1 with xPoints = -98 means W - 98.
    struct Case {
        const char* name;
        Move move;
        double x, y; // the frame's origin, in screen widths / heights plus points
        double xPoints, yPoints;
        double dxScreens, dyScreens; // the expected move
    };
    // Each move acts when the view is at its starting place and otherwise does nothing, so a
    // repeated call does not push it a second screen away. Moving below the bottom needs a top
    // edge from 0 up to, but not including, H. The sideways moves accept a small error: 1.5 and -2
    // count as zero, 3 does not. The moves on the right measure the right edge: a 100-point panel
    // at x = W - 98 ends at W + 2 and moves, at W - 97 it does not.
    const Case cases[] = {
        {"below bottom from 0", UIViewTavik::moveSelfBelowBottom, 0, 0, 0, 0, 0, 1},
        {"below bottom from just above H", UIViewTavik::moveSelfBelowBottom, 0, 1, 0, -0.5, 0, 1},
        {"below bottom from H", UIViewTavik::moveSelfBelowBottom, 0, 1, 0, 0, 0, 0},
        {"below bottom from above the screen", UIViewTavik::moveSelfBelowBottom, 0, 0, 0, -1, 0, 0},
        {"above bottom from H", UIViewTavik::moveSelfAboveBottom, 0, 1, 0, 0, 0, -1},
        {"above bottom from 2H", UIViewTavik::moveSelfAboveBottom, 0, 2, 0, 0, 0, 0},
        {"above bottom from 0", UIViewTavik::moveSelfAboveBottom, 0, 0, 0, 0, 0, 0},
        {"below left at 1.5", UIViewTavik::moveSelfBelowLeft, 0, 0, 1.5, 0, -1, 0},
        {"below left at -2", UIViewTavik::moveSelfBelowLeft, 0, 0, -2, 0, -1, 0},
        {"below left at 3", UIViewTavik::moveSelfBelowLeft, 0, 0, 3, 0, 0, 0},
        {"above left at -W", UIViewTavik::moveSelfAboveLeft, -1, 0, 1, 0, 1, 0},
        {"above left at 0", UIViewTavik::moveSelfAboveLeft, 0, 0, 0, 0, 0, 0},
        // A 100-point panel: its right edge at W, then at 2W.
        {"below right at W", UIViewTavik::moveSelfBelowRight, 1, 0, -100 + 2, 0, 1, 0},
        {"below right off by 3", UIViewTavik::moveSelfBelowRight, 1, 0, -100 + 3, 0, 0, 0},
        {"above right at 2W", UIViewTavik::moveSelfAboveRight, 2, 0, -100 - 1, 0, -1, 0},
        {"above right at W", UIViewTavik::moveSelfAboveRight, 1, 0, -100, 0, 0, 0},
    };
    for (const Profile& profile : kProfiles) {
        SCOPED_TRACE(profile.name);
        use(profile);
        // The moves are given no screen size, so they must use the current profile's; a fixed size
        // would fail under the other profiles.
        const double W = profile.screenW, H = profile.screenH;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto view = UIView::create({{c.x * W + c.xPoints, c.y * H + c.yPoints}, {100, 80}});
            const CGRect before = view->frame();
            c.move(view);
            // The expected frame is the old one shifted by whole screens. A view that starts at
            // 1.5 therefore ends at 1.5 - W: the small error is carried along, not snapped to the
            // edge.
            expectRect(view->frame(), CGRectOffset(before, c.dxScreens * W, c.dyScreens * H));
        }
    }
}

TEST_F(UIViewTavikTest, SmallMovesAndPatternBackground) {
    auto view = UIView::create({{10, 20}, {30, 40}});
    // moveSelf adds to the origin, (10, 20) + (5, -5) = (15, 15), while moveOriginTo replaces it.
    // Both leave the size alone.
    UIViewTavik::moveSelf(view, 5, -5);
    expectRect(view->frame(), {{15, 15}, {30, 40}});
    UIViewTavik::moveOriginTo(view, 1, 2);
    expectRect(view->frame(), {{1, 2}, {30, 40}});

    // The red is set first to show that the pattern replaces the colour: the background colour's
    // alpha has to be 0 afterwards.
    view->setBackgroundColor(UIColor::redColor());
    UIViewTavik::setBackgroundColorWithImageName(view, "wide-icon");
    ASSERT_NE(view->backgroundPatternImage(), nullptr);
    // Stretched over the bounds at one pixel a point.
    EXPECT_EQ(view->backgroundPatternImage()->pixelWidth(), 30);
    EXPECT_EQ(view->backgroundPatternImage()->pixelHeight(), 40);
    EXPECT_EQ(view->backgroundColor().alpha(), 0);

    auto untouched = UIView::create({{0, 0}, {30, 40}});
    // An image that cannot be loaded must not leave an empty pattern behind.
    UIViewTavik::setBackgroundColorWithImageName(untouched, "no-such-image");
    EXPECT_EQ(untouched->backgroundPatternImage(), nullptr);
}

TEST_F(UIViewTavikTest, ReplaceSubViewKeepsTheOrder) {
    auto host = UIView::create({{0, 0}, {100, 100}});
    auto a = UIView::create(), b = UIView::create(), c = UIView::create();
    for (const auto& v : {a, b, c})
        host->addSubview(v);
    auto d = UIView::create();
    // d takes b's index, between a and c, so what is drawn above and below it stays the same; b
    // leaves the host.
    UIViewTavik::replaceSubView(host, b, d);
    EXPECT_EQ(host->subviews(), (std::vector<std::shared_ptr<UIView>>{a, d, c}));
    EXPECT_EQ(b->superview(), nullptr);

    LogCapture logs(true);
    auto stranger = UIView::create(), e = UIView::create();
    // The view to replace is not in the host, so there is no index to take over. The new view is
    // still added, at the end, and the error names a view by its description.
    UIViewTavik::replaceSubView(host, stranger, e);
    EXPECT_EQ(host->subviews(), (std::vector<std::shared_ptr<UIView>>{a, d, c, e}));
    ASSERT_EQ(logs.count("not found...", LogFlagError), 1);
    EXPECT_TRUE(logs.contains("SubView[<UIView: 0x", LogFlagError));
}

// ---- HUDs.

TEST_F(UIViewTavikTest, HUDQueriesWithoutAHUDDoNothing) {
    // With no HUD on the view, progress reads as 0 and the updates must not create one, not even
    // the update that brings a text.
    auto view = UIView::create({{0, 0}, {200, 200}});
    EXPECT_EQ(UIViewHUD::getHTHUDProgress(view), 0);
    UIViewHUD::updateHTHUDProgressDelta(view, 0.3);
    UIViewHUD::updateHTHUDProgress(view, 0.5, "text");
    UIViewHUD::hideHTNormalHUD(view);
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_EQ(UIViewHUD::getHTHUDProgress(view), 0);
}

// Each family has its own default timeout: 6 seconds for the normal HUD, 40 for progress and 3 for
// text. Zero or a negative timeout keeps the HUD until it is hidden. The normal and progress
// families share tag 1023, while a text HUD keeps tag 0.
TEST_F(UIViewTavikTest, HUDFamiliesAndTheirTimeouts) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<UIProgressHUD>(const std::shared_ptr<UIView>&)> show;
        UIProgressHUDMode mode;
        int tag;
        double timeout; // 0: stays until hidden
        const char* label;
        const char* detail;
    };
    const Case cases[] = {
        {"normal", [](auto& v) { return UIViewHUD::showHTNormalHUD(v); }, UIProgressHUDMode::Indeterminate,
         1023, 6, "", ""},
        {"normal text", [](auto& v) { return UIViewHUD::showHTNormalHUD(v, "Wait"); },
         UIProgressHUDMode::Indeterminate, 1023, 6, "Wait", ""},
        {"normal detail", [](auto& v) { return UIViewHUD::showHTNormalHUD(v, 2.5, "Wait", "more"); },
         UIProgressHUDMode::Indeterminate, 1023, 2.5, "Wait", "more"},
        {"normal no timeout",
         [](auto& v) { return UIViewHUD::showHTNormalHUD(v, 0, std::nullopt, std::nullopt); },
         UIProgressHUDMode::Indeterminate, 1023, 0, "", ""},
        {"ring", [](auto& v) { return UIViewHUD::showHTProgressHUD(v, true); },
         UIProgressHUDMode::AnnularDeterminate, 1023, 40, "", ""},
        {"bar text", [](auto& v) { return UIViewHUD::showHTProgressHUD(v, false, "Saving"); },
         UIProgressHUDMode::DeterminateHorizontalBar, 1023, 40, "Saving", ""},
        {"bar timeout", [](auto& v) { return UIViewHUD::showHTProgressHUD(v, false, 9, "A", "B"); },
         UIProgressHUDMode::DeterminateHorizontalBar, 1023, 9, "A", "B"},
        {"ring negative timeout", [](auto& v) { return UIViewHUD::showHTProgressHUD(v, true, -1, "A", "B"); },
         UIProgressHUDMode::AnnularDeterminate, 1023, 0, "A", "B"},
        {"text", [](auto& v) { return UIViewHUD::showHTTextHUD(v, "Saved"); }, UIProgressHUDMode::Text, 0, 3,
         "Saved", ""},
        {"text timeout", [](auto& v) { return UIViewHUD::showHTTextHUD(v, "Saved", 1.5); },
         UIProgressHUDMode::Text, 0, 1.5, "Saved", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = UIView::create({{0, 0}, {200, 200}});
        auto hud = c.show(view);
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(UIProgressHUD::HUDForView(view), hud);
        EXPECT_EQ(hud->mode(), c.mode);
        EXPECT_EQ(hud->tag(), c.tag);
        // Texts that were left out or passed as nullopt come back as empty strings.
        EXPECT_EQ(hud->labelText(), c.label);
        EXPECT_EQ(hud->detailsLabelText(), c.detail);
        EXPECT_TRUE(hud->removeFromSuperViewOnHide());
        // The untimed cases wait 100 seconds, well past the longest default of 40, so a default
        // applied by mistake would be noticed.
        const double wait = c.timeout > 0 ? c.timeout : 100;
        // The two runs bracket the timeout: for 2.5 seconds the HUD must still be there at 2.49
        // and be gone at 2.51.
        RunLoop::main().runFor(wait - 0.01);
        EXPECT_EQ(hud->superview(), view) << "gone too early";
        RunLoop::main().runFor(0.02);
        if (c.timeout > 0) {
            EXPECT_EQ(hud->superview(), nullptr) << "still shown after its timeout";
        } else {
            EXPECT_EQ(hud->superview(), view);
            // The untimed cases are one normal HUD and one ring, and the same hide call takes down
            // both. The loop then gets a short run before the check, so the removal may happen in
            // it.
            UIViewHUD::hideHTNormalHUD(view);
            RunLoop::main().runFor(0.01);
            EXPECT_EQ(hud->superview(), nullptr);
        }
    }
}

// Two HUDs lie on the same view. Reads, updates and hiding must reach the one added last and leave
// the lower one untouched.
TEST_F(UIViewTavikTest, HUDProgressIsKeptOnTheTopMostHUD) {
    auto view = UIView::create({{0, 0}, {200, 200}});
    auto lower = UIViewHUD::showHTProgressHUD(view, true);
    auto upper = UIViewHUD::showHTProgressHUD(view, false, "Loading");
    UIViewHUD::updateHTHUDProgress(view, 0.25);
    EXPECT_FLOAT_EQ(upper->progress(), 0.25f);
    EXPECT_EQ(lower->progress(), 0);
    // The delta is added to the stored value: 0.25 + 0.5 = 0.75. These values are exact in a
    // float, so an exact comparison as a double works; 0.1 is not, hence the float comparison
    // further down.
    UIViewHUD::updateHTHUDProgressDelta(view, 0.5);
    EXPECT_DOUBLE_EQ(UIViewHUD::getHTHUDProgress(view), 0.75);
    UIViewHUD::updateHTHUDProgress(view, 0.1, "Almost");
    EXPECT_EQ(upper->labelText(), "Almost");
    EXPECT_FLOAT_EQ(upper->progress(), 0.1f);

    UIViewHUD::hideHTProgressHUD(view);
    RunLoop::main().runFor(0.01);
    EXPECT_EQ(upper->superview(), nullptr);
    // Hiding takes away one HUD, not all of them, so the lower one becomes the one found on the
    // view.
    EXPECT_EQ(UIProgressHUD::HUDForView(view), lower);

    auto textHUD = UIViewHUD::showHTTextHUD(view, "A rather long text for a narrow box", 2);
    EXPECT_TRUE(textHUD->labelAdjustsFontSizeToFitWidth());
    // Only a text too long for the box turns on shrinking; a short one keeps its normal font size.
    EXPECT_FALSE(UIViewHUD::showHTTextHUD(view, "Short")->labelAdjustsFontSizeToFitWidth());
}

// ---- Animations.

TEST_F(UIViewTavikTest, RotationIsAddedOnceAndCanBeAddedAgainAfterRemoval) {
    auto view = UIView::create({{0, 0}, {40, 40}});
    UIViewAction::repeatRotateWithDuration(view, 2);
    auto first = view->layer().animationForKey("RotateAnimation");
    ASSERT_NE(first, nullptr);
    auto basic = std::dynamic_pointer_cast<CABasicAnimation>(first);
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(basic->keyPath(), "transform.rotation.z");
    EXPECT_EQ(std::get<double>(basic->fromValue()), 0);
    // The end value is a full turn held as a float and then widened to double. An exact comparison
    // with 2 * M_PI would fail in the later digits.
    EXPECT_EQ(std::get<double>(basic->toValue()), double(6.2831855f));
    EXPECT_EQ(basic->duration(), 2);
    EXPECT_TRUE(std::isinf(basic->activeDuration()));

    // The key is already in use, so the call is ignored: the first animation stays, with its
    // duration of 2, and the turn does not jump back to its start.
    UIViewAction::repeatRotateWithDuration(view, 5);
    EXPECT_EQ(view->layer().animationForKey("RotateAnimation"), first);
    EXPECT_EQ(view->layer().animationKeys().size(), 1u);

    // Half a turn in: the layer shows a rotation of pi.
    RunLoop::main().runFor(1);
    const CGAffineTransform t = view->layer().presentationLayer().transform;
    // At half a turn, atan2 may give either pi or -pi depending on a tiny rounding error, so the
    // sign is dropped.
    EXPECT_NEAR(std::fabs(std::atan2(t.b, t.a)), M_PI, 1e-3);

    // Removing the animation frees the key. The next call then adds a new object that takes the
    // new duration of 5.
    UIViewAction::removeRotate(view);
    EXPECT_EQ(view->layer().animationForKey("RotateAnimation"), nullptr);
    UIViewAction::repeatRotateWithDuration(view, 5);
    auto again = view->layer().animationForKey("RotateAnimation");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->duration(), 5);
}

TEST_F(UIViewTavikTest, HorizontalShake) {
    auto view = UIView::create({{100, 50}, {40, 20}});
    UIViewAction::horizontalShake(view, 8, 0.1, 3);
    auto shake = std::dynamic_pointer_cast<CABasicAnimation>(view->layer().animationForKey("position"));
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shake->keyPath(), "position");
    // The layer's position is the view's centre: (100 + 40 / 2, 50 + 20 / 2) = (120, 60). An
    // amplitude of 8 swings x between 112 and 128.
    EXPECT_EQ(std::get<CGPoint>(shake->fromValue()), (CGPoint{112, 60}));
    EXPECT_EQ(std::get<CGPoint>(shake->toValue()), (CGPoint{128, 60}));
    EXPECT_TRUE(shake->autoreverses());
    EXPECT_EQ(shake->repeatCount(), 3);
    // Each repeat runs there and back, so the whole shake lasts 0.1 * 2 * 3 = 0.6 seconds.
    EXPECT_NEAR(shake->activeDuration(), 0.6, 1e-9);
    // 0.7 seconds is past the end, where the animation is removed and the layer shows its real
    // position again. The shake leaves the view where it was.
    RunLoop::main().runFor(0.7);
    EXPECT_EQ(view->layer().animationForKey("position"), nullptr);
    EXPECT_EQ(view->layer().presentationLayer().position, (CGPoint{120, 60}));
}

TEST_F(UIViewTavikTest, SlideInAndOutFromTheBottomUnderEveryProfile) {
    for (const Profile& profile : kProfiles) {
        SCOPED_TRACE(profile.name);
        use(profile);
        const double H = profile.screenH;
        auto view = UIView::create({{10, 100}, {200, 50}});
        std::vector<std::pair<std::string, bool>> stops;
        // The callback writes to this pass's stops by reference, so each animation has to finish
        // before the pass ends. The runs add up to more than the 0.5 seconds each one takes.
        auto record = [&](const std::string& id, bool finished) { stops.emplace_back(id, finished); };

        UIViewAction::moveInFromBottomWithDuration(view, 0.5, record);
        // The view's own frame is the final one from the start; just the presentation layer
        // travels, which is why the checks below read that layer.
        expectRect(view->frame(), {{10, 100}, {200, 50}});
        // It starts with its top edge on the screen's bottom edge.
        EXPECT_NEAR(view->layer().presentationLayer().frame().origin.y, H, 1e-6);
        RunLoop::main().runFor(0.25);
        const double halfway = view->layer().presentationLayer().frame().origin.y;
        // Ease-out: more than half of the way is done at half the time.
        EXPECT_LT(halfway, 100 + (H - 100) / 2);
        EXPECT_GT(halfway, 100);
        RunLoop::main().runFor(0.3);
        EXPECT_NEAR(view->layer().presentationLayer().frame().origin.y, 100, 1e-6);
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0], (std::pair<std::string, bool>{"move", true}));

        UIViewAction::moveOutToBottomWithDuration(view, 0.5, record);
        // On the way out the frame takes its end value at once, with the top at H and x unchanged,
        // while the slide is still to be shown.
        expectRect(view->frame(), {{10, H}, {200, 50}});
        RunLoop::main().runFor(0.6);
        ASSERT_EQ(stops.size(), 2u);
        EXPECT_EQ(stops[1].first, "move");
    }
}

TEST_F(UIViewTavikTest, ScaleAndTheDelegateForm) {
    // Records the animation's id together with whether it ran to its end, so one string checks
    // both arguments.
    struct Delegate {
        std::vector<std::string> calls;
        void didStop(const std::string& id, bool finished) {
            calls.push_back(id + (finished ? " done" : " cut"));
        }
    };
    auto view = UIView::create({{0, 0}, {40, 40}});
    view->setTransform(CGAffineTransformMakeRotation(1));
    auto delegate = std::make_shared<Delegate>();
    UIViewAction::scaleTo(view, 2, 0.2, delegate, &Delegate::didStop);
    // The scale replaces the transform instead of being combined with it: the rotation of 1 radian
    // set above is gone.
    EXPECT_EQ(view->transform(), CGAffineTransformMakeScale(2, 2));
    RunLoop::main().runFor(0.3);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"scale done"});

    // A delegate gone before the end is not called; no delegate, nothing to call.
    auto gone = std::make_shared<Delegate>();
    std::weak_ptr<Delegate> watch = gone;
    UIViewAction::moveOutToBottomWithDuration(view, 0.2, gone, &Delegate::didStop);
    // Drops the sole strong reference while the slide is running. The run that follows goes past
    // its end, so a callback that used the delegate without checking it would touch freed memory.
    gone.reset();
    RunLoop::main().runFor(0.3);
    EXPECT_TRUE(watch.expired());
    // The null pointer needs its type written out so that the template can still deduce the
    // delegate's class.
    UIViewAction::scaleTo(view, 1, 0.2, std::shared_ptr<Delegate>(), &Delegate::didStop);
    RunLoop::main().runFor(0.3);
    EXPECT_EQ(delegate->calls.size(), 1u);
}

// ---- Transitions.

TEST_F(UIViewTavikTest, TransitionTables) {
    // The position in the table is the number that callers pass, so the order matters: type 4 with
    // subtype 2 is "cube" from "fromRight". Moving an entry would change the effect for existing
    // callers.
    const char* types[] = {"fade",
                           "push",
                           "reveal",
                           "moveIn",
                           "cube",
                           "suckEffect",
                           "oglFlip",
                           "rippleEffect",
                           "pageCurl",
                           "pageUnCurl",
                           "cameraIrisHollowOpen",
                           "cameraIrisHollowClose"};
    const char* subtypes[] = {"fromLeft", "fromBottom", "fromRight", "fromTop"};
    for (int type = 0; type < 12; ++type) {
        for (int subtype = 0; subtype < 4; ++subtype) {
            auto t = CATransitionAnimation::animatedWithDuration(0.4, type, subtype);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->type(), types[type]);
            EXPECT_EQ(t->subtype(), subtypes[subtype]);
            EXPECT_EQ(t->duration(), 0.4);
            // No timing function is set, so the choice is left to the transition's own default.
            EXPECT_FALSE(t->timingFunction().has_value());
        }
    }
    LogCapture logs(true);
    // 12 is one past the last type and -1 is one before the first subtype. Both give null and log
    // an error, so neither index is checked on one side alone.
    EXPECT_EQ(CATransitionAnimation::animatedWithDuration(0.4, 12, 0), nullptr);
    EXPECT_EQ(CATransitionAnimation::animatedWithDuration(0.4, 0, -1), nullptr);
    EXPECT_EQ(logs.count("Transition index error", LogFlagError), 2);
}

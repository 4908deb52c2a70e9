// Views built from layout records: frames, artwork, fake-state buttons, enlarged touch areas, text
// fitting, scroll paging, the custom slider, and a whole screen against a golden picture.

#include "foundation/ButtonFakeStateRegistry.h"
#include "foundation/UIButton+EnlargeTouchArea.h"
#include "foundation/UIButton+Tavik.h"
#include "foundation/UIImageView+Tavik.h"
#include "foundation/UIInfo.h"
#include "foundation/UILabel+LabelText.h"
#include "foundation/UILabel+Tavik.h"
#include "foundation/UIScrollView+Tavik.h"
#include "foundation/UISlider+Tavik.h"
#include "foundation/UITextField+Tavik.h"
#include "foundation/UIView+Tavik.h"

#include "platform/graphics/NSStringDrawing.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITextField.h"
#include "support/LogCapture.h"

#include "ViewHelpersTestSupport.h"
#include "support/TestPaths.h"

#include <cstdlib>

using namespace viewhelpers;

namespace {

// The fitting tests pass this family to the helpers and some also look it up directly.
// ButtonTitleFitting dereferences the lookup without a check, so the family has to be available to
// the font code. The golden picture is drawn with it too, so another family means a new golden.
constexpr const char* kFamily = "DejaVu Sans";

// The fake-state registry is one object shared by the whole process, while tests here compare its
// count with absolute numbers such as 0, 1 and 2. The fixture therefore empties it on both sides
// of each test, so that no row from one test is counted in another.
class ViewFactoryTest : public ViewHelpersTest {
protected:
    void SetUp() override {
        ViewHelpersTest::SetUp();
        ButtonFakeStateRegistry::sharedInstance().resetForTesting();
    }
    void TearDown() override {
        // The test body's own pointers are already gone when this runs. Resetting here as well
        // keeps rows from reaching tests of other fixtures in the same process.
        ButtonFakeStateRegistry::sharedInstance().resetForTesting();
        ViewHelpersTest::TearDown();
    }

    // A value-returning function cannot use ASSERT_NE, so a missing record is reported with its
    // prefix and the null still goes back to the caller. Callers that read imageRect() or
    // imageName() directly rely on the prefix being in the fixtures.
    static std::shared_ptr<UIInfo> record(const std::string& prefix) {
        auto info = UIInfo::infoWithImageNamePrefix(prefix);
        EXPECT_NE(info, nullptr) << prefix;
        return info;
    }
    // The bounds are read at the moment of the call, so a test that switches profile has to call
    // use() first.
    static std::shared_ptr<UIView> screen() { return UIView::create(CommonUtility::screenBounds()); }
};

// The two delegate classes override nothing. They exist so that a test has a real object whose
// pointer it can compare with the one the view gives back.
class NoDelegate : public UIScrollViewDelegate {};
class FieldDelegate : public UITextFieldDelegate {};

// Moves a rectangle into the space of a parent by taking away the parent's origin, and leaves the
// size alone. For example {50, 60, 100, 80} inside a parent at {10, 20} becomes {40, 40, 100, 80}.
// Both rectangles must be given in the same space, and just one level of parent is taken into
// account.
CGRect relative(CGRect rect, CGRect parent) {
    return CGRectOffset(rect, -parent.origin.x, -parent.origin.y);
}

// A record without a name gives null, which is what the views are expected to hold then. The tests
// compare the result with a view's image as shared pointers, so they rest on imageNamed returning
// the same object for the same name.
std::shared_ptr<UIImage> imageNamed(const std::optional<std::string>& name) {
    return name ? UIImage::imageNamed(*name) : nullptr;
}

} // namespace

// ---- Frames and artwork.

TEST_F(ViewFactoryTest, FactoriesPlaceRecordsRelativeToTheirParentUnderEveryProfile) {
    for (const Profile& profile : kProfiles) {
        SCOPED_TRACE(profile.name);
        // The profile is switched before the screen and the records are made, because the screen
        // bounds and the artwork chosen for a record both depend on it.
        use(profile);
        auto root = screen();
        auto panelInfo = record("panel");
        auto panel = UIImageViewTavik::imageViewWithBGImagePrefix(panelInfo, root);
        expectRect(panel->frame(), panelInfo->imageRect());
        // The expected rectangle is a fraction of the screen: at 320 x 480 it is {32, 48, 256,
        // 144}. The fractions are floats, and 0.1f is not exactly 0.1, hence the tolerance.
        expectRect(panelInfo->imageRect(),
                   {{0.1f * profile.screenW, 0.1f * profile.screenH},
                    {0.8f * profile.screenW, 0.3f * profile.screenH}},
                   1e-4);
        EXPECT_EQ(panel->image(), imageNamed(panelInfo->imageName()));
        // Two nulls would satisfy the comparison above, so this line makes sure that the artwork
        // was really found.
        EXPECT_NE(panel->image(), nullptr);
        EXPECT_EQ(panel->tag(), UIImageViewTavik::kImageViewTag);
        EXPECT_EQ(panel->contentMode(), UIViewContentMode::ScaleToFill);
        EXPECT_TRUE(panel->isUserInteractionEnabled());

        // Inside the panel, each factory's frame is the record's minus the panel's origin.
        auto icon = record("icon"), hero = record("hero"), title = record("title"), list = record("list"),
             field = record("field"), button = record("btn-normal");
        auto iconView = UIImageViewTavik::imageViewWithBGImagePrefix(icon, panel);
        // The last argument turns the parent adjustment off, so this one view keeps the record's
        // own coordinates although it sits in the panel.
        auto heroView = UIImageViewTavik::imageViewWithBGImagePrefix(hero, panel, false);
        auto label = UILabelTavik::labelWithBGImagePrefix(title, panel);
        auto scroll = UIScrollViewTavik::scrollViewWithBGImagePrefix(list, panel, nullptr);
        auto text = UITextFieldTavik::textFieldWithBGImagePrefix(field, panel, nullptr);
        auto plain = UIButtonTavik::buttonWithBGImagePrefix(button, panel);
        auto slider = UISliderTavik::sliderViewWithBGImagePrefix(record("slider"), panel);
        expectRect(iconView->frame(), relative(icon->imageRect(), panel->frame()));
        expectRect(heroView->frame(), hero->imageRect()); // not adjusted
        expectRect(label->frame(), relative(title->imageRect(), panel->frame()));
        expectRect(scroll->frame(), relative(list->imageRect(), panel->frame()));
        expectRect(text->frame(), relative(field->imageRect(), panel->frame()));
        expectRect(plain->frame(), relative(button->imageRect(), panel->frame()));
        expectRect(slider->frame(), relative(record("slider")->imageRect(), panel->frame()));
        // Comparing the whole list checks two things at once: each factory adds its view to the
        // parent by itself, and it adds it at the end, so the order of creation is the stacking
        // order.
        EXPECT_EQ(panel->subviews(), (std::vector<std::shared_ptr<UIView>>{iconView, heroView, label, scroll,
                                                                           text, plain, slider}));

        // The device's own artwork decides the frame.
        const std::string heroName = *hero->imageName();
        // rfind with position 0 can match only at the start of the string, so a result of 0 means
        // "begins with". Comparing the key with a std::string compares the characters, not two
        // pointers.
        if (profile.key == std::string("ipad"))
            EXPECT_EQ(heroName.rfind("hero-pad", 0), 0u);
        else if (profile.key == std::string("iphone4"))
            EXPECT_EQ(heroName.rfind("hero-i4", 0), 0u);
        else
            EXPECT_EQ(heroName.rfind("hero-i6plus", 0), 0u);
    }
}

// A null record is a supported input. Each factory still returns a view with a zero frame,
// attached to the parent, so callers need no null check of their own.
TEST_F(ViewFactoryTest, MissingRecordsAndImagesStillBuildTheScreen) {
    LogCapture logs(true);
    auto root = screen();
    auto missing = UIInfo::infoWithImageNamePrefix("no-such-element");
    ASSERT_EQ(missing, nullptr);
    // A braced list is evaluated from left to right, so the views are created in the written order
    // and can be compared with the subviews directly. The indices used further down depend on this
    // order: 0 is the image view, 1 the plain button and 4 the scroll view.
    std::vector<std::shared_ptr<UIView>> views{
        UIImageViewTavik::imageViewWithBGImagePrefix(missing, root),
        UIButtonTavik::buttonWithBGImagePrefix(missing, root),
        UIButtonTavik::buttonWithNormalInfo(missing, nullptr, root, nullptr, {}, false),
        UILabelTavik::labelWithBGImagePrefix(missing, root),
        UIScrollViewTavik::scrollViewWithBGImagePrefix(missing, root, nullptr),
        UITextFieldTavik::textFieldWithBGImagePrefix(missing, root, nullptr),
        UISliderTavik::sliderViewWithBGImagePrefix(missing, root),
    };
    EXPECT_EQ(root->subviews(), views);
    for (const auto& view : views)
        expectRect(view->frame(), CGRectZero);
    EXPECT_EQ(std::static_pointer_cast<UIImageView>(views[0])->image(), nullptr);
    EXPECT_EQ(std::static_pointer_cast<UIButton>(views[1])->backgroundImageForState(UIControlStateNormal),
              nullptr);
    EXPECT_EQ(views[4]->backgroundPatternImage(), nullptr);

    // A record without an image name, and one whose image is not in the bundle.
    auto sized = UIInfo::infoWithSize({50, 40});
    // Same size as the record before it, but with a name that leads to no image. The loop can then
    // expect the same result from both: no artwork, while the size still counts.
    auto absent = UIInfo::infoWithSize({50, 40});
    absent->setImageName("absent.png");
    for (const auto& info : {sized, absent}) {
        // The adjustment is off here, so the frame must be the record's rectangle as it stands,
        // {0, 0, 50, 40}.
        auto imageView = UIImageViewTavik::imageViewWithBGImagePrefix(info, root, false);
        EXPECT_EQ(imageView->image(), nullptr);
        expectRect(imageView->frame(), {{0, 0}, {50, 40}});
        EXPECT_EQ(UIScrollViewTavik::scrollViewWithBGImagePrefix(info, root, nullptr, false)
                      ->backgroundPatternImage(),
                  nullptr);
        EXPECT_EQ(
            UIButtonTavik::buttonWithBGImagePrefix(info, root)->backgroundImageForState(UIControlStateNormal),
            nullptr);
    }
}

// ---- Buttons.

TEST_F(ViewFactoryTest, ButtonsSendTheirActionOnTouchUpInsideOnlyWithTargetAndAction) {
    auto root = screen();
    int taps = 0;
    // Only the address matters. The action receives the control and the event but no target, so
    // the value is never read; a null pointer in its place is what the checks further down try.
    const int target = 0;
    auto tap = [&](UIControl&, UIEvent*) { ++taps; };
    auto plain = UIButtonTavik::buttonWithBGImagePrefix(record("btn-normal"), root, &target, tap);
    EXPECT_EQ(plain->buttonType(), UIButtonType::System);
    EXPECT_EQ(plain->backgroundImageForState(UIControlStateNormal),
              UIImage::imageNamed(*record("btn-normal")->imageName()));
    // Exactly one event is registered. The touch-down sent next must leave the counter at 0, and
    // the touch-up inside then takes it to 1.
    EXPECT_EQ(plain->allControlEvents(), UIControlEventTouchUpInside);
    plain->sendActionsForControlEvents(UIControlEventTouchDown);
    EXPECT_EQ(taps, 0);
    plain->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);

    // One half of the pair is missing in each of these two buttons, first the target and then the
    // action. Either gap is enough for nothing to be registered.
    EXPECT_EQ(
        UIButtonTavik::buttonWithBGImagePrefix(record("btn-normal"), root, nullptr, tap)->allControlEvents(),
        0u);
    EXPECT_EQ(
        UIButtonTavik::buttonWithBGImagePrefix(record("btn-normal"), root, &target, {})->allControlEvents(),
        0u);
    // The four-record overload with fake states wires the action in the same way, and null records
    // for the other states do not get in its way. The counter goes from 1 to 2 because only this
    // button is sent the event.
    auto four = UIButtonTavik::buttonWithNormalInfo(record("btn-normal"), nullptr, nullptr, nullptr, root,
                                                    &target, tap, true);
    four->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(taps, 2);
}

// The last argument picks one of two ways to show states. With false each platform state gets its
// own artwork and the registry stays empty. With true the button gets only the normal artwork, and
// the four image names go into a registry row for the later switches.
TEST_F(ViewFactoryTest, PlatformStatesOrFakeStates) {
    auto root = screen();
    auto normal = record("btn-normal"), highlighted = record("btn-highlighted"),
         selected = record("btn-selected"), disabled = record("btn-disabled");

    auto real = UIButtonTavik::buttonWithNormalInfo(normal, highlighted, selected, disabled, root, nullptr,
                                                    {}, false);
    EXPECT_EQ(real->backgroundImageForState(UIControlStateNormal), imageNamed(normal->imageName()));
    EXPECT_EQ(real->backgroundImageForState(UIControlStateHighlighted), imageNamed(highlighted->imageName()));
    EXPECT_EQ(real->backgroundImageForState(UIControlStateSelected), imageNamed(selected->imageName()));
    EXPECT_EQ(real->backgroundImageForState(UIControlStateDisabled), imageNamed(disabled->imageName()));
    EXPECT_FALSE(UIButtonTavik::findMyself(*real));
    EXPECT_EQ(ButtonFakeStateRegistry::sharedInstance().count(), 0u);

    auto fake =
        UIButtonTavik::buttonWithNormalInfo(normal, highlighted, selected, disabled, root, nullptr, {}, true);
    auto row = UIButtonTavik::findMyself(*fake);
    ASSERT_TRUE(row);
    // The row holds the button weakly, so it has to be locked before it can be compared.
    EXPECT_EQ(row->button.lock(), fake);
    // The indices of a row are fixed: 0 normal, 1 highlighted, 2 selected, 3 disabled. A state
    // that was given no record has an empty name.
    EXPECT_EQ(row->names[0], normal->imageName());
    EXPECT_EQ(row->names[1], highlighted->imageName());
    EXPECT_EQ(row->names[2], selected->imageName());
    EXPECT_EQ(row->names[3], disabled->imageName());
    // Only the normal state has artwork; the other states fall back to it.
    EXPECT_EQ(fake->backgroundImageForState(UIControlStateSelected), imageNamed(normal->imageName()));
    // Setting the platform's own selected flag does not change the picture of such a button, since
    // no artwork is stored under that state. Code that wants the selected look has to go through
    // setSelectedNew.
    fake->setSelected(true);
    EXPECT_EQ(fake->currentBackgroundImage(), imageNamed(normal->imageName()));

    // Normal and selected only.
    auto pair = UIButtonTavik::buttonWithNormalInfo(normal, selected, root, nullptr, {}, true);
    // The shorter overload takes normal and selected, so slots 1 and 3 of the row stay empty.
    auto pairRow = UIButtonTavik::findMyself(*pair);
    ASSERT_TRUE(pairRow);
    EXPECT_FALSE(pairRow->names[1]);
    EXPECT_FALSE(pairRow->names[3]);
    // The two rows belong to the two buttons made with fake states; the one with platform states
    // adds none. Both buttons are still held by the root, which is why their rows are still there.
    EXPECT_EQ(ButtonFakeStateRegistry::sharedInstance().count(), 2u);
}

TEST_F(ViewFactoryTest, FakeStateSwitching) {
    auto root = screen();
    auto normal = record("btn-normal"), selected = record("btn-selected"), disabled = record("btn-disabled");
    // The checks compare image pointers, so the three names must lead to three different images;
    // otherwise a switch that did nothing could pass.
    auto normalImage = imageNamed(normal->imageName()), selectedImage = imageNamed(selected->imageName()),
         disabledImage = imageNamed(disabled->imageName());

    // Normal and selected only: selected shows and takes touches; disabled and highlighted do nothing.
    auto pair = UIButtonTavik::buttonWithNormalInfo(normal, selected, root, nullptr, {}, true);
    // The switch works by replacing the image stored for the normal state, so that is the state to
    // read after each call.
    UIButtonTavik::setSelectedNew(pair);
    EXPECT_EQ(pair->backgroundImageForState(UIControlStateNormal), selectedImage);
    EXPECT_TRUE(pair->isUserInteractionEnabled());
    UIButtonTavik::setDisabledNew(pair);
    UIButtonTavik::setHighlightedNew(pair);
    EXPECT_EQ(pair->backgroundImageForState(UIControlStateNormal), selectedImage);
    EXPECT_TRUE(pair->isUserInteractionEnabled());
    EXPECT_FALSE(pair->isSelected()); // an ordinary button in its normal state all along

    // With a disabled name: the artwork shows and touches stop; normal brings both back.
    auto full =
        UIButtonTavik::buttonWithNormalInfo(normal, nullptr, selected, disabled, root, nullptr, {}, true);
    // Touches stop through the interaction flag, while the enabled flag stays true. Code that asks
    // isEnabled() about such a button therefore does not learn that it is shown as disabled.
    UIButtonTavik::setDisabledNew(full);
    EXPECT_EQ(full->backgroundImageForState(UIControlStateNormal), disabledImage);
    EXPECT_FALSE(full->isUserInteractionEnabled());
    EXPECT_TRUE(full->isEnabled());
    // The earlier button was built from the same normal record and so lies at the same place
    // underneath, still taking touches. The hit may land on it, so the check asks for "not this
    // button" and not for null.
    EXPECT_NE(root->hitTest(CGPointMake(CGRectGetMidX(full->frame()), CGRectGetMidY(full->frame())), nullptr),
              full);
    UIButtonTavik::setNormalNew(full);
    EXPECT_EQ(full->backgroundImageForState(UIControlStateNormal), normalImage);
    EXPECT_TRUE(full->isUserInteractionEnabled());

    // A button without a row is left alone.
    auto plain = UIButtonTavik::buttonWithNormalInfo(normal, selected, root, nullptr, {}, false);
    // Interaction is switched off by hand first. For a registered button setNormalNew would switch
    // it on again, so finding it still off shows that a button without a row was not touched.
    plain->setUserInteractionEnabled(false);
    UIButtonTavik::setSelectedNew(plain);
    UIButtonTavik::setNormalNew(plain);
    EXPECT_FALSE(plain->isUserInteractionEnabled());
    EXPECT_EQ(plain->backgroundImageForState(UIControlStateNormal), normalImage);
    // A null button is accepted too. No check follows, because getting past the call is the test.
    UIButtonTavik::setNormalNew(nullptr);
}

TEST_F(ViewFactoryTest, ReleasedFakeStateButtonLeavesTheRegistryWithOneWarning) {
    auto root = screen();
    auto panel = UIView::create({{0, 0}, {100, 100}});
    root->addSubview(panel);
    auto keep = UIButtonTavik::buttonWithNormalInfo(record("btn-normal"), record("btn-selected"), root,
                                                    nullptr, {}, true);
    auto button = UIButtonTavik::buttonWithNormalInfo(record("btn-normal"), record("btn-selected"), panel,
                                                      nullptr, {}, true);
    // Two ways to follow the button without holding it: the weak pointer tells whether it still
    // exists, and the raw address serves as the registry key. After the button has gone the
    // address is only compared, never dereferenced.
    std::weak_ptr<UIButton> watch = button;
    const UIButton* identity = button.get();
    EXPECT_EQ(ButtonFakeStateRegistry::sharedInstance().count(), 2u);
    button.reset();
    EXPECT_FALSE(watch.expired()); // the panel holds it
    EXPECT_TRUE(ButtonFakeStateRegistry::sharedInstance().find(identity));

    LogCapture logs(true);
    // The panel has two owners, the root and the local variable. Both must let go before it is
    // destroyed and releases its button, so neither of these two lines is enough alone.
    panel->removeFromSuperview();
    panel.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(ButtonFakeStateRegistry::sharedInstance().find(identity));
    EXPECT_TRUE(UIButtonTavik::findMyself(*keep));
    // Only the row of the released button has gone; the other button is held by the root and keeps
    // its row.
    EXPECT_EQ(ButtonFakeStateRegistry::sharedInstance().count(), 1u);
    const auto warnings = logs.messages(LogFlagWarning);
    ASSERT_EQ(warnings.size(), 1u);
    // The address inside the message differs from run to run, so the text is checked in pieces:
    // the start, the names in the middle and the end.
    EXPECT_EQ(warnings[0].rfind("Remove button[(<UIButton: 0x", 0), 0u) << warnings[0];
    // The names come in row order with <null> for an empty slot: normal, no highlighted, selected.
    // The missing disabled name is the <null> that the next check finds before the closing
    // bracket.
    EXPECT_NE(warnings[0].find("btn-normal-uni_0.1_0.52_0.35_0.08.png, <null>, btn-selected-uni_"),
              std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("<null>)] from meta..."), std::string::npos) << warnings[0];

    // The registry never keeps a button alive.
    std::weak_ptr<UIButton> loose = UIButtonTavik::buttonWithNormalImage(
        "select-icon", std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr, {}, true);
    // With no parent, the only owner was the pointer returned by the factory, which ended with
    // that statement. The count is therefore back at 1, and the captured warnings rise from 1 to
    // 2.
    EXPECT_TRUE(loose.expired());
    EXPECT_EQ(ButtonFakeStateRegistry::sharedInstance().count(), 1u);
    EXPECT_EQ(logs.count("from meta...", LogFlagWarning), 2);
}

// These factories take image names in place of records. With no record there is no rectangle, so
// the frame is zero and the caller has to set it. The button type is also Custom, where the record
// factories give System.
TEST_F(ViewFactoryTest, ButtonsFromImageNames) {
    auto root = screen();
    auto fake = UIButtonTavik::buttonWithNormalImage("select-icon", std::nullopt, "new-icon", "favorite-icon",
                                                     root, nullptr, {}, true);
    EXPECT_EQ(fake->buttonType(), UIButtonType::Custom);
    expectRect(fake->frame(), CGRectZero);
    EXPECT_EQ(root->subviews().back(), fake);
    EXPECT_EQ(fake->backgroundImageForState(UIControlStateNormal), UIImage::imageNamed("select-icon"));
    UIButtonTavik::setDisabledNew(fake);
    EXPECT_EQ(fake->backgroundImageForState(UIControlStateNormal), UIImage::imageNamed("favorite-icon"));
    EXPECT_FALSE(fake->isUserInteractionEnabled());

    // Here the normal name is missing and only a highlighted one is given. The normal state stays
    // without artwork, and the null parent leaves the button unattached, to be added by the
    // caller.
    auto real = UIButtonTavik::buttonWithNormalImage(std::nullopt, "new-icon", std::nullopt, std::nullopt,
                                                     nullptr, nullptr, {}, false);
    EXPECT_EQ(real->superview(), nullptr);
    EXPECT_EQ(real->backgroundImageForState(UIControlStateNormal), nullptr);
    EXPECT_EQ(real->backgroundImageForState(UIControlStateHighlighted), UIImage::imageNamed("new-icon"));
}

// ---- Enlarged touch areas.

TEST_F(ViewFactoryTest, EnlargedTouchArea) {
    auto root = UIView::create({{0, 0}, {300, 300}});
    // In the root's coordinates the button covers x 100 to 160 and y 100 to 140. The points tested
    // below are given in these coordinates, while enlargedRect answers in the button's own.
    auto button = UIButton::create({{100, 100}, {60, 40}});
    root->addSubview(button);
    auto hit = [&](CGPoint p) { return root->hitTest(p, nullptr) == button; };

    // No margins: the platform's own test.
    EXPECT_FALSE(hit({99, 110}));
    expectRect(UIButtonEnlargeTouchArea::enlargedRect(*button), button->bounds());

    // The two numbers are totals, shared equally between opposite sides: 20 gives 10 left and 10
    // right, 10 gives 5 above and 5 below. The 60 x 40 bounds become 80 x 50 starting at {-10,
    // -5}.
    UIButtonEnlargeTouchArea::setEnlargeEdgeWithWidth(button, 20, 10);
    expectRect(UIButtonEnlargeTouchArea::enlargedRect(*button), {{-10, -5}, {80, 50}});
    struct Case {
        CGPoint point;
        bool taken;
    };
    // With those margins the touch area runs from x 90 to 170 and from y 95 to 145 in the root.
    // The points lie just inside or just outside these limits, so a margin that was not halved, or
    // was put on the wrong axis, would show.
    const Case cases[] = {
        {{91, 110}, true},   // 9 outside the left edge
        {{130, 96}, true},   // 4 above the top edge
        {{89, 110}, false},  // 11 outside the left edge
        {{171, 110}, false}, // 11 outside the right edge
        {{130, 144}, true},  // 4 below
        {{130, 146}, false}, // 6 below
        {{130, 120}, true},  // inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(hit(c.point), c.taken) << c.point.x << "," << c.point.y;

    // A button that must not take touches gets nothing from its margins.
    const CGPoint margin{91, 110}, inside{130, 120};
    // Each setting is put back before the next one is tried, so every refusal has a single cause.
    // The last check with all of them restored proves that the margin itself was still in force.
    button->setHidden(true);
    EXPECT_FALSE(hit(margin));
    EXPECT_FALSE(hit(inside));
    button->setHidden(false);
    button->setAlpha(0);
    EXPECT_FALSE(hit(margin));
    EXPECT_FALSE(hit(inside));
    button->setAlpha(1);
    button->setUserInteractionEnabled(false);
    EXPECT_FALSE(hit(margin));
    button->setUserInteractionEnabled(true);
    button->setEnabled(false);
    EXPECT_FALSE(hit(margin));
    button->setEnabled(true);
    EXPECT_TRUE(hit(margin));

    // Four explicit margins; zero margins are the platform's test again.
    UIButtonEnlargeTouchArea::setEnlargeEdgeWithTop(button, 1, 2, 3, 4);
    // The arguments run top, right, bottom, left. The origin moves by left and top to {-4, -1},
    // the width is 60 + 4 + 2 = 66 and the height 40 + 1 + 3 = 44. The four values differ, so
    // swapped sides would give another rectangle.
    expectRect(UIButtonEnlargeTouchArea::enlargedRect(*button), {{-4, -1}, {66, 44}});
    // The left edge of the area is now at x = 96 in the root, half a point from each of these two
    // probes.
    EXPECT_TRUE(hit({96.5, 110}));
    EXPECT_FALSE(hit({95.5, 110}));
    UIButtonEnlargeTouchArea::setEnlargeEdgeWithTop(button, 0, 0, 0, 0);
    EXPECT_FALSE(hit({99, 110}));
    EXPECT_TRUE(hit(inside));
}

// ---- Text fitting.

TEST_F(ViewFactoryTest, StyledAndNamedLabelTextFitsNinetyPercentOfTheWidth) {
    use(kPhone4);
    for (bool named : {false, true}) {
        // The named overload takes no colour type, so its two rounds do the same work; the type
        // matters only for the styled one.
        for (int colorType : {0, 1}) {
            SCOPED_TRACE(std::string(named ? "named" : "styled") + " type " + std::to_string(colorType));
            auto label = UILabel::create({{20, 40}, {200, 60}});
            const CGPoint centre = label->center();
            auto image = named ? UILabelTavik::setText(label, "Best score 1234", kFamily, UIColor::redColor())
                               : UILabelTavik::setText(label, "Best score 1234", kFamily, "Bold",
                                                       UIColor::redColor(), colorType);
            ASSERT_NE(image, nullptr);
            // The limit is 0.9 x 200 = 180, and a text of exactly 180 would still be reduced.
            EXPECT_LT(label->bounds().size.width, 0.9 * 200);
            // One step larger would not have fitted.
            const UIFont font =
                label->attributedTextAttributes() ? *label->attributedTextAttributes()->font : label->font();
            // The font shrinks by a factor of 0.98 per step, so dividing by 0.98 goes back one
            // step: a final size of 49 came from 50. That larger size must reach the limit, or the
            // loop went on too long. The 1 taken off allows for small differences in measuring.
            EXPECT_GE(
                NSStringSizeWithFont("Best score 1234", font.fontWithSize(font.pointSize() / 0.98)).width,
                0.9 * 200 - 1);
            // The bounds shrink to the text, but the centre must stay at {120, 70}, so the fitted
            // label remains in the middle of its old box.
            EXPECT_EQ(label->center(), centre);
            // The returned picture has two pixels per point of the fitted label under this
            // profile.
            EXPECT_EQ(image->pixelWidth(), int(std::lround(label->bounds().size.width * 2)));
            if (!named) {
                ASSERT_TRUE(label->attributedTextAttributes());
                const auto& a = *label->attributedTextAttributes();
                // Type 0 uses the colour to fill the letters, and type 1 uses it for an outline of
                // width 3.
                if (colorType == 0) {
                    EXPECT_EQ(a.foregroundColor, UIColor::redColor());
                } else {
                    EXPECT_EQ(a.strokeColor, UIColor::redColor());
                    EXPECT_EQ(a.strokeWidth, 3);
                }
            } else {
                EXPECT_EQ(label->textColor(), UIColor::redColor());
            }
        }
    }

    // keepBounds gives the bounds back; without a family the text goes plain in the system font.
    auto kept = UILabel::create({{0, 0}, {200, 60}});
    // The final true is keepBounds. Without a family no attributes are set, so the label carries
    // ordinary text.
    UILabelTavik::setText(kept, "Title", std::nullopt, "", UIColor::blueColor(), 0, true);
    expectRect(kept->bounds(), {{0, 0}, {200, 60}});
    EXPECT_FALSE(kept->attributedTextAttributes());
    EXPECT_EQ(kept->text(), "Title");
}

TEST_F(ViewFactoryTest, TextFittingEndsForBoxesThatNeverFit) {
    LogCapture logs(true);
    // No width: nothing is below 90% of it, so only the minimum size ends the loops.
    auto label = UILabel::create({{0, 0}, {0, 4}});
    UILabelTavik::setText(label, "Text", kFamily, "", UIColor::blackColor(), 0);
    // The size falls by 0.98 at a time and need not land on 1 exactly. Being below 1 / 0.98, about
    // 1.0204, means that one more step would take it under 1.
    EXPECT_LT(label->attributedTextAttributes()->font->pointSize(), 1 / 0.98);
    auto named = UILabel::create({{0, 0}, {0, 4}});
    UILabelTavik::setText(named, "Text", kFamily, UIColor::blackColor());
    EXPECT_LT(named->font().pointSize(), 1 / 0.98);
    auto empty = UILabel::create(CGRectZero);
    // No result is checked for the box with neither width nor height: the loop has to end for the
    // test to go on at all.
    UILabelTavik::setText(empty, "Text", kFamily, UIColor::blackColor());

    auto button = UIButton::create(CGRectZero);
    // The button version returns the size it settled on, and for a button without width that is
    // exactly the minimum of 1, which the title label must then carry.
    EXPECT_EQ(UIButtonTavik::setAdjustableFontWithName(button, kFamily, "Play", 0), 1.0);
    EXPECT_EQ(button->titleLabel()->font().pointSize(), 1.0);

    // An unknown family is logged once, not once per step.
    logs.clear();
    auto unknown = UILabel::create({{0, 0}, {100, 30}});
    UILabelTavik::setText(unknown, "Text", std::string("No Such Family"), "", UIColor::blackColor(), 0);
    // An unknown family ends like a missing one: the text is set plainly and no attributes are
    // left on the label.
    EXPECT_FALSE(unknown->attributedTextAttributes());
    EXPECT_EQ(unknown->text(), "Text");
    EXPECT_LE(logs.count("", LogFlagError), 2);
}

TEST_F(ViewFactoryTest, ButtonTitleFitting) {
    struct Case {
        double factor;
        double share; // of the button's width
    };
    // The factor is the share of the button's width that the title may take, and 0 stands for 0.8.
    // For 180 points the limits are 144, 90 and 216; a factor above 1 is used as given, so the
    // title may be measured wider than the button.
    for (const Case c : {Case{0, 0.8}, Case{0.5, 0.5}, Case{1.2, 1.2}}) {
        SCOPED_TRACE(c.factor);
        auto button = UIButton::create({{0, 0}, {180, 50}});
        // A different title is set beforehand to show that fitting "Play again" changes only the
        // font. The text passed in is measured, and the caller sets the real title separately.
        button->setTitle("Keep", UIControlStateNormal);
        LogCapture logs(true);
        const double size = UIButtonTavik::setAdjustableFontWithName(button, kFamily, "Play again", c.factor);
        const UIFont font = *UIFont::fontWithName(kFamily, size);
        EXPECT_LT(NSStringSizeWithFont("Play again", font).width, c.share * 180);
        // Buttons shrink by 0.95 per step, not by the labels' 0.98, so a size of 19 came from 20.
        // That previous size must have been too wide, within 1 point.
        EXPECT_GE(NSStringSizeWithFont("Play again", font.fontWithSize(size / 0.95)).width,
                  c.share * 180 - 1);
        const auto& title = button->titleLabel();
        EXPECT_DOUBLE_EQ(title->font().pointSize(), size);
        EXPECT_EQ(title->numberOfLines(), 1);
        EXPECT_TRUE(title->adjustsFontSizeToFitWidth());
        EXPECT_EQ(title->baselineAdjustment(), UIBaselineAdjustment::AlignCenters);
        EXPECT_EQ(button->titleForState(UIControlStateNormal), "Keep");
        // The f format prints six decimals, so a size of 12.5 would be logged as 12.500000.
        EXPECT_TRUE(logs.hasMessage(fmt::format("Find font size: {:f}", size), LogFlagInfo));
        // The probe label is gone.
        for (const auto& sub : button->subviews())
            EXPECT_TRUE(std::dynamic_pointer_cast<UILabel>(sub) == nullptr || sub == title);
    }
}

TEST_F(ViewFactoryTest, LabelTextSetUp) {
    auto label = UILabel::create({{10, 10}, {300, 40}});
    UILabelLabelText::setLabelText(label, "Hello", 22, "", std::nullopt, NSTextAlignment::Right);
    EXPECT_EQ(label->text(), "Hello");
    // No colour was passed, and black is what the label gets in that case.
    EXPECT_EQ(label->textColor(), UIColor::blackColor());
    EXPECT_EQ(label->font(), UIFont::systemFontOfSize(22));
    EXPECT_EQ(label->textAlignment(), NSTextAlignment::Right);
    // A second call on the same label replaces the font and colour of the first, so a label can be
    // set up again without being cleared.
    UILabelLabelText::setLabelText(label, "Hello", 18, kFamily, UIColor::greenColor(), NSTextAlignment::Left);
    EXPECT_EQ(label->font().familyName(), kFamily);
    EXPECT_EQ(label->textColor(), UIColor::greenColor());

    // Factor 0 means 1: the largest size whose line fits the label's height.
    for (double factor : {0.0, 0.00005, 1.0, 0.5}) {
        SCOPED_TRACE(factor);
        auto fitted = UILabel::create({{10, 10}, {300, 40}});
        // Unlike the overload above, this one takes no size but finds it and returns it as a whole
        // number. It fits the height, not the width, and leaves the frame as it was.
        const int size = UILabelLabelText::setLabelText(fitted, "Hello", kFamily, UIColor::redColor(),
                                                        NSTextAlignment::Center, factor);
        // Factors up to 0.0001 count as 1, so 0.00005 behaves like 0. The limits for the 40-point
        // label are 40, 40, 40 and 20.
        const double limit = (factor <= 0.0001 ? 1 : factor) * 40;
        expectRect(fitted->frame(), {{10, 10}, {300, 40}});
        EXPECT_EQ(fitted->font().pointSize(), size);
        EXPECT_LE(NSStringSizeWithFont("Hello", fitted->font()).height, limit);
        // Sizes are whole points, so trying one point more is enough to show that the largest
        // fitting size was found.
        EXPECT_GT(NSStringSizeWithFont("Hello", fitted->font().fontWithSize(size + 1)).height, limit);
        EXPECT_EQ(fitted->numberOfLines(), 1);
        EXPECT_EQ(fitted->textAlignment(), NSTextAlignment::Center);
    }
}

// ---- Scroll views and text fields.

TEST_F(ViewFactoryTest, ScrollViewFromARecord) {
    auto root = screen();
    auto delegate = std::make_shared<NoDelegate>();
    auto info = record("list");
    auto scroll = UIScrollViewTavik::scrollViewWithBGImagePrefix(info, root, delegate);
    EXPECT_FALSE(scroll->isPagingEnabled());
    EXPECT_FALSE(scroll->showsHorizontalScrollIndicator());
    EXPECT_FALSE(scroll->showsVerticalScrollIndicator());
    EXPECT_TRUE(scroll->isUserInteractionEnabled());
    EXPECT_EQ(scroll->tag(), UIScrollViewTavik::kScrollViewTag);
    EXPECT_EQ(scroll->delegate(), delegate);
    ASSERT_NE(scroll->backgroundPatternImage(), nullptr);
    // A pattern image repeats to fill its view. Its width has to match the view's, within a point,
    // for a single copy to span it.
    EXPECT_NEAR(scroll->backgroundPatternImage()->size().width, scroll->bounds().size.width, 1);

    // The flag before the delegate chooses whether the rectangle is made relative to the parent.
    // Here it is, so the scroll view's origin is taken away; the next view passes false and keeps
    // {50, 60} unchanged.
    auto fromRect = UIScrollViewTavik::scrollViewWithBGImageRect(
        {{50, 60}, {100, 80}}, solidImage(2, 2, 1, 0, 0, 1), scroll, true, nullptr);
    expectRect(fromRect->frame(), relative({{50, 60}, {100, 80}}, scroll->frame()));
    EXPECT_NE(fromRect->backgroundPatternImage(), nullptr);
    auto bare =
        UIScrollViewTavik::scrollViewWithBGImageRect({{50, 60}, {100, 80}}, nullptr, scroll, false, nullptr);
    expectRect(bare->frame(), {{50, 60}, {100, 80}});
    EXPECT_EQ(bare->backgroundPatternImage(), nullptr);
}

TEST_F(ViewFactoryTest, AccurateCurrentPage) {
    struct Case {
        double offset, pageSize;
        bool horizontal;
        long page;
    };
    // A page counts as current once 0.8 of the way to it is scrolled. 255 / 320 is about 0.797 and
    // stays on page 0, while 256 / 320 is 0.8 and gives page 1. Likewise 2.7 pages give 2, 2.8
    // give 3, and 900 / 480 = 1.875 gives 2. A small pull past the start gives 0, not a negative
    // page.
    const Case cases[] = {
        {0, 320, true, 0},     {255, 320, true, 0},  {256, 320, true, 1},
        {640, 320, true, 2},   {896, 320, true, 3},  {864, 320, true, 2},
        {1000, 480, false, 2}, {900, 480, false, 2}, {-10, 320, true, 0},
    };
    auto scroll = UIScrollView::create({{0, 0}, {320, 480}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // The other axis is set to 7, far less than a page. Reading the wrong axis would give page
        // 0 and fail the cases that expect a later page.
        scroll->setContentOffset(c.horizontal ? CGPoint{c.offset, 7} : CGPoint{7, c.offset});
        EXPECT_EQ(UIScrollViewTavik::getAccurateCurrentPage(scroll, c.pageSize, c.horizontal), c.page);
    }
    LogCapture logs(true);
    // A page size of 0 cannot be divided by, so the answer is page 0 together with one logged
    // error.
    EXPECT_EQ(UIScrollViewTavik::getAccurateCurrentPage(scroll, 0, true), 0);
    EXPECT_EQ(logs.count("Page size error", LogFlagError), 1);
}

TEST_F(ViewFactoryTest, CentringASubviewHorizontally) {
    auto scroll = UIScrollView::create({{0, 0}, {320, 100}});
    scroll->setContentSize({1000, 100});
    struct Case {
        double centreX;
        double offset;
    };
    // The wanted offset is the item's centre minus half the view's width, 160, kept between 0 and
    // 1000 - 320 = 680. Centre 100 would need -60 and gives 0, 500 gives 340, 950 would need 790
    // and gives 680, and 160 gives exactly 0.
    for (const Case c : {Case{100, 0}, Case{500, 340}, Case{950, 680}, Case{160, 0}}) {
        auto item = UIView::create({{c.centreX - 20, 10}, {40, 40}});
        // The centre doubles as the tag, so the lookup by tag can use the same number; 950 is used
        // again after the loop.
        item->setTag(int(c.centreX));
        scroll->addSubview(item);
        // Starting from {123, 45} makes every expected offset a real move, and it shows that the
        // vertical offset is set to 0 as well. It is set again before the second call so that the
        // result of the first cannot stand in for it.
        scroll->setContentOffset({123, 45});
        UIScrollViewTavik::moveToShowHorizontalCenter(scroll, item);
        EXPECT_EQ(scroll->contentOffset(), (CGPoint{c.offset, 0})) << c.centreX;
        scroll->setContentOffset({123, 45});
        UIScrollViewTavik::moveToShowHorizontalCenterByTag(scroll, int(c.centreX));
        EXPECT_EQ(scroll->contentOffset(), (CGPoint{c.offset, 0})) << c.centreX;
    }
    // Content narrower than the view stays at 0.
    scroll->setContentSize({200, 100});
    // With content of 200 in a view of 320 the largest offset would be -120. The lower limit of 0
    // has to win.
    UIScrollViewTavik::moveToShowHorizontalCenterByTag(scroll, 950);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 0}));

    LogCapture logs(true);
    scroll->setContentOffset({5, 5});
    // No item carries tag 42. The call logs an error and leaves the offset as it was, instead of
    // jumping to the start.
    UIScrollViewTavik::moveToShowHorizontalCenterByTag(scroll, 42);
    EXPECT_TRUE(logs.hasMessage("Can't find sub view who's tag is: 42", LogFlagError));
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{5, 5}));
}

TEST_F(ViewFactoryTest, FullScreenshotAndRemovingSelections) {
    auto root = UIView::create({{0, 0}, {320, 480}});
    auto scroll = UIScrollView::create({{10, 20}, {100, 100}});
    root->addSubview(scroll);
    scroll->setContentSize({300, 100});
    scroll->setBackgroundColor(UIColor::whiteColor());
    auto far = UIView::create({{250, 0}, {50, 100}});
    far->setBackgroundColor(UIColor::redColor());
    scroll->addSubview(far);
    // The visible part is now x 50 to 150. The red view at 250 to 300 and the point at 20 both lie
    // outside it, so they appear in the picture only if the whole content is drawn.
    scroll->setContentOffset({50, 0});

    auto image = UIScrollViewTavik::getFullScreenshot(scroll);
    ASSERT_NE(image, nullptr);
    // The picture has the size of the content, 300 x 100, not that of the 100 x 100 frame, with
    // one pixel per point.
    EXPECT_EQ(image->pixelWidth(), 300);
    EXPECT_EQ(image->pixelHeight(), 100);
    const auto& px = image->pixels();
    // Pixels are stored row by row with four bytes each, red first and green second. The sample is
    // in row 50, so x = 275 reads byte (50 x 300 + 275) x 4 = 61100.
    auto red = [&](int x) { return px[std::size_t(50 * 300 + x) * 4]; };
    auto green = [&](int x) { return px[std::size_t(50 * 300 + x) * 4 + 1]; };
    EXPECT_EQ(red(275), 255);
    // White has full red as well, so only the missing green proves that the red view was drawn
    // here.
    EXPECT_EQ(green(275), 0);
    EXPECT_EQ(green(20), 255); // white, from the part scrolled out of sight
    // Drawing the full content must leave no trace on the view: the frame and the scroll position
    // are the same as before the call.
    expectRect(scroll->frame(), {{10, 20}, {100, 100}});
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{50, 0}));

    // Selection badges of the subviews go; other badges stay.
    auto other = UIView::create({{0, 0}, {50, 50}});
    scroll->addSubview(other);
    UIViewTavik::addSelect(far, "select-icon");
    UIViewTavik::addSelect(other, "select-icon");
    // This view carries two kinds of badge at once, so the checks can tell removing selections
    // from removing all badges.
    UIViewTavik::addNew(other);
    UIScrollViewTavik::removeSelect(scroll);
    EXPECT_FALSE(UIViewTavik::isSelect(far));
    EXPECT_FALSE(UIViewTavik::isSelect(other));
    EXPECT_TRUE(UIViewTavik::needNew(other));
}

TEST_F(ViewFactoryTest, TextFieldAndKeyboardLineWidth) {
    auto root = screen();
    auto delegate = std::make_shared<FieldDelegate>();
    auto field = UITextFieldTavik::textFieldWithBGImagePrefix(record("field"), root, delegate);
    EXPECT_EQ(field->backgroundColor(), UIColor::whiteColor());
    EXPECT_EQ(field->keyboardType(), UIKeyboardType::NumbersAndPunctuation);
    EXPECT_EQ(field->textAlignment(), NSTextAlignment::Center);
    EXPECT_TRUE(field->clearsOnBeginEditing());
    EXPECT_EQ(field->delegate(), delegate);

    struct Case {
        const Profile* profile;
        double width;
    };
    for (const Case c : {Case{&kPhone, 270}, Case{&kPad, 650}, Case{&kPhone4, 210}, Case{&kLandscape, 270}}) {
        SCOPED_TRACE(c.profile->name);
        use(*c.profile);
        EXPECT_EQ(UITextFieldTavik::keyboardLineWidth(), c.width);
    }
    // An unknown newer phone counts as a 6s-class phone.
    LogCapture logs(true);
    // A copy of a known profile with only the machine name changed, so the name alone makes the
    // device unknown.
    DeviceProfile newer = *DeviceProfile::named("iphone6plus");
    newer.machine = "iPhone10,6";
    DeviceProfile::setCurrent(newer);
    // The reset follows the change of profile, so that the next question about the hardware starts
    // from the new machine name.
    UIDeviceHardware::resetForTesting();
    EXPECT_EQ(UITextFieldTavik::keyboardLineWidth(), 310);
}

// ---- Sliders.

TEST_F(ViewFactoryTest, SlidersFromRecords) {
    auto root = screen();
    auto panel = UIView::create({{20, 30}, {300, 600}});
    root->addSubview(panel);
    auto info = record("slider");
    const int target = 0;
    std::vector<std::string> calls;
    // The three actions are passed in the order value changed, touch began, touch ended. Each one
    // appends its own word, so the list shows which of them ran and when.
    auto slider = UISliderTavik::sliderViewWithBGImagePrefix(
        info, panel, &target, [&](UIControl&, UIEvent*) { calls.push_back("changed"); },
        [&](UIControl&, UIEvent*) { calls.push_back("began"); },
        [&](UIControl&, UIEvent*) { calls.push_back("ended"); });
    const CGRect expected = relative(info->imageRect(), panel->frame());
    expectRect(slider->frame(), expected);
    EXPECT_EQ(slider->center(), (CGPoint{CGRectGetMidX(expected), CGRectGetMidY(expected)}));
    EXPECT_EQ(panel->subviews().back(), slider);
    for (UIControlEvents e :
         {UIControlEventValueChanged, UIControlEventTouchDown, UIControlEventTouchUpInside,
          UIControlEventTouchUpOutside, UIControlEventTouchDragInside})
        slider->sendActionsForControlEvents(e);
    // Five events give four calls. Lifting the finger inside or outside both count as the end, so
    // a drag that leaves the slider is still finished; the drag event itself has no action.
    EXPECT_EQ(calls, (std::vector<std::string>{"changed", "began", "ended", "ended"}));
}

TEST_F(ViewFactoryTest, CustomSliderUnderEveryProfile) {
    for (const Profile& profile : kProfiles) {
        SCOPED_TRACE(profile.name);
        use(profile);
        const double scale = UIScreen::mainScreen().scale();
        auto slider = UISliderTavik::createCustomSlider({{10, 10}, {200, 20}});
        // This factory takes no parent, so the caller has to add the slider to a view.
        EXPECT_EQ(slider->superview(), nullptr);
        EXPECT_EQ(slider->backgroundColor(), UIColor::clearColor());
        // The 40 x 4 track images cover the 200 x 20 frame: five times larger.
        auto minimum = slider->minimumTrackImageForState(UIControlStateNormal);
        auto maximum = slider->maximumTrackImageForState(UIControlStateNormal);
        ASSERT_NE(minimum, nullptr);
        ASSERT_NE(maximum, nullptr);
        EXPECT_EQ(minimum->size(), (CGSize{200, 20}));
        EXPECT_EQ(maximum->size(), (CGSize{200, 20}));
        // The size in points is the same under each profile, while the image takes on the screen's
        // scale and so has more pixels on denser screens.
        EXPECT_EQ(minimum->scale(), scale);
        // The thumb: a square twice the track's height.
        auto thumb = slider->thumbImageForState(UIControlStateNormal);
        ASSERT_NE(thumb, nullptr);
        // One image object serves both states, so the thumb does not change its look while it is
        // pressed.
        EXPECT_EQ(thumb, slider->thumbImageForState(UIControlStateHighlighted));
        EXPECT_EQ(thumb->size(), (CGSize{40, 40}));
    }
    // Missing artwork: a plain slider.
    LogCapture logs(true);
    auto plain =
        UISliderTavik::createCustomSlider({{0, 0}, {100, 20}}, "none-left", "none-right", "none-thumb");
    EXPECT_EQ(plain->minimumTrackImageForState(UIControlStateNormal), nullptr);
    EXPECT_EQ(plain->thumbImageForState(UIControlStateNormal), nullptr);
}

// ---- A whole screen against its golden picture.

namespace {

// Pixels whose channels differ by more than `channel` count as different; at most `share` of them may.
struct Comparison {
    // Counts pixels, not channels: a pixel with several channels beyond the tolerance adds one.
    int differing = 0;
    int total = 0;
    // The largest channel difference in the whole picture. It appears only in the failure message
    // and does not decide the result.
    int worst = 0;
};

// Walks both pictures by the index of the first, so they must have the same size; the caller
// asserts that beforehand. A pixel is judged by its worst channel, alpha included.
Comparison compare(const UIImage& a, const UIImage& b, int channel) {
    Comparison c;
    c.total = a.pixelWidth() * a.pixelHeight();
    for (std::size_t i = 0; i + 3 < a.pixels().size(); i += 4) {
        int pixelWorst = 0;
        for (std::size_t k = 0; k < 4; ++k)
            pixelWorst = std::max(pixelWorst, std::abs(int(a.pixels()[i + k]) - int(b.pixels()[i + k])));
        // Updated for pixels within the tolerance too, so the value can be above 0 when nothing
        // counts as different.
        c.worst = std::max(c.worst, pixelWorst);
        // The limit itself is still accepted: with a tolerance of 24, a difference of 24 passes
        // and one of 25 counts.
        if (pixelWorst > channel) ++c.differing;
    }
    return c;
}

} // namespace

// Builds one screen from the pieces tested above and compares the drawing pixel by pixel. Later
// views are drawn over earlier ones, so the order of creation is part of the picture, with the
// background first.
TEST_F(ViewFactoryTest, ScreenBuiltFromRecordsMatchesItsGolden) {
    // Chosen before anything is built, as it fixes the 320 x 480 screen and the artwork that the
    // golden was drawn with.
    use(kPhone4);
    auto root = screen();
    root->setBackgroundColor(UIColor::whiteColor());
    UIImageViewTavik::imageViewWithBGImagePrefix(record("bg"), root);
    auto panel = UIImageViewTavik::imageViewWithBGImagePrefix(record("panel"), root);
    UIImageViewTavik::imageViewWithBGImagePrefix(record("icon"), panel);
    // Each factory adds its view at the end of the parent, so the last subview of the panel is the
    // icon just made.
    UIViewTavik::addNew(panel->subviews().back());

    auto title = UILabelTavik::labelWithBGImagePrefix(record("title"), root);
    UILabelLabelText::setLabelText(title, "Tavik Games", kFamily, UIColor(0.1, 0.1, 0.3, 1),
                                   NSTextAlignment::Center, 0.8);

    auto play = UIButtonTavik::buttonWithNormalInfo(record("btn-normal"), record("btn-selected"), root,
                                                    nullptr, {}, true);
    // The selected artwork now sits in the normal state, so the picture covers the fake states as
    // well.
    UIButtonTavik::setSelectedNew(play);
    auto other = UIButtonTavik::buttonWithBGImagePrefix(record("btn-other"), root);
    // The title has to be set here, because the fitting call below only chooses a font size for
    // the text it is given.
    other->setTitle("Menu", UIControlStateNormal);
    other->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    UIButtonTavik::setAdjustableFontWithName(other, kFamily, "Menu", 0.5);

    auto list = UIScrollViewTavik::scrollViewWithBGImagePrefix(record("list"), root, nullptr);
    list->setContentSize({list->bounds().size.width * 2, list->bounds().size.height});
    for (int i = 0; i < 6; ++i) {
        // Items start at x = 10, 70, 130 and so on up to 310, leaving 10 points between them.
        auto item = UIImageView::create({{10 + i * 60.0, 10}, {50, 50}});
        item->setImage(UIImage::imageNamed("wide-icon"));
        item->setContentMode(UIViewContentMode::ScaleAspectFit);
        list->addSubview(item);
    }
    // Indexing works because the items are the only views added to the list so far and keep their
    // order: 1 is the second item and 2 the third.
    UIViewTavik::beSelect(list->subviews()[1]);
    UIViewTavik::addFavorite(list->subviews()[2]);

    // The custom slider is given a plain frame and no parent, so moving the record into the root's
    // space and adding the slider are both done by hand.
    auto slider = UISliderTavik::createCustomSlider(relative(record("slider")->imageRect(), root->frame()));
    slider->setValue(0.4f);
    root->addSubview(slider);

    // One pixel per point, so the picture is 320 x 480 whatever the scale of the profile's screen.
    auto image = root->renderToImage(1);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->pixelWidth(), 320);
    ASSERT_EQ(image->pixelHeight(), 480);

    const std::string golden = std::string(TAVIK_FIXTURES_DIR) + "/golden/foundation_viewfactory.png";
    // With the variable set to 1 the golden is written and the test ends as skipped, so a picture
    // is not compared with itself and reported as a pass. Other values leave the comparison on.
    if (const char* update = std::getenv("TAVIK_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        ASSERT_TRUE(FileSystem::writeFileAtomically(golden, UIImagePNGRepresentation(image)));
        GTEST_SKIP() << "golden written: " << golden;
    }
    auto expected = UIImage::imageWithContentsOfFile(golden);
    ASSERT_NE(expected, nullptr) << "no golden at " << golden << " (TAVIK_UPDATE_GOLDEN=1 writes it)";
    // compare() indexes both pixel buffers by the first picture, so different sizes have to stop
    // the test here.
    ASSERT_EQ(expected->pixelWidth(), image->pixelWidth());
    ASSERT_EQ(expected->pixelHeight(), image->pixelHeight());
    // Up to 1 pixel in 200 may differ by more than 24 in some channel: of 320 x 480 = 153600
    // pixels that allows 768.
    const Comparison c = compare(*image, *expected, 24);
    // Text edges may differ a little between font rasterizer versions; layout faults move whole blocks.
    EXPECT_LE(c.differing, c.total / 200)
        << c.differing << " of " << c.total << " pixels differ, worst " << c.worst;
}

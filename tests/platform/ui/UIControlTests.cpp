/*
 * Exercises controls by sending touches through a window and checking the events, drawn pixels and
 * geometry that result. Most tests use a fixture with a fresh window, a reset keyboard and a log;
 * a helper registers one recorder per event, so a touch sequence can be compared as a list of
 * names. Drawing is checked by rendering a view to an image and reading its bytes, without a
 * screen. Tests run the main loop between taps, because a second tap soon after the first is
 * reported as a repeat. The sections go from buttons through labels, image views, sliders,
 * switches and page controls to text fields and the keyboard.
 */
#include "UITestSupport.h"

#include <cmath>
#include <functional>

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/NSStringDrawing.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UITextField.h"
#include "support/PixelExpectations.h"

namespace {

// Pairs each event constant with the short name that the expected lists use. An event missing from
// this table would never be recorded, so a new one has to be added here before a test can look for
// it.
const std::pair<UIControlEvents, const char*> kEventNames[] = {
    {UIControlEventTouchDown, "down"},
    {UIControlEventTouchDownRepeat, "down-repeat"},
    {UIControlEventTouchDragInside, "drag-in"},
    {UIControlEventTouchDragOutside, "drag-out"},
    {UIControlEventTouchDragEnter, "enter"},
    {UIControlEventTouchDragExit, "exit"},
    {UIControlEventTouchUpInside, "up-in"},
    {UIControlEventTouchUpOutside, "up-out"},
    {UIControlEventTouchCancel, "cancel"},
    {UIControlEventValueChanged, "value"},
    {UIControlEventEditingDidBegin, "edit-begin"},
    {UIControlEventEditingChanged, "edit-changed"},
    {UIControlEventEditingDidEnd, "edit-end"},
    {UIControlEventEditingDidEndOnExit, "edit-exit"},
};

// Records every control event by name, in order.
void recordEvents(UIControl& control, std::vector<std::string>& log) {
    // A handler is not told which event fired, so each event gets its own, with the name copied
    // into it. The log is held by reference and must live as long as the control can send events.
    // Recording also counts as listening: a text field with a recorder has a target for edit-exit,
    // and that changes what its Return key does.
    for (const auto& [event, name] : kEventNames) {
        control.addTarget(
            &log, [&log, name = std::string(name)](UIControl&, UIEvent*) { log.push_back(name); }, event);
    }
}

// A target whose method is called through a member pointer. It keeps the sender so that the test
// can check which button was passed.
class Handler {
public:
    int taps = 0;
    UIButton* sender = nullptr;
    void onTap(UIButton* button) {
        ++taps;
        sender = button;
    }
};

} // namespace

// Gives each test a fresh window and an empty log. The keyboard's state is shared between tests,
// so it is reset before the window is made; otherwise a keyboard left up by one test could upset
// the notifications counted in another.
class ControlTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        UIKeyboard::resetForTesting();
        window = makeWindow();
    }
    std::shared_ptr<UIWindow> window;
    std::vector<std::string> log;
};

TEST_F(ControlTest, ButtonTouchEventsInsideOutsideAndTheSlop) {
    auto button = UIButton::create({{100, 100}, {100, 50}});
    window->addSubview(button);
    recordEvents(*button, log);

    // A plain tap inside the button gives two events, with no drag between them.
    window->tapAt({150, 125});
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up-in"}));
    EXPECT_FALSE(button->isHighlighted());

    // 60 points outside is still inside (the platform's 70-point slop); 80 is outside.
    log.clear();
    RunLoop::main().runFor(1);
    // The button's lower edge is at y = 150. The moves go to 210, which is 60 below and still
    // inside; to 230, which is 80 below and outside; back to 140; and then to 300, where the touch
    // ends outside.
    touch(*window, 0, UITouchPhase::Began, {150, 125});
    EXPECT_TRUE(button->isHighlighted());
    touch(*window, 0, UITouchPhase::Moved, {150, 210});
    EXPECT_TRUE(button->isHighlighted());
    touch(*window, 0, UITouchPhase::Moved, {150, 230});
    EXPECT_FALSE(button->isHighlighted());
    touch(*window, 0, UITouchPhase::Moved, {150, 140});
    touch(*window, 0, UITouchPhase::Moved, {150, 300});
    touch(*window, 0, UITouchPhase::Ended, {150, 300});
    // Crossing the border gives two events, the drag first and then enter or exit. The move to
    // 230, for example, adds "drag-out" and "exit", and the highlight goes with it. The touch ends
    // while outside, so the last event is "up-out" and not "up-in".
    EXPECT_EQ(log, (std::vector<std::string>{"down", "drag-in", "drag-out", "exit", "drag-in", "enter",
                                             "drag-out", "exit", "up-out"}));

    // A quick second tap also reports the repeat.
    log.clear();
    RunLoop::main().runFor(1);
    // Two taps 0.1 seconds apart belong together, so the second one's "down" is followed by
    // "down-repeat". The full second run before the first keeps it from pairing with the touch
    // above.
    window->tapAt({150, 125});
    RunLoop::main().runFor(0.1);
    window->tapAt({150, 125});
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up-in", "down", "down-repeat", "up-in"}));

    // A disabled button swallows the touch and reports nothing.
    log.clear();
    button->setEnabled(false);
    RunLoop::main().runFor(1);
    window->tapAt({150, 125});
    EXPECT_TRUE(log.empty());
}

TEST_F(ControlTest, MemberTargetsAreWeakAndRemovable) {
    auto button = UIButton::create({{0, 0}, {100, 100}});
    window->addSubview(button);
    auto handler = std::make_shared<Handler>();
    // The button keeps only a weak hold on the handler, so registering a target does not prolong
    // its life. The owner has to keep it alive for as long as it wants the calls.
    button->addTarget(handler, &Handler::onTap, UIControlEventTouchUpInside);
    window->tapAt({50, 50});
    EXPECT_EQ(handler->taps, 1);
    EXPECT_EQ(handler->sender, button.get());

    // The bare pointer serves as the key for removal, together with the event. The count stays at
    // 1 after the next tap.
    button->removeTarget(handler.get(), UIControlEventTouchUpInside);
    RunLoop::main().runFor(1);
    window->tapAt({50, 50});
    EXPECT_EQ(handler->taps, 1);

    button->addTarget(handler, &Handler::onTap, UIControlEventTouchUpInside);
    handler.reset(); // a target that is gone is skipped
    RunLoop::main().runFor(1);
    // There is no handler left to ask, so the test passes by getting through this tap: calling
    // through the old pointer would be undefined behaviour.
    window->tapAt({50, 50});
}

TEST_F(ControlTest, APanInTheSuperviewCancelsTheButtonButATapThereDoesNotTakeIt) {
    auto container = UIView::create({{0, 0}, {320, 480}});
    window->addSubview(container);
    auto button = UIButton::create({{100, 100}, {100, 50}});
    container->addSubview(button);
    recordEvents(*button, log);
    int pans = 0, taps = 0;
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    // A recogniser calls its target more than once during a drag, so the check below asks for more
    // than none and not for an exact number.
    pan->addTarget(nullptr, [&](UIGestureRecognizer&) { ++pans; });
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(nullptr, [&](UIGestureRecognizer&) { ++taps; });
    container->addGestureRecognizer(pan);
    container->addGestureRecognizer(tap);

    // The button wins over a tap recogniser on its superview: it gets its "up-in" and the
    // recogniser's target is not called.
    window->tapAt({150, 125});
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up-in"}));

    log.clear();
    RunLoop::main().runFor(1);
    // A drag of 100 points in five steps goes to the pan. The button has already had its "down",
    // so it must be sent "cancel" to end the touch; without that it would stay highlighted.
    window->dragFrom({150, 125}, {250, 125}, 5);
    EXPECT_GT(pans, 0);
    EXPECT_EQ(log.front(), "down");
    EXPECT_EQ(log.back(), "cancel");
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ControlTest, ButtonStateArtworkFallsBackToNormal) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    // The images are compared by identity below, so two separate objects are needed to tell the
    // states apart.
    auto normal = solidImage(4, 4, {255, 0, 0, 255});
    auto selected = solidImage(4, 4, {0, 255, 0, 255});
    button->setTitle("Play", UIControlStateNormal);
    button->setBackgroundImage(normal, UIControlStateNormal);
    button->setBackgroundImage(selected, UIControlStateSelected);
    // The colour is set for the highlighted state alone. When the highlight ends the button
    // returns to white, the normal colour it has without one being set.
    button->setTitleColor(UIColor::redColor(), UIControlStateHighlighted);

    EXPECT_EQ(button->currentTitle(), "Play");
    EXPECT_EQ(button->currentBackgroundImage(), normal);
    button->setSelected(true);
    EXPECT_EQ(button->currentBackgroundImage(), selected);
    EXPECT_EQ(button->titleForState(UIControlStateSelected), "Play") << "no selected title: the normal one";
    button->setSelected(false);
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitleColor(), UIColor::redColor());
    // The label must follow the state as well, because it is the view that draws the title.
    EXPECT_EQ(button->titleLabel()->textColor(), UIColor::redColor());
    button->setHighlighted(false);
    EXPECT_EQ(button->currentTitleColor(), UIColor::whiteColor());
    button->setTitle("Stop", UIControlStateDisabled);
    // Changing the state is enough to put the disabled title into the label; the test asks for no
    // layout in between.
    button->setEnabled(false);
    EXPECT_EQ(button->titleLabel()->text(), "Stop");
}

TEST_F(ControlTest, ButtonLaysOutImageAndTitleAndDrawsItsBackground) {
    auto button = UIButton::create({{0, 0}, {200, 60}});
    button->setImage(solidImage(20, 20, {0, 0, 255, 255}), UIControlStateNormal);
    button->setTitle("Go", UIControlStateNormal);
    // The frames are set during layout, so it has to run before they are read.
    button->layoutIfNeeded();
    const CGRect image = button->imageView()->frame();
    const CGRect title = button->titleLabel()->frame();
    EXPECT_EQ(image.size, CGSizeMake(20, 20));
    // Centred in height: (60 - 20) / 2 = 20.
    EXPECT_DOUBLE_EQ(image.origin.y, 20);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(image), title.origin.x) << "title right after the image";
    // Image and title are centred as one block, so the middle between the image's left edge and
    // the title's right edge is half the button's width, 200 / 2 = 100. Neither part is centred by
    // itself.
    EXPECT_NEAR((image.origin.x + CGRectGetMaxX(title)) / 2, 100, 1e-9) << "centred together";

    button->setBackgroundImage(solidImage(2, 2, {255, 0, 0, 255}), UIControlStateNormal);
    auto content = button->renderContent(1);
    ASSERT_TRUE(content);
    // Byte 0 is the red of the top left pixel, which the background covers and the image and title
    // do not. It is 255 at rest and must fall below 200 once the button is highlighted.
    EXPECT_EQ(content->pixels()[0], 255);
    button->setHighlighted(true); // darkened while pressed
    content = button->renderContent(1);
    EXPECT_LT(content->pixels()[0], 200);
}

TEST_F(ControlTest, ButtonHitTestHookWidensEveryButton) {
    auto button = UIButton::create({{100, 100}, {40, 40}});
    window->addSubview(button);
    // The hook answers with an optional pointer. Here it is always filled: with the button when
    // the point is within 10 points of it, or with a null pointer, which counts as a miss and lets
    // the window take the touch.
    UIButton::setHitTestHook(
        [](UIButton& b, CGPoint p, const UIEvent*) -> std::optional<std::shared_ptr<UIView>> {
            if (CGRectContainsPoint(CGRectInset(b.bounds(), -10, -10), p)) return b.shared_from_this();
            return std::shared_ptr<UIView>();
        });
    // The button starts at 100 on both axes and the hook widens it to 90. So 95 hits the button,
    // while 85 goes to the window.
    EXPECT_EQ(window->hitTest({95, 95}, nullptr), button);
    EXPECT_EQ(window->hitTest({85, 85}, nullptr), window);
    // The hook is set on the class and applies to all buttons, so it has to be removed here or it
    // would stay in force for later tests. The last check shows that normal hit testing is back.
    UIButton::setHitTestHook(nullptr);
    EXPECT_EQ(window->hitTest({95, 95}, nullptr), window);
}

TEST_F(ControlTest, LabelSizesAndDrawsItsText) {
    auto label = UILabel::create({{0, 0}, {200, 40}});
    EXPECT_EQ(label->sizeThatFits(CGSizeZero), CGSizeZero);
    EXPECT_EQ(label->renderContent(1), nullptr) << "nothing to draw";
    label->setText("Hello");
    const CGSize size = label->sizeThatFits(CGSizeZero);
    EXPECT_GT(size.width, 20);
    EXPECT_GT(size.height, 10);
    // sizeToFit() has to agree with sizeThatFits(); the two would drift apart if they measured the
    // text differently.
    label->sizeToFit();
    EXPECT_EQ(label->bounds().size, size);

    label->setFrame({{0, 0}, {200, 40}});
    label->setTextColor(UIColor::blackColor());
    auto image = label->renderContent(1);
    ASSERT_TRUE(image);
    int inked = 0;
    // Starts at byte 3 and steps by 4, so it reads the alpha of each pixel and counts those with
    // any ink. A lower bound is used because the exact number depends on the font's shapes.
    for (std::size_t i = 3; i < image->pixels().size(); i += 4)
        inked += image->pixels()[i] > 0;
    EXPECT_GT(inked, 20);

    // Shrinking to fit the width.
    label->setText("A much longer piece of text than fits");
    label->setFrame({{0, 0}, {60, 40}});
    label->setAdjustsFontSizeToFitWidth(true);
    // The shrinking has a floor: the default size of 17 times 0.2 is 3.4 points, and the fitted
    // size must lie between that and the full size.
    label->setMinimumScaleFactor(0.2);
    EXPECT_LT(label->fittedFont().pointSize(), label->font().pointSize());
    EXPECT_GE(label->fittedFont().pointSize(), 17 * 0.2);
}

// Labels that would draw the same picture name it alike, so the renderer draws it once for all of them;
// whatever changes the picture changes the name.
TEST_F(ControlTest, ALabelsSharedSignatureNamesEverythingItsPictureShows) {
    // Builds a new label with the same settings each time, so a signature that differs from plain
    // can only come from the change made to it.
    auto make = [] {
        auto label = UILabel::create({{0, 0}, {40, 30}});
        label->setText("A");
        return label;
    };
    const std::string plain = make()->sharedContentSignature();
    ASSERT_FALSE(plain.empty());
    auto moved = make();
    moved->setCenter({300, 300}); // where it is shown is not its picture
    EXPECT_EQ(moved->sharedContentSignature(), plain);

    // A property that alters the picture but not the signature would let one label show another's
    // drawing. Anything new that a label draws with therefore belongs in the signature, and in
    // this table.
    const std::vector<std::pair<const char*, std::function<void(UILabel&)>>> changes = {
        {"text", [](UILabel& l) { l.setText("B"); }},
        {"font", [](UILabel& l) { l.setFont(UIFont::boldSystemFontOfSize(17)); }},
        {"font size", [](UILabel& l) { l.setFont(l.font().fontWithSize(18)); }},
        {"colour", [](UILabel& l) { l.setTextColor(UIColor::redColor()); }},
        {"highlight",
         [](UILabel& l) {
             // Two calls, because the highlighted colour shows only while the label is
             // highlighted.
             l.setHighlightedTextColor(UIColor::blueColor());
             l.setHighlighted(true);
         }},
        {"alignment", [](UILabel& l) { l.setTextAlignment(NSTextAlignment::Right); }},
        {"lines", [](UILabel& l) { l.setNumberOfLines(2); }},
        {"break mode", [](UILabel& l) { l.setLineBreakMode(NSLineBreakMode::WordWrap); }},
        {"shrinking", [](UILabel& l) { l.setAdjustsFontSizeToFitWidth(true); }},
        {"shadow", [](UILabel& l) { l.setShadowColor(UIColor::grayColor()); }},
        {"shadow offset",
         [](UILabel& l) {
             // The offset counts even though this label has no shadow colour. Names that differ
             // for the same picture only cost an extra drawing; the reverse would show a wrong
             // one.
             l.setShadowOffset({2, 2});
         }},
        {"disabled", [](UILabel& l) { l.setEnabled(false); }},
        {"size",
         [](UILabel& l) {
             // One point wider, 41 against 40, is already a different picture.
             l.setBounds({{0, 0}, {41, 30}});
         }},
        {"bounds origin",
         [](UILabel& l) {
             // The size is unchanged and only the origin moves, which shifts what is drawn inside
             // the bounds; moving the centre, as above, does not.
             l.setBounds({{2, 0}, {40, 30}});
         }},
    };
    for (const auto& [name, change] : changes) {
        auto label = make();
        change(*label);
        EXPECT_NE(label->sharedContentSignature(), plain) << name;
    }

    // Pictures that are the label's own are not shared.
    class OutlinedLabel : public UILabel {};
    // A subclass may draw in its own way, so its class alone rules out sharing, even with the same
    // text and size. It is made and initialised by hand because it has to be of the derived type.
    auto subclass = std::make_shared<OutlinedLabel>();
    subclass->initWithFrame({{0, 0}, {40, 30}});
    subclass->setText("A");
    auto attributed = make();
    attributed->setAttributedText("A", {});
    auto withContents = make();
    withContents->layer().setContents(UIImage::imageWithPixels(1, 1, {255, 0, 0, 255}, 1));
    auto empty = make();
    empty->setText("");
    for (const auto& label : {std::shared_ptr<UILabel>(subclass), attributed, withContents, empty})
        EXPECT_EQ(label->sharedContentSignature(), "");
}

TEST_F(ControlTest, ALabelOfSeveralLinesWrapsAndTruncatesOnlyItsLastLine) {
    // Truncating at the tail is the default break mode: it must not make the label one line.
    auto label = UILabel::create({{0, 0}, {120, 44}});
    label->setFont(UIFont::systemFontOfSize(14));
    label->setNumberOfLines(2);
    label->setText("No movie given: try another one");
    // The limits below are in line heights: more than 1.5 lines means that the text took two,
    // without depending on the exact size of the font.
    const CGFloat line = label->font().lineHeight();
    EXPECT_GT(label->textRectForBounds(label->bounds(), 2).size.height, 1.5 * line);
    // The width is fixed at 120 and the height is left open, so the text must wrap instead of
    // being measured as one long line.
    EXPECT_GT(label->sizeThatFits({120, 1000}).height, 1.5 * line);

    // Far more than two lines: two lines are shown, the second truncated.
    label->setText("One two three four five six seven eight nine ten eleven twelve thirteen");
    // Rounded up to allow for a height given in whole points.
    EXPECT_LE(label->textRectForBounds(label->bounds(), 2).size.height, std::ceil(2 * line));
    label->setTextColor(UIColor::blackColor());
    auto image = label->renderContent(1);
    ASSERT_TRUE(image);
    // Ink in the upper and the lower half of the label.
    const int width = int(image->pixelWidth()), height = int(image->pixelHeight());
    int upper = 0, lower = 0;
    // Reads the alpha of each pixel at (y * width + x) * 4 + 3 and counts ink apart for the two
    // halves. Ink in both shows that two lines were really drawn and not just measured.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (image->pixels()[(std::size_t(y) * width + x) * 4 + 3] > 0) ++(y < height / 2 ? upper : lower);
    EXPECT_GT(upper, 20);
    EXPECT_GT(lower, 20);
}

TEST_F(ControlTest, ImageViewContentModesAndAnimationFrames) {
    // Fit takes the smaller ratio: min(50 / 100, 50 / 50) = 0.5 gives 50 by 25, and (50 - 25) / 2
    // = 12.5 centres it in height. Fill takes the larger, 1, so the picture stays 100 by 50 and
    // sticks out by 25 points on either side, hence x = -25.
    EXPECT_EQ(UIViewContentModeRect(UIViewContentMode::ScaleAspectFit, {100, 50}, {{0, 0}, {50, 50}}),
              CGRectMake(0, 12.5, 50, 25));
    EXPECT_EQ(UIViewContentModeRect(UIViewContentMode::ScaleAspectFill, {100, 50}, {{0, 0}, {50, 50}}),
              CGRectMake(-25, 0, 100, 50));
    // The position modes keep the image's size. BottomRight gives 50 - 10 = 40 and 40 - 10 = 30;
    // Center gives half of each, 20 and 15.
    EXPECT_EQ(UIViewContentModeRect(UIViewContentMode::BottomRight, {10, 10}, {{0, 0}, {50, 40}}),
              CGRectMake(40, 30, 10, 10));
    EXPECT_EQ(UIViewContentModeRect(UIViewContentMode::Center, {10, 10}, {{0, 0}, {50, 40}}),
              CGRectMake(20, 15, 10, 10));

    auto a = solidImage(2, 2, {255, 0, 0, 255}), b = solidImage(2, 2, {0, 255, 0, 255});
    auto view = UIImageView::createWithImage(a);
    EXPECT_EQ(view->bounds().size, CGSizeMake(2, 2));
    EXPECT_FALSE(view->isUserInteractionEnabled());
    view->setAnimationImages({a, b});
    // The duration is for the whole round: two images in one second show for half a second each.
    // So b is on at 0.5, and at 1 the single round has ended.
    view->setAnimationDuration(1);
    view->setAnimationRepeatCount(1);
    view->startAnimating();
    EXPECT_EQ(view->displayedImage(), a);
    RunLoop::main().runFor(0.5);
    EXPECT_EQ(view->displayedImage(), b);
    RunLoop::main().runFor(0.5);
    EXPECT_FALSE(view->isAnimating());
    // When the animation ends the view goes back to its own image, which is a, and does not stay
    // on the last frame.
    EXPECT_EQ(view->displayedImage(), a);
}

TEST_F(ControlTest, SliderDragsFromTheThumbOnly) {
    auto slider = UISlider::create({{10, 100}, {300, 31}});
    window->addSubview(slider);
    recordEvents(*slider, log);
    std::vector<float> values;
    // A second target beside the recorder: it stores the value at the moment of each change, which
    // the event's name alone would not show.
    slider->addTarget(
        nullptr, [&](UIControl& c, UIEvent*) { values.push_back(static_cast<UISlider&>(c).value()); },
        UIControlEventValueChanged);

    // The track away from the thumb does nothing.
    window->dragFrom({200, 115}, {250, 115}, 2);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    EXPECT_TRUE(values.empty());

    // From the thumb (value 0: centred 15.5 points in) to the middle of the travel.
    RunLoop::main().runFor(1);
    // The thumb's centre can move by the width less one thumb: with 31 points that is 300 - 31 =
    // 269, and half of it, 134.5, stands for a value of 0.5. Using the full 300 would miss the
    // middle.
    const CGFloat travel = 300 - UISlider::kThumbSize;
    window->dragFrom({10 + 15.5, 115}, {10 + 15.5 + travel / 2, 115}, 4);
    EXPECT_NEAR(slider->value(), 0.5, 1e-5);
    // The drag has four steps, and a continuous slider reports each of them.
    EXPECT_EQ(values.size(), 4u);

    // Not continuous: one change at the end.
    values.clear();
    slider->setContinuous(false);
    RunLoop::main().runFor(1);
    // The drag ends at 400, past the slider's right edge at 310, so the value stops at 1. With
    // continuous off the steps on the way are not reported, and a single change carries the final
    // value.
    window->dragFrom({10 + 15.5 + travel / 2, 115}, {400, 115}, 4);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_EQ(values, (std::vector<float>{1}));

    slider->setValue(5);
    EXPECT_FLOAT_EQ(slider->value(), 1) << "clamped";
    // Raising the minimum above the current value takes the value along: it was 1 and becomes 2.
    slider->setMinimumValue(2);
    EXPECT_FLOAT_EQ(slider->value(), 2);
}

TEST_F(ControlTest, SwitchAndPageControlTaps) {
    auto toggle = UISwitch::create({{10, 10}, {200, 200}});
    // A switch has a fixed size and ignores the 200 by 200 it was created with.
    EXPECT_EQ(toggle->bounds().size, UISwitch::kSize);
    window->addSubview(toggle);
    int changes = 0;
    toggle->addTarget(
        nullptr, [&](UIControl&, UIEvent*) { ++changes; }, UIControlEventValueChanged);
    // The two taps are a second apart and flip the switch on and off again, with one change event
    // each.
    window->tapAt({30, 20});
    EXPECT_TRUE(toggle->isOn());
    RunLoop::main().runFor(1);
    window->tapAt({30, 20});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(changes, 2);
    toggle->setOn(true);
    EXPECT_EQ(changes, 2) << "code changes send nothing";

    auto pages = UIPageControl::create({{0, 300}, {320, 37}});
    window->addSubview(pages);
    pages->setNumberOfPages(3);
    std::vector<long> seen;
    pages->addTarget(
        nullptr,
        [&](UIControl& c, UIEvent*) { seen.push_back(static_cast<UIPageControl&>(c).currentPage()); },
        UIControlEventValueChanged);
    RunLoop::main().runFor(1);
    // A tap on the right side goes one page on, and one on the left goes one back. From page 0 the
    // taps lead to 1, 2, no change, and 1; the third sends no event because the page stays the
    // same, so three values are seen.
    window->tapAt({300, 310});
    RunLoop::main().runFor(1);
    window->tapAt({300, 310});
    RunLoop::main().runFor(1);
    window->tapAt({300, 310}); // already on the last page
    RunLoop::main().runFor(1);
    window->tapAt({10, 310});
    EXPECT_EQ(seen, (std::vector<long>{1, 2, 1}));
    // With three pages the last index is 2, so 9 is brought down to it.
    pages->setCurrentPage(9);
    EXPECT_EQ(pages->currentPage(), 2);
    pages->setHidesForSinglePage(true);
    pages->setNumberOfPages(1);
    EXPECT_TRUE(pages->isHidden());
}

// While a field is edited its insertion point stands after the text (where the text starts when there is
// none), by the alignment; a field not being edited shows none.
TEST_F(ControlTest, TextFieldShowsItsInsertionPointWhileEditing) {
    // Whether the pixel at (x, y) of the field drawn alone is within `tolerance` of that colour.
    auto near = [](const std::shared_ptr<UIImage>& image, int x, int y, std::array<int, 4> colour,
                   int tolerance) {
        // Pixels lie row by row with four bytes each. In the 200-pixel-wide picture, the point (8,
        // 15) begins at byte (15 * 200 + 8) * 4 = 12032.
        const std::size_t at = (std::size_t(y) * std::size_t(image->pixelWidth()) + std::size_t(x)) * 4;
        for (std::size_t c = 0; c < 4; ++c) {
            // The byte is turned into an int before the subtraction, so that a difference below
            // zero keeps its sign for abs().
            if (std::abs(int(image->pixels()[at + c]) - colour[c]) > tolerance) return false;
        }
        return true;
    };
    constexpr std::array<int, 4> kCaret{51, 115, 242, 255};
    constexpr std::array<int, 4> kPaper{255, 255, 255, 255};
    const UIFont font = UIFont::systemFontOfSize(17);
    // Measured with the same font that the fields use, so the expected caret places follow the
    // font and hold no fixed width.
    const CGFloat typedWidth = NSStringSizeWithFont("ab", font).width;
    struct Case {
        const char* name;
        NSTextAlignment alignment;
        const char* text;
        CGFloat caretX; // the caret's left edge in the field's 200-point width (7-point insets)
    };
    // The left edge starts after the 7-point inset. On the right it is 200 - 7 - 2 = 191, which
    // leaves two points for the caret. Centred text spreads both ways from 100, so its end, and
    // the caret, lie half the typed width further on.
    const Case cases[] = {
        {"empty, left", NSTextAlignment::Left, "", 7},
        {"empty, centred", NSTextAlignment::Center, "", 100},
        {"empty, right", NSTextAlignment::Right, "", 191},
        {"typed, left", NSTextAlignment::Left, "ab", 7 + typedWidth},
        {"typed, centred", NSTextAlignment::Center, "ab", 100 + typedWidth / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = UITextField::create({{0, 0}, {200, 30}});
        field->setBackgroundColor(UIColor::whiteColor());
        field->setFont(font);
        field->setTextAlignment(c.alignment);
        field->setText(c.text);
        window->addSubview(field);
        // One point is added to the left edge to read the inside of the caret and not its border;
        // 191 gives x = 192. The height of 15 is the middle of the 30-point field.
        const int x = int(std::lround(c.caretX + 1)), y = 15;
        // The same pixel is read before, during and after editing. Being paper at first shows that
        // the colour found later is the caret and not a letter.
        EXPECT_TRUE(near(field->renderToImage(1), x, y, kPaper, 2));
        ASSERT_TRUE(field->becomeFirstResponder());
        auto shown = field->renderToImage(1);
        // The tolerance is wider than for paper, because a caret at a fractional position is
        // blended with the background at its edges.
        EXPECT_TRUE(near(shown, x, y, kCaret, 24));
        // Nothing of it to either side, nor above or below the line.
        EXPECT_TRUE(near(shown, x + 4, y, kPaper, 2));
        EXPECT_TRUE(near(shown, x, 1, kPaper, 2));
        // Editing is ended and the field taken out of the window, so the next case starts without
        // another first responder.
        field->resignFirstResponder();
        EXPECT_TRUE(near(field->renderToImage(1), x, y, kPaper, 2));
        field->removeFromSuperview();
    }
}

// Logs each proposed edit before it is decided, so refused edits appear too, and limits how much
// the field may hold.
class LimitDelegate : public UITextFieldDelegate {
public:
    std::vector<std::string> calls;
    bool textField(UITextField& field, NSRange range, const std::string& replacement) override {
        // Written as "location,length:replacement". The range counts UTF-16 units, whereas the
        // limit below counts bytes, so the two numbers differ for an emoji.
        calls.push_back(std::to_string(range.location) + "," + std::to_string(range.length) + ":" +
                        replacement);
        // The size is in UTF-8 bytes: "abc" and a four-byte emoji make 3 + 4 = 7 and pass, while
        // "zz" on top would make 9 and is refused. Deleting has no replacement, so at 7 bytes it
        // still passes.
        return field.text().size() + replacement.size() <= 7;
    }
    bool textFieldShouldReturn(UITextField&) override {
        calls.push_back("return");
        return true;
    }
};

TEST_F(ControlTest, TextFieldEditingAndTheKeyboard) {
    auto field = UITextField::create({{10, 10}, {200, 30}});
    field->setClearsOnBeginEditing(true);
    field->setText("old");
    window->addSubview(field);
    recordEvents(*field, log);
    auto delegate = std::make_shared<LimitDelegate>();
    field->setDelegate(delegate);
    std::vector<std::string> notes;
    // This observer hears other notifications as well, so it keeps those whose name begins with
    // "UIKeyboard"; rfind() with position 0 looks at the start of the text alone.
    auto observer = NotificationCenter::defaultCenter().addObserver("", nullptr, [&](const Notification& n) {
        if (n.name.rfind("UIKeyboard", 0) == 0) notes.push_back(n.name);
    });
    // Filled in by the observer when the keyboard is about to show. The frame travels as a string,
    // which is why it is parsed before the comparison.
    Value shownFrame;
    auto frameObserver = NotificationCenter::defaultCenter().addObserver(
        UIKeyboardWillShowNotification, nullptr,
        [&](const Notification& n) { shownFrame = n.userInfo[UIKeyboardFrameEndUserInfoKey]; });

    // The tap starts editing, and the old text goes because the field clears on begin.
    window->tapAt({50, 20});
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(UIKeyboard::isVisible());
    // The keyboard sits at the bottom of the 736-point-high screen: its top is at 736 - 216 = 520,
    // and it takes the full width of 414.
    EXPECT_EQ(CGRectFromString(shownFrame.string()), CGRectMake(0, 736 - 216, 414, 216));

    EXPECT_TRUE(field->insertText("abc"));
    EXPECT_TRUE(field->insertText("\xF0\x9F\x98\x80")); // one emoji: two UTF-16 units
    EXPECT_FALSE(field->insertText("zz")) << "the delegate keeps it to 7 bytes";
    // Deletes a whole character and not one unit. After "abc" and the emoji the text is 5 units
    // long, so the range asked for is location 3, length 2; removing one unit would leave half an
    // emoji.
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"0,0:abc", "3,0:\xF0\x9F\x98\x80", "5,0:zz", "3,2:"}));

    // Return ends editing when something listens for ending on exit (the recorder does).
    field->returnKeyPressed();
    EXPECT_FALSE(field->isEditing());
    // Lets the queued keyboard work run before its visibility is checked.
    RunLoop::main().runPending();
    EXPECT_FALSE(UIKeyboard::isVisible());
    // Editing begins during the touch, before "up-in". The three "edit-changed" entries are the
    // two accepted inserts and the deletion; the refused "zz" adds none, and neither does the
    // clearing at the start. On Return, "edit-exit" comes before "edit-end".
    EXPECT_EQ(log, (std::vector<std::string>{"down", "edit-begin", "up-in", "edit-changed", "edit-changed",
                                             "edit-changed", "edit-exit", "edit-end"}));
    EXPECT_EQ(delegate->calls.back(), "return");
    EXPECT_EQ(notes,
              (std::vector<std::string>{UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,
                                        UIKeyboardWillHideNotification, UIKeyboardDidHideNotification}));

    // Moving from one field to another keeps the keyboard up.
    auto other = UITextField::create({{10, 50}, {200, 30}});
    window->addSubview(other);
    notes.clear();
    field->becomeFirstResponder();
    // The second field takes over directly, which ends editing in the first. The two notes counted
    // below are the pair from showing the keyboard; hiding and showing it again in between would
    // add more.
    other->becomeFirstResponder();
    RunLoop::main().runPending();
    EXPECT_FALSE(field->isEditing());
    EXPECT_TRUE(other->isEditing());
    EXPECT_TRUE(UIKeyboard::isVisible());
    // This field has no recorder, so nothing is registered for edit-exit and Return leaves it
    // editing. It takes endEditing() on the window to stop it.
    other->returnKeyPressed();
    EXPECT_TRUE(other->isEditing()) << "nobody listens for ending on exit";
    EXPECT_EQ(notes.size(), 2u);
    window->endEditing(true);
    EXPECT_FALSE(other->isEditing());
}

// Needs neither window nor fixture, since it only asks the slider for rectangles computed from the
// bounds it is given.
TEST(UISliderTest, ValueImagesSitAtTheEndsAndTheTrackRunsBetweenThem) {
    auto slider = UISlider::create({{0, 0}, {300, 40}});
    const CGRect bounds = slider->bounds();
    EXPECT_EQ(slider->trackRectForBounds(bounds).size.width, 300);
    slider->setMinimumValueImage(
        UIImage::imageWithPixels(20, 10, std::vector<std::uint8_t>(20 * 10 * 4, 255)));
    slider->setMaximumValueImage(
        UIImage::imageWithPixels(30, 30, std::vector<std::uint8_t>(30 * 30 * 4, 255)));
    // Each image keeps its own size and is centred in the 40-point height: (40 - 10) / 2 = 15 and
    // (40 - 30) / 2 = 5. The maximum image ends at the right edge, so it starts at 300 - 30 = 270.
    EXPECT_EQ(slider->minimumValueImageRectForBounds(bounds), CGRectMake(0, 15, 20, 10));
    EXPECT_EQ(slider->maximumValueImageRectForBounds(bounds), CGRectMake(270, 5, 30, 30));
    const CGRect track = slider->trackRectForBounds(bounds);
    // The track gives up the width of both images plus a gap beside each: it starts one gap after
    // 20 and ends one gap before 270.
    EXPECT_EQ(track.origin.x, 20 + UISlider::kValueImageGap);
    EXPECT_EQ(CGRectGetMaxX(track), 270 - UISlider::kValueImageGap);
    // The thumb travels the shorter track: at the maximum it ends where the track ends.
    slider->setValue(1);
    EXPECT_EQ(CGRectGetMaxX(slider->thumbRectForBounds(bounds, track, 1)), CGRectGetMaxX(track));
}

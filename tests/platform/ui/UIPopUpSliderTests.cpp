// The slider with a value pop-up: the bubble follows the held thumb with the data source's text and a
// colour taken along the colour list, and goes when the finger lifts.

#include "UITestSupport.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPopUpSlider.h"

namespace {

class PercentSource : public UIPopUpSliderDataSource {
public:
    std::string slider(UIPopUpSlider&, float value) override {
        return std::to_string(int(value * 100)) + "%";
    }
};

class UIPopUpSliderTest : public UITest {};

TEST_F(UIPopUpSliderTest, TheBubbleFollowsTheHeldThumb) {
    auto window = makeWindow();
    auto slider = UIPopUpSlider::create({{10, 200}, {300, 31}});
    window->addSubview(slider);
    auto source = std::make_shared<PercentSource>();
    slider->setDataSource(source);
    EXPECT_FALSE(slider->isPopUpShown());

    const CGFloat travel = 300 - UISlider::kThumbSize;
    const CGPoint thumb{10 + 15.5, 215};
    touch(*window, 0, UITouchPhase::Began, thumb);
    ASSERT_TRUE(slider->isPopUpShown());
    EXPECT_EQ(slider->popUpView()->text(), "0%");
    touch(*window, 0, UITouchPhase::Moved, {thumb.x + travel / 2, 215});
    EXPECT_EQ(slider->popUpView()->text(), "50%");
    // Above the thumb, centred on it.
    const CGRect bubble = slider->popUpView()->frame();
    EXPECT_NEAR(CGRectGetMidX(bubble), 15.5 + travel / 2, 1e-3);
    EXPECT_LT(CGRectGetMaxY(bubble), 0);
    touch(*window, 0, UITouchPhase::Ended, {thumb.x + travel / 2, 215});
    EXPECT_FALSE(slider->isPopUpShown());

    // A touch on the bare track holds no thumb and shows nothing.
    touch(*window, 0, UITouchPhase::Began, {290, 215});
    EXPECT_FALSE(slider->isPopUpShown());
    touch(*window, 0, UITouchPhase::Ended, {290, 215});
}

TEST_F(UIPopUpSliderTest, TheColourMovesThroughTheListFromMinimumToMaximum) {
    auto slider = UIPopUpSlider::create({{0, 0}, {300, 31}});
    slider->setMinimumValue(0);
    slider->setMaximumValue(360);
    EXPECT_EQ(slider->popUpColorForValue(100), UIColor::darkGrayColor());
    slider->setPopUpViewAnimatedColors({UIColor::redColor(), UIColor::greenColor(), UIColor::blueColor()});
    struct Case {
        float value;
        UIColor colour;
    };
    const Case cases[] = {
        {0, UIColor::redColor()},     {90, UIColor::colorWithRed(0.5, 0.5, 0, 1)},
        {180, UIColor::greenColor()}, {360, UIColor::blueColor()},
        {500, UIColor::blueColor()}, // clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const UIColor got = slider->popUpColorForValue(c.value);
        EXPECT_NEAR(got.red(), c.colour.red(), 1e-6);
        EXPECT_NEAR(got.green(), c.colour.green(), 1e-6);
        EXPECT_NEAR(got.blue(), c.colour.blue(), 1e-6);
    }
}

} // namespace

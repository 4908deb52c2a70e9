// The blend filters: two pictures into an image view, re-blended when the slider is let go.

#include "drawing/FilterCatalogue/GPUBlendFilter.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/imagefilter/FilterContext.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UISlider.h"
#include "support/LogCapture.h"

namespace {

// Builds an opaque 4 x 4 picture of a single colour. Its 16 pixels are equal, so a blend of two
// such pictures can be judged by one pixel.
std::shared_ptr<UIImage> solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> p;
    for (int i = 0; i < 16; ++i)
        p.insert(p.end(), {r, g, b, 255});
    return UIImage::imageWithPixels(4, 4, std::move(p));
}

// Reads the first four bytes as red, green, blue and alpha. It dereferences the image unchecked,
// so a test whose view may be empty should assert the image first.
std::array<int, 4> firstPixel(const std::shared_ptr<UIImage>& image) {
    const auto& p = image->pixels();
    return {p[0], p[1], p[2], p[3]};
}

class GPUBlendFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once with both members still null, and gtest then doesn't run
        // the test body.
        if (!FilterContext::shared().isAvailable()) GTEST_SKIP() << "No OpenGL ES 2 here";
        blends = GPUBlendFilter::create();
        view = std::make_shared<UIImageView>();
        blends->setImageView(view);
        blends->setBackgroundImage(solid(255, 0, 0));
        blends->setForegroundImage(solid(0, 0, 255));
    }
    std::shared_ptr<GPUBlendFilter> blends;
    std::shared_ptr<UIImageView> view;
};

TEST_F(GPUBlendFilterTest, MultiplyOfRedAndGreyIsExact) {
    blends->setForegroundImage(solid(128, 128, 128));
    auto slider = UISlider::create();
    LogCapture log(true);
    blends->startFilterWithType(97, slider);
    ASSERT_NE(view->image(), nullptr);
    // Red 255 times grey 128/255 gives 128, while green and blue stay 0 because the background has
    // none.
    EXPECT_EQ(firstPixel(view->image()), (std::array<int, 4>{128, 0, 0, 255}));
    EXPECT_TRUE(slider->isHidden());
    EXPECT_EQ(blends->twoInputfilter(), blends->filter());
    EXPECT_TRUE(log.hasMessage("Blender name: Multiply Blend", LogFlagInfo));
}

TEST_F(GPUBlendFilterTest, DissolveFollowsTheSliderWithTheSameSources) {
    auto slider = UISlider::create();
    blends->startFilterWithType(101, slider);
    EXPECT_FALSE(slider->isHidden());
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    auto half = firstPixel(view->image());
    // Halfway between 255 and 0 lies 127.5, so either rounding has to pass.
    EXPECT_NEAR(half[0], 128, 1);
    EXPECT_NEAR(half[2], 128, 1);
    auto bg = blends->bg(), fg = blends->fg();
    slider->setValue(0.8f);
    slider->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto mostlyBlue = firstPixel(view->image());
    // At 0.8 the red background keeps 0.2 * 255 = 51 and the blue foreground gives 0.8 * 255 =
    // 204.
    EXPECT_NEAR(mostlyBlue[0], 51, 1);
    EXPECT_NEAR(mostlyBlue[2], 204, 1);
    // The same pointers as before the lift show that the second blend reused its sources instead
    // of making new ones.
    EXPECT_EQ(blends->bg(), bg);
    EXPECT_EQ(blends->fg(), fg);
}

TEST_F(GPUBlendFilterTest, TypesOutsideTheBlendsAreRefused) {
    blends->startFilterWithType(97, nullptr);
    auto shown = view->image();
    auto built = blends->filter();
    // Types 90 and 116 have filters in the catalogue, so having a filter isn't enough to be
    // accepted here.
    for (GPUShowcaseFilterType type : {90, 116, 0, -1, 200}) {
        LogCapture log(true);
        blends->startFilterWithType(type, nullptr);
        EXPECT_TRUE(log.hasMessage("Blend type error: type=" + std::to_string(type), LogFlagError)) << type;
        // Both checks compare pointers with what the valid start left, so a refused type may not
        // even rebuild an equal picture or filter.
        EXPECT_EQ(view->image(), shown);
        EXPECT_EQ(blends->filter(), built);
    }
}

TEST_F(GPUBlendFilterTest, TypesWithoutABlendClearTheView) {
    blends->startFilterWithType(97, nullptr);
    ASSERT_NE(view->image(), nullptr);
    LogCapture log(true);
    // Type 94 is accepted, unlike the refused types above, but has no filter, so the old picture
    // must go rather than stay.
    blends->startFilterWithType(94, nullptr);
    EXPECT_EQ(view->image(), nullptr);
    EXPECT_TRUE(log.hasMessage("Blender name: None", LogFlagInfo));
}

TEST_F(GPUBlendFilterTest, APassReusingSourcesBeforeAnyStartChangesNothing) {
    auto picture = solid(1, 2, 3);
    view->setImage(picture);
    LogCapture log(true);
    blends->processImage(true);
    EXPECT_EQ(view->image(), picture);
    EXPECT_EQ(log.count("", LogFlagError), 1);
}

TEST(GPUBlendFilterSharedTest, HasItsOwnSharedObjectAndIsItsOwnDelegate) {
    auto shared = GPUBlendFilter::sharedInstance();
    EXPECT_EQ(shared, GPUBlendFilter::sharedInstance());
    // The cast to the base class gives both sides the same pointer type. A shared object inherited
    // from the base would make them equal.
    EXPECT_NE(std::static_pointer_cast<GPUShowcaseFilter>(shared), GPUShowcaseFilter::sharedInstance());
    // The static_cast adjusts the address to the delegate base, so two pointers of one type are
    // compared.
    EXPECT_EQ(shared->delegate().get(), static_cast<GPUShowcaseFilterDelegate*>(shared.get()));
}

} // namespace

// Partial redraws: a view asked to draw only a rectangle keeps its last raster and redraws the union of the
// rectangles asked for, clipped to it.

#include <vector>

#include "UITestSupport.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "support/PixelExpectations.h"

namespace {

// Fills whatever it is asked to draw with its current colour and writes down the rectangles.
class FillingView : public UIView {
public:
    UIColor color = UIColor::redColor();
    std::vector<CGRect> drawn;
    void drawRect(CGRect rect) override {
        drawn.push_back(rect);
        CGContextRef c = UIGraphicsGetCurrentContext();
        CGContextSetFillColorWithColor(c, color);
        CGContextFillRect(c, bounds());
    }
};

std::shared_ptr<FillingView> makeFillingView() {
    auto view = std::make_shared<FillingView>();
    view->initWithFrame({{0, 0}, {40, 40}});
    return view;
}

} // namespace

TEST_F(UITest, ADirtyRectangleRedrawsOnlyItsUnionOverTheKeptRaster) {
    auto view = makeFillingView();
    view->renderContent(1);
    view->setNeedsDisplayInRect({{0, 0}, {10, 10}}); // keeps the raster from the next render on
    view->renderContent(1);

    view->color = UIColor::blueColor();
    const auto version = view->contentVersion();
    view->setNeedsDisplayInRect({{0, 0}, {10, 10}});
    view->setNeedsDisplayInRect({{10, 0}, {10, 5}});
    EXPECT_GT(view->contentVersion(), version);
    view->drawn.clear();
    auto image = view->renderContent(1);

    ASSERT_EQ(view->drawn.size(), 1u);
    EXPECT_EQ(view->drawn[0], CGRectMake(0, 0, 20, 10));
    expectPixelNear(pixelAt(image, 5, 5), {0, 0, 255, 255});
    expectPixelNear(pixelAt(image, 15, 2), {0, 0, 255, 255});
    expectPixelNear(pixelAt(image, 25, 5), {255, 0, 0, 255}); // outside the union: the kept red
    expectPixelNear(pixelAt(image, 5, 30), {255, 0, 0, 255});
}

TEST_F(UITest, AWholeRedrawWinsOverDirtyRectanglesAndAnEmptyRectangleAsksNothing) {
    auto view = makeFillingView();
    view->setNeedsDisplayInRect({{0, 0}, {10, 10}});
    view->renderContent(1);

    const auto version = view->contentVersion();
    view->setNeedsDisplayInRect(CGRectZero);
    EXPECT_EQ(view->contentVersion(), version);

    view->color = UIColor::blueColor();
    view->setNeedsDisplayInRect({{0, 0}, {10, 10}});
    view->setNeedsDisplay();
    view->drawn.clear();
    auto image = view->renderContent(1);
    ASSERT_EQ(view->drawn.size(), 1u);
    EXPECT_EQ(view->drawn[0], view->bounds());
    expectPixelNear(pixelAt(image, 30, 30), {0, 0, 255, 255});

    // Another scale cannot reuse the raster either.
    view->setNeedsDisplayInRect({{0, 0}, {10, 10}});
    view->drawn.clear();
    image = view->renderContent(2);
    ASSERT_EQ(view->drawn.size(), 1u);
    EXPECT_EQ(view->drawn[0], view->bounds());
    EXPECT_EQ(image->pixelWidth(), 80);
}

TEST_F(UITest, ADirtyRectangleThroughPixelsLeavesNoSeam) {
    auto view = makeFillingView();
    for (CGFloat scale : {1.25, 3.0}) {
        SCOPED_TRACE(scale);
        view->setNeedsDisplayInRect({{0, 0}, {1, 1}});
        view->setNeedsDisplay();
        view->renderContent(scale);
        // The same red again over edges that cut through pixels: nothing may change.
        view->setNeedsDisplayInRect({{3.3, 5.1}, {17.45, 9.7}});
        auto image = view->renderContent(scale);
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x)
                ASSERT_EQ(pixelAt(image, x, y), (PixelRGBA{255, 0, 0, 255})) << "at " << x << "," << y;
    }
}

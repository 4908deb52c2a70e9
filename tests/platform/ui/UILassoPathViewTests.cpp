// The freehand lasso: one finger's line with its end report, and the cut along it (cropped to its box,
// transparent outside); lines too short or flat to enclose anything cut nothing.

#include "UITestSupport.h"

#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILassoPathView.h"
#include "support/LogCapture.h"

namespace {

class LineListener : public UILassoPathViewDelegate {
public:
    int ends = 0;
    void lassoPathViewDidEndLine(UILassoPathView&) override { ++ends; }
};

class UILassoPathViewTests : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window = makeWindow();
        // A 200 x 200 pixel opaque picture shown in a 100 x 100 point image view at (20, 40).
        imageView = UIImageView::create(CGRectMake(20, 40, 100, 100));
        imageView->setImage(
            UIImage::imageWithPixels(200, 200, std::vector<std::uint8_t>(200 * 200 * 4, 255)));
        window->addSubview(imageView);
        lasso = UILassoPathView::createOverImageView(imageView);
        listener = std::make_shared<LineListener>();
        lasso->setDelegate(listener);
    }
    // The line through the points, given in the lasso's points.
    void drawLine(const std::vector<CGPoint>& points) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto phase = i == 0                   ? UITouchPhase::Began
                               : i + 1 == points.size() ? UITouchPhase::Ended
                                                        : UITouchPhase::Moved;
            touch(*window, 0, phase, CGPointMake(points[i].x + 20, points[i].y + 40));
        }
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIImageView> imageView;
    std::shared_ptr<UILassoPathView> lasso;
    std::shared_ptr<LineListener> listener;
};

} // namespace

TEST_F(UILassoPathViewTests, ATriangleIsCutToItsBoxAndIsClearOutside) {
    EXPECT_EQ(lasso->frame().origin.x, 20);
    EXPECT_EQ(lasso->superview(), window);
    drawLine({{10, 10}, {60, 10}, {10, 60}, {10, 12}});
    EXPECT_EQ(listener->ends, 1);
    ASSERT_TRUE(lasso->hasLine());
    auto cut = lasso->cutImage(*imageView);
    ASSERT_NE(cut, nullptr);
    // The box of the line in the picture's pixels: (20, 20) to (120, 120).
    EXPECT_EQ(cut->pixelWidth(), 100);
    EXPECT_EQ(cut->pixelHeight(), 100);
    const auto alphaAt = [&](int x, int y) { return cut->pixels()[(y * cut->pixelWidth() + x) * 4 + 3]; };
    EXPECT_EQ(alphaAt(10, 10), 255) << "inside the triangle";
    EXPECT_EQ(alphaAt(90, 90), 0) << "past the long side";
}

TEST_F(UILassoPathViewTests, LinesThatEncloseNothingCutNothing) {
    struct Case {
        const char* name;
        std::vector<CGPoint> points;
    };
    const std::vector<Case> cases = {
        {"a tap", {{30, 30}, {30, 30}}},
        {"two points", {{10, 10}, {50, 50}}},
        {"a flat line", {{10, 30}, {40, 30}, {80, 30}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drawLine(c.points);
        EXPECT_FALSE(lasso->hasLine());
        LogCapture capture(true);
        EXPECT_EQ(lasso->cutImage(*imageView), nullptr);
        EXPECT_TRUE(capture.contains("no closed line", LogFlagError));
    }
}

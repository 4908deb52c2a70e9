// Shape layers added to a view's layer are drawn above its content and subviews, by the GL renderer and by
// the Cairo rendering of a view alike, and follow their changes (path, colours, hidden, removal); standalone
// layers inserted below the subviews are drawn between the content and the subviews, and one inserted below a
// subview just under that subview.
#include "HostTestSupport.h"

#include "platform/graphics/CGPath.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/CAStandaloneLayer.h"

namespace {

constexpr std::array<int, 4> kShapeRed{255, 0, 0, 255};
constexpr std::array<int, 4> kShapeGreen{0, 255, 0, 255};
constexpr std::array<int, 4> kShapeBlue{0, 0, 255, 255};
constexpr std::array<int, 4> kShapeWhite{255, 255, 255, 255};

class ShapeLayerRenderTest : public HostTest {
protected:
    // A white view at (20, 20, 160, 160) with a green subview over its left half, and a red disc of radius
    // 30 around (100, 100) of the view, stroked blue 4 points wide.
    void build() {
        auto delegate = std::make_shared<BlockAppDelegate>();
        delegate->build = [this](UIWindow& window) {
            view = UIView::create({{20, 20}, {160, 160}});
            view->setBackgroundColor(UIColor::whiteColor());
            auto half = UIView::create({{0, 0}, {80, 160}});
            half->setBackgroundColor(UIColor(0, 1, 0, 1));
            view->addSubview(half);
            disc = std::make_shared<CAShapeLayer>();
            disc->setPath(CGPathCreateWithEllipseInRect(CGRectMake(70, 70, 60, 60)));
            disc->setFillColor(UIColor(1, 0, 0, 1));
            disc->setStrokeColor(UIColor(0, 0, 1, 1));
            disc->setLineWidth(4);
            view->layer().addSublayer(disc);
            window.addSubview(view);
        };
        launched = launch(delegate);
    }

    std::shared_ptr<UIView> view;
    std::shared_ptr<CAShapeLayer> disc;
    bool launched = false;
};

TEST_F(ShapeLayerRenderTest, DrawnAboveTheContentAndSubviewsAndFollowingChanges) {
    build();
    if (!launched) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto shot = driver->screenshot();
    // Window points: the disc's centre is at (120, 120); its left half lies over the green subview.
    EXPECT_TRUE(colorNear(shot, 120, 120, kShapeRed));
    EXPECT_TRUE(colorNear(shot, 95, 120, kShapeRed));
    EXPECT_TRUE(colorNear(shot, 120, 90, kShapeBlue, 40)); // on the stroke, at the top of the circle
    EXPECT_TRUE(colorNear(shot, 60, 120, kShapeGreen));
    EXPECT_TRUE(colorNear(shot, 160, 120, kShapeWhite));

    disc->setFillColor(UIColor(0, 0, 1, 1));
    EXPECT_TRUE(colorNear(driver->screenshot(), 120, 120, kShapeBlue));
    disc->setHidden(true);
    EXPECT_TRUE(colorNear(driver->screenshot(), 120, 120, kShapeWhite));
    disc->setHidden(false);
    disc->setPath(CGPathCreateWithRect(CGRectMake(120, 120, 30, 30)));
    shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 120, 120, kShapeWhite));
    EXPECT_TRUE(colorNear(shot, 155, 155, kShapeBlue));

    disc->removeFromSuperlayer();
    EXPECT_EQ(disc->superlayer(), nullptr);
    EXPECT_TRUE(view->layer().sublayers().empty());
    EXPECT_TRUE(colorNear(driver->screenshot(), 155, 155, kShapeWhite));
}

TEST_F(ShapeLayerRenderTest, TheCairoRenderingOfAViewShowsThemToo) {
    build();
    if (!launched) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto image = view->renderToImage(1);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(colorNear(image, 100, 100, kShapeRed));
    EXPECT_TRUE(colorNear(image, 75, 100, kShapeRed));
    EXPECT_TRUE(colorNear(image, 40, 100, kShapeGreen));
}

// Fills its bounds blue: a standalone layer that draws its own content.
class BlueFillLayer : public CAStandaloneLayer {
public:
    void drawInContext(const CGContextRef& context) const override {
        CGContextSetFillColorWithColor(context, UIColor(0, 0, 1, 1));
        CGContextFillRect(context, bounds());
    }
};

TEST_F(ShapeLayerRenderTest, ALayerInsertedBelowTheSubviewsIsDrawnBetweenTheContentAndThem) {
    build();
    if (!launched) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto fill = std::make_shared<BlueFillLayer>();
    fill->setFrame(CGRectMake(0, 0, 160, 40));
    view->layer().insertSublayerBelowSubviews(fill);
    auto shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 160, 40, kShapeBlue));  // over the white content
    EXPECT_TRUE(colorNear(shot, 60, 40, kShapeGreen));  // under the green subview
    EXPECT_TRUE(colorNear(shot, 160, 80, kShapeWhite)); // below its frame
}

TEST_F(ShapeLayerRenderTest, ALayerInsertedBelowASubviewIsDrawnJustUnderIt) {
    build();
    if (!launched) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    // A red subview over the right end of the band, added after the green half.
    auto top = UIView::create({{100, 0}, {60, 40}});
    top->setBackgroundColor(UIColor(1, 0, 0, 1));
    view->addSubview(top);
    auto fill = std::make_shared<BlueFillLayer>();
    fill->setFrame(CGRectMake(0, 0, 160, 40));
    view->layer().insertSublayerBelow(fill, *top);
    EXPECT_EQ(fill->belowView(), top);
    EXPECT_FALSE(fill->isBelowSubviews());

    struct Probe {
        const char* where;
        int x, y; // view points
        std::array<int, 4> color;
    };
    const Probe probes[] = {{"over the earlier subview", 40, 20, kShapeBlue},
                            {"over the content", 90, 20, kShapeBlue},
                            {"under its subview", 130, 20, kShapeRed},
                            {"below its frame", 90, 60, kShapeWhite}};
    auto shot = driver->screenshot();
    auto drawn = view->renderToImage(1);
    ASSERT_NE(drawn, nullptr);
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.where);
        EXPECT_TRUE(colorNear(shot, probe.x + 20, probe.y + 20, probe.color));
        EXPECT_TRUE(colorNear(drawn, probe.x, probe.y, probe.color));
    }

    // Once its subview has gone it is drawn above the others.
    top->removeFromSuperview();
    EXPECT_TRUE(colorNear(driver->screenshot(), 150, 40, kShapeBlue));
    EXPECT_TRUE(colorNear(view->renderToImage(1), 130, 20, kShapeBlue));
}

TEST(ShapeLayer, AddingToAnotherLayerMovesIt) {
    auto first = UIView::create({{0, 0}, {10, 10}});
    auto second = UIView::create({{0, 0}, {10, 10}});
    auto shape = std::make_shared<CAShapeLayer>();
    first->layer().addSublayer(shape);
    second->layer().addSublayer(shape);
    EXPECT_TRUE(first->layer().sublayers().empty());
    ASSERT_EQ(second->layer().sublayers().size(), 1u);
    EXPECT_EQ(shape->superlayer(), &second->layer());
    second.reset(); // the layer goes with its view; the shape is in none
    EXPECT_EQ(shape->superlayer(), nullptr);
}

} // namespace

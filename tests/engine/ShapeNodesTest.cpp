// The shape and decoration nodes: the sector, gap and chord paths, the four-colour ring, the endless tile
// row on the manual clock and the outlined label's font fitting, alignment and texture; and a golden
// picture of all five drawn by the host.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/TavikAttributedLabelNode.h"
#include "engine/TavikAutoScrolledBGNode.h"
#include "engine/TavikChordNode.h"
#include "engine/TavikLoadingNode.h"
#include "engine/TavikSectorNode.h"
#include "foundation/UIColor+Tavik.h"
#include "foundation/UIInfo.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HostTestSupport.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/RectExpectations.h"

namespace shapenodestest {

namespace {

constexpr double kPi = std::numbers::pi;
// For values that differ from the expected ones only by floating-point rounding.
constexpr double kNear = 1e-9;

// Leaving the colour out gives a record without one, which the label test needs for its refusal
// case.
std::shared_ptr<UIInfo> record(CGRect rect, std::optional<UIColor> color = std::nullopt) {
    auto info = std::make_shared<UIInfo>();
    info->setImageRect(rect);
    info->setColor(color);
    return info;
}

// The end point of each element, in order (none for a close).
std::vector<CGPoint> endPoints(const CGPath& path) {
    // While no subpath is closed early, point i belongs to element i, so an index found by
    // lineIndex can be used on this list as well. A closing element adds nothing, leaving the list
    // one shorter than the elements.
    std::vector<CGPoint> points;
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case CGPathElementType::MoveToPoint:
        case CGPathElementType::AddLineToPoint:
            points.push_back(e.points[0]);
            break;
        // Curves list their control points first and the end point last: index 1 for a quadratic
        // curve, 2 for a cubic one.
        case CGPathElementType::AddQuadCurveToPoint:
            points.push_back(e.points[1]);
            break;
        case CGPathElementType::AddCurveToPoint:
            points.push_back(e.points[2]);
            break;
        case CGPathElementType::CloseSubpath:
            break;
        }
    }
    return points;
}

// The straight edges of a closed sector path: the line element and the closing edge.
std::size_t lineIndex(const CGPath& path) {
    // An arc may consist of several curve elements, so the edge between the two arcs has to be
    // searched for. With no line in the path the answer is the element count, which callers must
    // rule out before using it as an index.
    const auto& elements = path.elements();
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].type == CGPathElementType::AddLineToPoint) return i;
    return elements.size();
}

} // namespace

TEST(TavikSectorNodeTest, PlainSectorRunsOutOverInAndBack) {
    const CGPath path = TavikSectorNode::pathWithInnerRadius(50, 100, kPi / 2);
    const auto points = endPoints(path);
    // Start, outer arc end, inner arc start and inner arc end are the least a sector can have;
    // fewer would make the indexing below invalid.
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(path.elements().front().type, CGPathElementType::MoveToPoint);
    EXPECT_EQ(path.elements().back().type, CGPathElementType::CloseSubpath);
    expectPoint(points.front(), {100, 0}, "start on the outer radius at 0", kNear);
    const std::size_t line = lineIndex(path);
    ASSERT_LT(line, path.elements().size());
    // The element just before the line is the last piece of the outer arc, however many pieces
    // that arc has.
    expectPoint(points[line - 1], {0, 100}, "outer arc ends at θ", kNear);
    expectPoint(points[line], {0, 50}, "line in to the inner radius", kNear);
    expectPoint(points.back(), {50, 0}, "inner arc back to 0", kNear);

    // Inside the ring between the angles, and nothing else.
    struct Probe {
        CGPoint point;
        bool inside;
    };
    // The distances from the origin are 75 for (53, 53), 42 for (30, 30) and 100.4 for (71, 71),
    // against radii of 50 and 100. The other two have a suitable distance but lie just outside the
    // angles 0 and π/2.
    const Probe probes[] = {
        {{53, 53}, true}, {{30, 30}, false}, {{80, -5}, false}, {{-5, 80}, false}, {{71, 71}, false}};
    for (const auto& probe : probes) {
        SCOPED_TRACE(testing::Message() << probe.point.x << ", " << probe.point.y);
        EXPECT_EQ(CGPathContainsPoint(path, nullptr, probe.point, false), probe.inside);
    }

    auto node = std::make_shared<TavikSectorNode>();
    ASSERT_TRUE(node->initWithInnerRadius(50, 100, kPi / 2));
    // The paths are compared exactly, so the node has to build its path with the same arguments
    // and the same function.
    EXPECT_EQ(node->path(), path);
}

TEST(TavikSectorNodeTest, GapFormKeepsEachEdgeAtTheExtendFromItsRadius) {
    // With a gap the sector lies evenly about angle 0, from -π/4 to π/4, whereas the plain form
    // runs from 0 to π/2.
    const double e = 5, half = kPi / 4;
    const CGPath path = TavikSectorNode::pathWithInnerRadius(50, 100, kPi / 2, e);
    const auto points = endPoints(path);
    // A corner at radius r that is e from the edge's radius is turned back by asin(e / r): 2.87°
    // at 100 and 5.74° at 50. The inner arc loses the larger angle, so the straight edge runs
    // parallel to the radius and the gap is equally wide all along.
    const double outer = half - std::asin(e / 100), inner = half - std::asin(e / 50);
    expectPoint(points.front(), {100 * std::cos(-outer), 100 * std::sin(-outer)}, "outer arc start", kNear);
    const std::size_t line = lineIndex(path);
    ASSERT_LT(line, path.elements().size());
    expectPoint(points[line - 1], {100 * std::cos(outer), 100 * std::sin(outer)}, "outer arc end", kNear);
    expectPoint(points[line], {50 * std::cos(inner), 50 * std::sin(inner)}, "inner arc start", kNear);
    expectPoint(points.back(), {50 * std::cos(-inner), 50 * std::sin(-inner)}, "inner arc end", kNear);

    // Every corner lies e from the radius at ±h, so neighbours rotated by π/2 leave a gap of 2e.
    for (const CGPoint p : {points.front(), points[line - 1], points[line], points.back()}) {
        // The sign of y tells which edge a corner belongs to: above the axis it is measured from
        // the radius at 45°, below it from the one at -45°.
        const double side = p.y >= 0 ? half : -half;
        // This is the perpendicular distance from a point to a line through the origin. For the
        // outer corner it is 100 × sin 2.87° = 5.
        EXPECT_NEAR(std::fabs(p.x * std::sin(side) - p.y * std::cos(side)), e, 1e-9);
    }
    const CGAffineTransform turn = CGAffineTransformMakeRotation(kPi / 2);
    // The neighbour's first outer corner and this sector's last one lie on either side of the
    // shared radius at 45°, each 5 away, so they are 10 apart.
    const CGPoint next = CGPointApplyAffineTransform(points.front(), turn);
    const CGPoint mine = points[line - 1];
    EXPECT_NEAR(std::hypot(next.x - mine.x, next.y - mine.y), 2 * e, 1e-9);
}

TEST(TavikChordNodeTest, SixPiecesTenThickAtRightAnglesIsARectangle) {
    const CGPath path = TavikChordNode::pathWithRadius(100, 6, 10, kPi / 2);
    const auto points = endPoints(path);
    ASSERT_EQ(points.size(), 4u);
    // One of six pieces spans 60°, so its half width is 100 × sin 30° = 50 and it lies 100 × cos
    // 30° = 86.6025 below the origin. The thickness of 10 goes towards the origin, to -76.6025.
    // The constants have four decimals, hence the looser tolerance.
    const CGPoint expected[] = {{-50, -86.6025}, {50, -86.6025}, {50, -76.6025}, {-50, -76.6025}};
    for (std::size_t i = 0; i < 4; ++i)
        expectPoint(points[i], expected[i], "corner " + std::to_string(i), 1e-3);
    EXPECT_EQ(path.elements().back().type, CGPathElementType::CloseSubpath);

    // At 45° the top edge is shorter by the thickness on each side.
    const auto slanted = endPoints(TavikChordNode::pathWithRadius(100, 6, 10, kPi / 4));
    // The side moves in by thickness / tan(angle): 10 / tan 45° = 10, so the corner goes from 50
    // to 40. At a right angle it doesn't move in at all.
    expectPoint(slanted[2], {40, -76.6025}, "slanted top right", 1e-3);

    auto node = std::make_shared<TavikChordNode>();
    ASSERT_TRUE(node->initWithRadius(100, 6, 10, kPi / 2));
    EXPECT_EQ(node->path(), path);

    LogCapture log(true);
    // A full turn can't be divided into 0 pieces, so the result is an empty path and a logged
    // error.
    EXPECT_TRUE(TavikChordNode::pathWithRadius(100, 0, 10, kPi / 2).isEmpty());
    EXPECT_TRUE(log.contains("split must be at least 1", LogFlagError));
}

TEST(TavikLoadingNodeTest, FourColouredQuartersFromTheRadius) {
    auto ring = std::make_shared<TavikLoadingNode>();
    ASSERT_TRUE(ring->initWithRadius(100));
    EXPECT_NEAR(ring->innerRadius(), 61.8, kNear);
    EXPECT_DOUBLE_EQ(ring->outerRadius(), 100);
    EXPECT_NEAR(ring->extend(), 11.80, 0.005);

    const auto colors = TavikLoadingNode::defaultColors();
    // The gap is read back from the ring, because 11.80 is only a rounded value and the paths
    // below are compared exactly.
    const CGPath quarter = TavikSectorNode::pathWithInnerRadius(61.8, 100, kPi / 2, ring->extend());
    // All four sectors share one path and differ only in rotation and colour, turned by 0, 90, 180
    // and 270 degrees.
    ASSERT_EQ(ring->children().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto sector = std::dynamic_pointer_cast<SKShapeNode>(ring->children()[i]);
        ASSERT_TRUE(sector);
        EXPECT_EQ(sector->path(), quarter);
        EXPECT_EQ(sector->fillColor(), colors[i]);
        // The outline has the same colour as the filling, so its width of 1 makes each quarter
        // look slightly larger without a visible border.
        EXPECT_EQ(sector->strokeColor(), colors[i]);
        EXPECT_DOUBLE_EQ(sector->lineWidth(), 1);
        EXPECT_NEAR(sector->zRotation(), double(i) * kPi / 2, kNear);
    }
    EXPECT_EQ(colors[0], UIColorTavik::colorWithIntegerRed(242, 53, 84));
    EXPECT_EQ(colors[3], UIColorTavik::colorWithIntegerRed(63, 255, 48));
}

TEST(TavikLoadingNodeTest, FewerThanFourColoursAreRefused) {
    LogCapture log(true);
    auto ring = std::make_shared<TavikLoadingNode>();
    EXPECT_FALSE(
        ring->initWithRadius(100, {UIColor::redColor(), UIColor::blueColor(), UIColor::greenColor()}));
    // The refusal must come before any sector is added, so a ring that failed to initialise isn't
    // left half built.
    EXPECT_TRUE(ring->children().empty());
    EXPECT_TRUE(log.contains("Needs 4 colours, got 3", LogFlagError));
}

namespace {

class TavikAutoScrolledBGNodeTest : public ::testing::Test {
protected:
    // The scene and the record are kept in the fixture, which keeps the scene alive while the test
    // uses the row and lets tests look at what became of the record. A second call replaces both.
    // The result is null when initialisation is refused.
    std::shared_ptr<TavikAutoScrolledBGNode> make(CGFloat containerWidth, CGFloat tileWidth = 100) {
        parent = SKScene::sceneWithSize(CGSizeMake(400, 300));
        tile = record(CGRectMake(10, 40, tileWidth, 50), UIColor::blueColor());
        auto bg = std::make_shared<TavikAutoScrolledBGNode>();
        if (!bg->initWithInfo(tile, containerWidth, parent)) return nullptr;
        return bg;
    }
    // The positions come in child order, which stops being left to right once a tile has jumped to
    // the end.
    static std::vector<CGFloat> xs(const SKNode& node) {
        std::vector<CGFloat> result;
        for (const auto& child : node.children())
            result.push_back(child->position().x);
        return result;
    }

    std::shared_ptr<SKScene> parent;
    std::shared_ptr<UIInfo> tile;
};

} // namespace

TEST_F(TavikAutoScrolledBGNodeTest, TilesCoverTheContainerPlusOne) {
    struct Row {
        CGFloat container;
        std::size_t tiles;
    };
    // The count is the container width divided by the tile width of 100, rounded up, plus one: 250
    // gives 3 + 1 and 50 gives 1 + 1. The extra tile fills the space that opens on the right as
    // the row moves left.
    for (const Row row : {Row{250, 4}, Row{200, 3}, Row{100, 2}, Row{50, 2}}) {
        SCOPED_TRACE(row.container);
        auto bg = make(row.container);
        ASSERT_TRUE(bg);
        EXPECT_EQ(bg->children().size(), row.tiles);
        EXPECT_EQ(bg->size(), CGSizeMake(row.container, 50));
        // Records measure y downwards from the top and scenes upwards from the bottom, so the
        // middle is at 300 - 40 - 25 = 235.
        EXPECT_EQ(bg->position(), CGPointMake(10 + row.container / 2, 300 - 40 - 25));
        // Side by side from the container's left edge, relative to its centre.
        const auto positions = xs(*bg);
        // For a container of 250 this gives -75, 25, 125 and 225.
        for (std::size_t i = 0; i < positions.size(); ++i)
            EXPECT_DOUBLE_EQ(positions[i], 100 * double(i) + 50 - row.container / 2);
        // The record passed in was made relative to the container and moved along.
        EXPECT_EQ(tile->imageRect(), CGRectMake(100 * double(row.tiles), 0, 100, 50));
        EXPECT_FALSE(bg->stopped());
        EXPECT_EQ(bg->scrollingSpeed(), 0);
    }
    LogCapture log(true);
    // A tile of width 0 could not cover anything and has no usable tile count, so initialisation
    // must fail.
    EXPECT_FALSE(make(250, 0));
    EXPECT_TRUE(log.contains("Tile width must be positive", LogFlagError));
}

TEST_F(TavikAutoScrolledBGNodeTest, UpdatesMoveBySpeedTimesElapsedAndResumeWithoutAJump) {
    auto bg = make(250);
    ASSERT_TRUE(bg);
    bg->setScrollingSpeed(60);
    const auto start = xs(*bg);
    // The first update has no earlier time to measure from, so it only records the clock and moves
    // nothing.
    bg->update(10.0);
    EXPECT_EQ(xs(*bg), start);
    // Half a second at 60 points/s moves the row by 30. The first tile comes to -105 and is
    // carried forward by the row's length of 400, to 295, keeping its place in the child list.
    bg->update(10.5);
    // The first tile passed −100 on the way and went to the end of the row.
    EXPECT_EQ(xs(*bg), (std::vector<CGFloat>{295, -5, 95, 195}));

    bg->setStopped(true);
    // While stopped, the row still takes note of the time. Otherwise the next update would count
    // from 10.5 and move the row by 9.75 × 60 = 585 points.
    bg->update(20.0);
    EXPECT_NEAR(xs(*bg)[1], start[1] - 30, kNear);
    bg->setStopped(false);
    bg->update(20.25);
    // The total is 30 + 0.25 × 60 = 45. The second tile is followed because the first has already
    // jumped.
    EXPECT_NEAR(xs(*bg)[1], start[1] - 45, kNear);
}

TEST_F(TavikAutoScrolledBGNodeTest, ATileReachingMinusItsWidthJumpsToTheEnd) {
    auto bg = make(250);
    ASSERT_TRUE(bg);
    EXPECT_EQ(xs(*bg), (std::vector<CGFloat>{-75, 25, 125, 225}));
    bg->moveByX(24);
    EXPECT_EQ(xs(*bg), (std::vector<CGFloat>{-99, 1, 101, 201}));
    // A positive distance moves the row left. The jump happens on reaching -100 exactly, not only
    // beyond it: -100 + 400 = 300.
    bg->moveByX(1);
    EXPECT_EQ(xs(*bg), (std::vector<CGFloat>{300, 0, 100, 200}));
}

TEST_F(TavikAutoScrolledBGNodeTest, UpdateByXSpreadsTheMoveOverFramesAtTheSpeed) {
    auto bg = make(250);
    ASSERT_TRUE(bg);
    // The speed is negative, yet the row still moves left by 30. Only its size matters here,
    // giving the time 30 / 60 = 0.5 s; the direction comes from the distance.
    bg->setScrollingSpeed(-60);
    const auto start = xs(*bg);
    bg->updateByX(30); // half a second: 30 frames of one point
    // Three frames may move the row by two or three points, depending on whether the first one
    // only starts the action.
    for (int frame = 0; frame < 3; ++frame)
        bg->evaluateActions(1.0 / 60);
    EXPECT_LE(start[1] - xs(*bg)[1], 3 + 1e-6);
    EXPECT_GE(start[1] - xs(*bg)[1], 2 - 1e-6);
    // With the three before, these 40 frames exceed the 30 needed, so the row must stop exactly at
    // 30 and the action must be gone.
    for (int frame = 0; frame < 40; ++frame)
        bg->evaluateActions(1.0 / 60);
    EXPECT_NEAR(xs(*bg)[1], start[1] - 30, 1e-6);
    EXPECT_FALSE(bg->hasActions());

    LogCapture log(true);
    // The duration is the distance divided by the speed, so a speed of 0 has to be refused before
    // an action is created.
    bg->setScrollingSpeed(0);
    bg->updateByX(30);
    EXPECT_FALSE(bg->hasActions());
    EXPECT_TRUE(log.contains("updateByX needs a scrolling speed", LogFlagError));
}

namespace {

constexpr const char* kFont = "DejaVu Sans";

// The font lookup is dereferenced directly, so kFont has to be available wherever these tests run.
UIFont font(CGFloat size) {
    return *UIFont::fontWithName(kFont, size);
}

// A font size at which the text is exactly `width` points wide, found by halving.
std::optional<CGFloat> sizeForWidth(const std::string& text, CGFloat width) {
    CGFloat low = 1, high = 200;
    for (int i = 0; i < 60; ++i) {
        const CGFloat mid = (low + high) / 2;
        const CGFloat w = TavikAttributedLabelNode::sizeOfString(text, font(mid)).width;
        if (w == width) return mid;
        (w < width ? low : high) = mid;
    }
    return std::nullopt;
}

} // namespace

TEST(TavikAttributedLabelNodeTest, FontShrinksInHundredthsUntilTheTextFits) {
    auto parent = SKScene::sceneWithSize(CGSizeMake(400, 300));
    // A text about 300 points wide at size 40.
    const std::string text = "Outlined text";
    const CGFloat measured = TavikAttributedLabelNode::sizeOfString(text, font(40)).width;
    // This secures the premise of the test: at size 40 the text is too wide for the record's 200
    // points, so the font really has to shrink.
    EXPECT_GT(measured, 250);

    auto info = record(CGRectMake(20, 30, 200, 40), UIColor::yellowColor());
    auto label = TavikAttributedLabelNode::strokeRomanNodeWithInfo(info, text, kFont, parent);
    ASSERT_TRUE(label);
    ASSERT_TRUE(label->attributedString());
    const NSTextAttributes& a = label->attributedString()->attributes;
    ASSERT_TRUE(a.font);
    const CGFloat size = a.font->pointSize();
    // The chosen size is the largest that fits: its text stays within 200, while one hundredth
    // more goes over.
    EXPECT_LE(TavikAttributedLabelNode::sizeOfString(text, font(size)).width, 200);
    EXPECT_GT(TavikAttributedLabelNode::sizeOfString(text, font(size + 0.01)).width, 200);
    // The difference from 40 must be a whole number of hundredths, which shows that the search
    // starts at 40 and goes down in steps of 0.01.
    EXPECT_NEAR(std::round((40 - size) / 0.01) * 0.01, 40 - size, 1e-9);
    EXPECT_EQ(label->attributedString()->string, text);
    EXPECT_EQ(a.foregroundColor, UIColor::yellowColor());
    EXPECT_EQ(a.strokeColor, UIColor::blackColor());
    // In attributed strings a negative stroke width means fill and outline together; a positive
    // one would draw only the outline.
    EXPECT_DOUBLE_EQ(a.strokeWidth, -5);
    EXPECT_DOUBLE_EQ(a.obliqueness, 0);
    EXPECT_EQ(label->uiInfo(), info);
    // Placed by the record's middle; its size is the record's.
    EXPECT_EQ(label->position(), CGPointMake(120, 300 - 50));
    // The size stays that of the record although the drawn text is usually narrower. The unused
    // width is what alignment works with.
    EXPECT_EQ(label->size(), CGSizeMake(200, 40));
    ASSERT_TRUE(label->texture());
    ASSERT_TRUE(label->texture()->image());
    EXPECT_EQ(label->texture()->image()->size(), CGSizeMake(200, 40));

    auto slanted = TavikAttributedLabelNode::strokeObliquenessNodeWithInfo(info, text, kFont, parent);
    ASSERT_TRUE(slanted);
    EXPECT_DOUBLE_EQ(slanted->attributedString()->attributes.obliqueness, 0.25);

    // A record without a colour gives no label.
    LogCapture log(true);
    // The record has a rectangle but no colour, so there is nothing to fill the text with and the
    // factory returns null.
    EXPECT_FALSE(TavikAttributedLabelNode::strokeRomanNodeWithInfo(record(CGRectMake(0, 0, 200, 40)), text,
                                                                   kFont, parent));
    EXPECT_TRUE(log.contains("needs a colour", LogFlagError));
}

TEST(TavikAttributedLabelNodeTest, AlignmentMovesByTheDrawnWidthInsideTheRecord) {
    auto parent = SKScene::sceneWithSize(CGSizeMake(400, 300));
    const std::string text = "Align";
    const auto size = sizeForWidth(text, 120);
    ASSERT_TRUE(size) << "no size draws the text 120 points wide";
    NSTextAttributes attributes;
    attributes.font = font(*size);
    attributes.foregroundColor = UIColor::whiteColor();
    auto label = TavikAttributedLabelNode::strokeNodeWithInfo(record(CGRectMake(20, 100, 200, 80)), text,
                                                              kFont, parent, attributes);
    ASSERT_TRUE(label);
    // The expected positions below are exact only if the text is drawn exactly 120 wide, so the
    // test stops here if it isn't.
    ASSERT_DOUBLE_EQ(label->strSize().width, 120);
    // Saved so that each mode can be shown to move the label sideways only.
    const CGFloat y = label->position().y;

    struct Row {
        std::int64_t mode;
        CGFloat x;
    };
    // The record spans 20 to 220 and the text is 120 wide, leaving 40 on each side of the middle
    // at 120. Mode 1 puts the text's left edge at 80 - 60 = 20, and mode 2 its right edge at 160 +
    // 60 = 220. Going straight from 1 to 2 shows that each mode is placed from the middle and not
    // from the last position.
    for (const Row row : {Row{1, 80}, Row{2, 160}, Row{0, 120}}) {
        SCOPED_TRACE(row.mode);
        label->setHorizontalAlignmentMode(row.mode);
        EXPECT_DOUBLE_EQ(label->position().x, row.x);
        EXPECT_DOUBLE_EQ(label->position().y, y);
    }
    LogCapture log(true);
    label->setHorizontalAlignmentMode(1);
    // An unknown mode is logged and leaves the label where mode 1 had put it.
    label->setHorizontalAlignmentMode(3);
    EXPECT_DOUBLE_EQ(label->position().x, 80);
    EXPECT_TRUE(log.contains("Unknown alignment mode: 3", LogFlagError));

    // Without a string the old texture and the measured size must both go, or the label would go
    // on showing the previous text.
    label->setAttributedString(std::nullopt);
    EXPECT_FALSE(label->texture());
    EXPECT_EQ(label->strSize(), CGSizeZero);
}

namespace {

// One scene of every node, as the host draws it at scale 1.
std::shared_ptr<SKScene> nodesScene(CGSize size) {
    auto scene = SKScene::sceneWithSize(size);
    scene->setBackgroundColor(UIColorTavik::colorWithIntegerRed(30, 34, 52));

    auto sector = std::make_shared<TavikSectorNode>();
    sector->initWithInnerRadius(30, 60, 2 * kPi / 3);
    sector->setFillColor(UIColorTavik::colorWithIntegerRed(46, 123, 199));
    sector->setStrokeColor(UIColor::whiteColor());
    sector->setLineWidth(2);
    sector->setPosition(CGPointMake(60, 170));
    scene->addChild(sector);

    auto ring = std::make_shared<TavikLoadingNode>();
    // A ring that fails to initialise is left out of the scene, and the comparison with the golden
    // picture then shows the gap.
    if (ring->initWithRadius(50)) {
        ring->setPosition(CGPointMake(180, 180));
        scene->addChild(ring);
    }

    // Six chords turned by 60° each close into a hexagon. With ends slanted at 60° the sides run
    // along the radii, so neighbouring pieces meet edge to edge.
    for (int i = 0; i < 6; ++i) {
        auto chord = std::make_shared<TavikChordNode>();
        chord->initWithRadius(45, 6, 12, kPi / 3);
        chord->setFillColor(UIColor::colorWithHue(i / 6.0, 0.6, 0.95, 1));
        chord->setStrokeColor(UIColor::clearColor());
        chord->setZRotation(i * kPi / 3);
        chord->setPosition(CGPointMake(60, 60));
        scene->addChild(chord);
    }

    auto tile = record(CGRectMake(120, 170, 30, 20), UIColorTavik::colorWithIntegerRed(249, 220, 81));
    auto strip = std::make_shared<TavikAutoScrolledBGNode>();
    // A container of 110 and tiles of 30 give 4 + 1 = 5 tiles. Shifting them by 10 draws the row
    // in the middle of a scroll and not at its starting position.
    if (strip->initWithInfo(tile, 110, scene)) strip->moveByX(10);
    // Every second tile is recoloured so that the joins can be seen. The cast is unchecked and
    // relies on the row's children being sprites.
    for (std::size_t i = 0; i < strip->children().size(); i += 2)
        std::static_pointer_cast<SKSpriteNode>(strip->children()[i])->setColor(UIColor::orangeColor());

    // The returned labels aren't kept here, so they last only because the scene passed in holds
    // them.
    TavikAttributedLabelNode::strokeRomanNodeWithInfo(
        record(CGRectMake(120, 196, 110, 20), UIColor::whiteColor()), "Tavik", kFont, scene);
    TavikAttributedLabelNode::strokeObliquenessNodeWithInfo(
        record(CGRectMake(120, 216, 110, 20), UIColorTavik::colorWithIntegerRed(240, 47, 61)), "Slanted",
        kFont, scene);
    return scene;
}

} // namespace

class ShapeNodesPictureTest : public HostTest {};

TEST_F(ShapeNodesPictureTest, TheFiveNodesAsTheHostDrawsThem) {
    auto delegate = std::make_shared<BlockAppDelegate>();
    const CGSize size = CGSizeMake(240, 240);
    delegate->frame = CGRectMake(0, 0, size.width, size.height);
    // The scene is built when the host calls this with its window. The size is captured by value,
    // so the function doesn't depend on this test's local variable.
    delegate->build = [size](UIWindow& window) {
        auto view = SKView::viewWithFrame(CGRectMake(0, 0, size.width, size.height));
        view->presentScene(nodesScene(size));
        window.addSubview(view);
    };
    LAUNCH_OR_SKIP(delegate, size);
    // One step lets the host draw before the picture is taken. The row's scrolling speed is still
    // 0 and nothing else in the scene is set moving, so the exact time doesn't affect the result.
    driver->step(0.1);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "engine_shape_nodes"));
}

} // namespace shapenodestest

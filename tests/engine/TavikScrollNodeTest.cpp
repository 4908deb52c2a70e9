// The scroll node: grid placement and the scroll range, the damped drag past either end, the glide after
// a release, taps on items, the selection marker, scroll-to-item and the hint.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/TavikScrollNode.h"
#include "engine/TavikScrollNodeDelegate.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIInfo.h"
#include "platform/core/DeviceProfile.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKView.h"
#include "support/LogCapture.h"
#include "support/PhoneScreen.h"

namespace tavikscrollnodetest {

namespace {

using Node = std::shared_ptr<SKNode>;

std::shared_ptr<UIInfo> record(CGRect rect, double gapX = 0, double gapY = 0) {
    auto info = std::make_shared<UIInfo>();
    info->setImageRect(rect);
    info->setImageAdditionalInfo(gapX);
    info->setImageAdditionalInfo1(gapY);
    info->setColor(UIColor::redColor());
    return info;
}

struct Tap {
    Node child;
    std::int64_t index;
    std::optional<CGPoint> position;
};

// Answers only the form without the point unless told to take the point form too.
class Recorder : public TavikScrollNodeDelegate {
public:
    explicit Recorder(bool withPosition = false) : withPosition_(withPosition) {}
    void scrollNode(const Node&, const Node& child, std::int64_t index) override {
        taps.push_back({child, index, std::nullopt});
    }
    bool scrollNode(const Node&, const Node& child, std::int64_t index, CGPoint position) override {
        if (!withPosition_) return false;
        taps.push_back({child, index, position});
        return true;
    }
    std::vector<Tap> taps;

private:
    bool withPosition_;
};

// A 667-point phone; a 375 x 667 scene in a view, stepped at exact 1/60 s frames. The background fills
// the scene at (0, 100) and the 300 x 400 scroll area sits 20 points inside it.
class TavikScrollNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        usePhoneScreen(375, 667);
        TavikSpriteNode::resetForTesting();
        view->presentScene(scene);
    }
    void TearDown() override {
        TavikSpriteNode::resetForTesting();
        DeviceProfile::resetForTesting();
    }

    std::shared_ptr<TavikScrollNode> makeNode(bool horizontal = false,
                                              std::shared_ptr<Recorder> owner = nullptr) {
        auto node = TavikScrollNode::createWithDirection(horizontal, record(CGRectMake(0, 100, 375, 500)),
                                                         record(CGRectMake(20, 20, 300, 400)), scene, owner);
        EXPECT_TRUE(node);
        return node;
    }
    // The 300 x 400 grid of the menu's numbers: 90 x 90 items at (15, 15), spacing 15, 3 a line.
    std::shared_ptr<TavikScrollNode> makeGrid(int items, std::shared_ptr<Recorder> owner = nullptr) {
        auto node = makeNode(false, std::move(owner));
        node->setItemPerLine(3);
        for (int i = 0; i < items; ++i)
            node->addItemWithInfo(record(CGRectMake(15, 15, 90, 90), 15, 15), false);
        return node;
    }
    void step() { view->stepFrame(frame++ / 60.0); }
    void runFrames(int count) {
        for (int i = 0; i < count; ++i)
            step();
    }
    // A point of the scroll area (origin top left, y down) in the node's own coordinates.
    CGPoint inWindow(const TavikScrollNode& node, CGPoint areaPoint) {
        const CGPoint inCrop = {areaPoint.x, 400 - areaPoint.y};
        return node.convertPointFromNode(inCrop, *node.visualNode());
    }

    // Coloured items have no texture; their warnings are expected.
    LogCapture quiet{true};
    std::shared_ptr<SKScene> scene = SKScene::sceneWithSize(CGSizeMake(375, 667));
    std::shared_ptr<SKView> view = SKView::viewWithFrame(CGRectMake(0, 0, 375, 667));
    int frame = 0;
};

} // namespace

TEST_F(TavikScrollNodeTest, BuildsTheCroppedWindowInsideTheBackground) {
    auto node = makeNode();
    EXPECT_EQ(node->parent(), scene);
    EXPECT_EQ(node->size(), CGSizeMake(375, 500));
    // The crop node at the scroll area's bottom-left corner: (20, 500 - 20 - 400) from the background's
    // bottom-left, less half the background for its centre anchor.
    EXPECT_EQ(node->visualNode()->position(), CGPointMake(20 - 187.5, 80 - 250));
    EXPECT_EQ(node->visualNode()->maskNode(), node->maskNode());
    EXPECT_EQ(node->maskNode()->position(), CGPointMake(150, 200));
    EXPECT_EQ(node->maskNode()->size(), CGSizeMake(300, 400));
    EXPECT_EQ(node->scrollLayer()->parent(), node->visualNode());
    EXPECT_EQ(node->scrollLayer()->position(), CGPointZero);
    EXPECT_EQ(node->scrollSideB(), CGPointZero);
    EXPECT_EQ(node->direction(), CGPointMake(0, 1));
    EXPECT_EQ(node->itemPerLine(), 1);
    EXPECT_EQ(node->selectedItemIndex(), TavikSKTapDelegate::kNotFound);
    EXPECT_EQ(TavikScrollNode::createWithDirection(false, record(CGRectMake(0, 0, 10, 10)), nullptr, scene,
                                                   nullptr),
              nullptr);
}

TEST_F(TavikScrollNodeTest, ItemsFillTheGridAndPushSideBOut) {
    auto node = makeGrid(9);
    // Three full lines end at 15 + 2 x 105 + 90 + 15 = 330: still inside the 400-point window.
    EXPECT_EQ(node->scrollSideB(), CGPointZero);
    node->addItemWithInfo(record(CGRectMake(15, 15, 90, 90), 15, 15), false);
    // The tenth item opens line 3: 15 + 3 x 105 + 90 + 15 = 435.
    EXPECT_EQ(node->scrollSideB(), CGPointMake(0, 35));
    ASSERT_EQ(node->itemNodes().size(), 10u);

    // Centres in the layer (y up from the window's bottom): column x 105 + 60, 400 - (line x 105 + 60).
    const struct {
        std::size_t index;
        CGPoint centre;
    } rows[] = {{0, {60, 340}}, {2, {270, 340}}, {4, {165, 235}}, {9, {60, 25}}};
    for (const auto& row : rows) {
        const auto& item = node->itemNodes()[row.index];
        EXPECT_EQ(item->parent(), node->scrollLayer()) << row.index;
        EXPECT_EQ(item->position(), row.centre) << row.index;
    }

    // A horizontal node: the first line sets the range to the left; later lines go above the first.
    auto across = makeNode(true);
    across->setItemPerLine(4);
    for (int i = 0; i < 5; ++i)
        across->addItemWithInfo(record(CGRectMake(15, 15, 90, 90), 15, 15), false);
    // Right edge of the fourth item: 15 + 3 x 105 + 90 + 15 = 435 → 135 past the 300-point window.
    EXPECT_EQ(across->scrollSideB(), CGPointMake(-135, 0));
    EXPECT_EQ(across->direction(), CGPointMake(1, 0));
    EXPECT_EQ(across->itemNodes()[4]->position(), CGPointMake(60, 340 + 105));
}

TEST_F(TavikScrollNodeTest, DraggingPastAnEndIsDampedAndLimited) {
    auto node = makeGrid(10);
    ASSERT_EQ(node->scrollSideB(), CGPointMake(0, 35));
    const double limit = node->maxDistanceToExceedInPoint();
    EXPECT_NEAR(limit, 80.0 / 2208 * 667, 1e-4);
    EXPECT_NEAR(limit, 24.17, 0.005);
    const double k = limit / 667;
    EXPECT_NEAR(k, 0.0362, 0.0001);

    const auto drag = [&](std::initializer_list<double> steps) {
        node->setScrollLayerPosition(CGPointZero);
        double y = 300;
        node->onScrollStart({100, y});
        for (double dy : steps) {
            y += dy;
            node->onScrolling({100, y});
        }
        return node->scrollLayerPosition();
    };
    const struct {
        const char* name;
        std::initializer_list<double> steps;
        double expected;
    } rows[] = {
        {"inside the range the layer follows", {20}, 20},
        {"5 past side B moves by 20 x k", {20, 20}, 20 + 20 * k},
        {"35 past side B stops at the limit", {70}, 35 + limit},
        {"past side A the other way", {-10}, -10 * k},
        {"far past side A", {-70}, -limit},
    };
    for (const auto& row : rows) {
        const CGPoint at = drag(row.steps);
        EXPECT_NEAR(at.y, row.expected, 1e-4) << row.name;
        EXPECT_EQ(at.x, 0) << row.name;
    }
    EXPECT_NEAR(drag({20, 20}).y, 20.72, 0.005);
    EXPECT_NEAR(drag({70}).y, 59.17, 0.005);
    // Sideways finger movement does not move a vertical layer.
    node->setScrollLayerPosition(CGPointZero);
    node->onScrollStart({100, 300});
    node->onScrolling({160, 300});
    EXPECT_EQ(node->scrollLayerPosition(), CGPointZero);

    EXPECT_EQ(node->exceedPositionFrom(CGPointZero, {0, 35}).y, -float(limit));

    // A grid that fits its window ignores pans altogether.
    auto small = makeGrid(3);
    small->onScrollStart({100, 300});
    small->onScrolling({100, 350});
    small->onScrollEnd({100, 360}, {0, 2000});
    EXPECT_EQ(small->scrollLayerPosition(), CGPointZero);
    EXPECT_FALSE(small->scrollLayer()->hasActions());
}

TEST_F(TavikScrollNodeTest, AFlickGlidesAndSettlesExactlyOnASide) {
    auto node = makeGrid(30); // 10 lines: side B at 15 + 9 x 105 + 90 + 15 - 400 = 665
    ASSERT_EQ(node->scrollSideB(), CGPointMake(0, 665));
    struct Row {
        const char* name;
        CGPoint start;
        double velocity;
        double expected;
    };
    const Row rows[] = {
        {"fast upwards past side B", {0, 300}, 3000, 665},
        {"fast downwards past side A", {0, 300}, -3000, 0},
        {"released beyond side B", {0, 680}, 0, 665},
    };
    for (const auto& row : rows) {
        node->setScrollLayerPosition(row.start);
        node->onScrollStart({100, 300});
        node->onScrollEnd({100, 300}, {0, row.velocity});
        ASSERT_TRUE(node->scrollLayer()->actionForKey(TavikScrollNode::kScrollActionKey)) << row.name;
        double farthest = 0;
        for (int i = 0; i < 90; ++i) {
            step();
            farthest = std::max(farthest, std::fabs(node->scrollLayerPosition().y - row.expected));
        }
        EXPECT_EQ(node->scrollLayerPosition(), CGPointMake(0, row.expected)) << row.name;
        EXPECT_FALSE(node->scrollLayer()->actionForKey(TavikScrollNode::kScrollActionKey)) << row.name;
        EXPECT_LE(farthest,
                  std::max(node->maxDistanceToExceedInPoint(), std::fabs(row.start.y - row.expected)) + 1e-3)
            << row.name;
    }

    // A slow flick stops inside the range, where its velocity would have reversed.
    node->setScrollLayerPosition({0, 300});
    node->onScrollStart({100, 300});
    node->onScrollEnd({100, 300}, {0, 200});
    runFrames(90);
    const double y = node->scrollLayerPosition().y;
    EXPECT_GT(y, 300 + 20);
    EXPECT_LT(y, 300 + 30); // v^2 / 2a = 25 at 800 points/s^2
    EXPECT_FALSE(node->scrollLayer()->hasActions());
}

TEST_F(TavikScrollNodeTest, ATouchStopsTheGlideAndAnEndDuringItIsIgnored) {
    auto node = makeGrid(30);
    node->setScrollLayerPosition({0, 100});
    node->onScrollStart({100, 300});
    node->onScrollEnd({100, 300}, {0, 1500});
    auto glide = node->scrollLayer()->actionForKey(TavikScrollNode::kScrollActionKey);
    ASSERT_TRUE(glide);
    runFrames(5);
    const CGPoint during = node->scrollLayerPosition();
    EXPECT_GT(during.y, 100);

    // An end (and its drag step) while the glide runs changes nothing.
    node->onScrollEnd({100, 500}, {0, -3000});
    EXPECT_EQ(node->scrollLayer()->actionForKey(TavikScrollNode::kScrollActionKey), glide);
    EXPECT_EQ(node->scrollLayerPosition(), during);
    node->onScrolling({100, 700});
    EXPECT_EQ(node->scrollLayerPosition(), during);

    // A new touch ends it; the layer then follows the finger again.
    node->onScrollStart({100, 300});
    EXPECT_FALSE(node->scrollLayer()->actionForKey(TavikScrollNode::kScrollActionKey));
    runFrames(5);
    EXPECT_EQ(node->scrollLayerPosition(), during);
    node->onScrolling({100, 310});
    EXPECT_NEAR(node->scrollLayerPosition().y, during.y + 10, 1e-4);
}

TEST_F(TavikScrollNodeTest, TheWheelMovesWithinTheRangeAndStopsAGlide) {
    // 30 items in 10 lines. The wheel's step (parent points, y up) moves the layer along the axis, never
    // past an end, whatever is left to it there.
    auto node = makeGrid(30);
    const CGPoint b = node->scrollSideB();
    ASSERT_GT(b.y, 100);
    const struct {
        CGFloat from, step, to;
    } steps[] = {{0, 40, 40}, {40, -40, 0}, {30, -40, 0}, {0, -40, 0}, {b.y - 10, 40, b.y}, {b.y, 40, b.y}};
    for (const auto& row : steps) {
        SCOPED_TRACE(testing::Message() << row.from << " by " << row.step);
        node->setScrollLayerPosition({0, row.from});
        node->scrollWheel({100, 300}, {100, 300 + row.step});
        EXPECT_EQ(node->scrollLayerPosition(), CGPointMake(0, row.to));
    }
    // Across the axis it does nothing.
    node->setScrollLayerPosition({0, 50});
    node->scrollWheel({100, 300}, {160, 300});
    EXPECT_EQ(node->scrollLayerPosition(), CGPointMake(0, 50));

    // A glide stops where the wheel moves the layer, and does not come back.
    node->onScrollStart({100, 300});
    node->onScrollEnd({100, 300}, {0, 1500});
    ASSERT_TRUE(node->scrollLayer()->actionForKey(TavikScrollNode::kScrollActionKey));
    runFrames(3);
    node->scrollWheel({100, 300}, {100, 260});
    EXPECT_FALSE(node->scrollLayer()->actionForKey(TavikScrollNode::kScrollActionKey));
    const CGPoint wheeled = node->scrollLayerPosition();
    runFrames(30);
    EXPECT_EQ(node->scrollLayerPosition(), wheeled);

    // A horizontal node's range runs to the left: the wheel stops at both of its ends too.
    auto across = makeNode(true);
    across->setItemPerLine(4);
    for (int i = 0; i < 4; ++i)
        across->addItemWithInfo(record(CGRectMake(15, 15, 90, 90), 15, 15), false);
    across->scrollWheel({100, 300}, {-100, 300});
    EXPECT_EQ(across->scrollLayerPosition(), across->scrollSideB());
    across->scrollWheel({100, 300}, {400, 300});
    EXPECT_EQ(across->scrollLayerPosition(), across->scrollSideA());

    // With nothing to scroll it stays.
    auto shortList = makeGrid(3);
    shortList->scrollWheel({100, 300}, {100, 340});
    EXPECT_EQ(shortList->scrollLayerPosition(), CGPointZero);
}

TEST_F(TavikScrollNodeTest, TapsReportTheItemUnderTheFingerInsideTheWindow) {
    auto owner = std::make_shared<Recorder>();
    auto node = makeGrid(12, owner);
    const struct {
        const char* name;
        CGPoint areaPoint; // y down from the window's top
        CGPoint layer;
        std::int64_t expected;
    } rows[] = {
        {"first item", {60, 60}, {0, 0}, 0},
        {"second line, middle", {165, 165}, {0, 0}, 4},
        {"gap between items", {107, 60}, {0, 0}, TavikSKTapDelegate::kNotFound},
        {"after scrolling by a line", {60, 60}, {0, 105}, 3},
        {"item scrolled above the window", {60, -40}, {0, 105}, TavikSKTapDelegate::kNotFound},
        {"item below the window", {60, 430}, {0, 0}, TavikSKTapDelegate::kNotFound},
    };
    for (const auto& row : rows) {
        owner->taps.clear();
        node->setScrollLayerPosition(row.layer);
        EXPECT_EQ(node->clickAt(inWindow(*node, row.areaPoint)), row.expected) << row.name;
        if (row.expected == TavikSKTapDelegate::kNotFound) {
            EXPECT_TRUE(owner->taps.empty()) << row.name;
        } else {
            ASSERT_EQ(owner->taps.size(), 1u) << row.name;
            EXPECT_EQ(owner->taps[0].child, node->itemNodes()[std::size_t(row.expected)]) << row.name;
            EXPECT_EQ(owner->taps[0].index, row.expected) << row.name;
            EXPECT_FALSE(owner->taps[0].position) << row.name;
        }
    }

    // A sub-item reports the item below it.
    node->setScrollLayerPosition(CGPointZero);
    auto badge = node->addSubItemAt(1, record(CGRectMake(0, 0, 30, 30)), false);
    ASSERT_TRUE(badge);
    EXPECT_FALSE(node->addSubItemAt(12, record(CGRectMake(0, 0, 30, 30)), false));
    owner->taps.clear();
    EXPECT_EQ(node->clickAt(inWindow(*node, {120 + 10, 15 + 10})), 1);
    ASSERT_EQ(owner->taps.size(), 1u);
    EXPECT_EQ(owner->taps[0].child, node->itemNodes()[1]);

    // The node takes points only on its background, and none while hidden.
    const CGPoint onBackground = {100, 300};
    EXPECT_TRUE(node->containsPoint(onBackground));
    EXPECT_FALSE(node->containsPoint({100, 50}));
    node->setHidden(true);
    EXPECT_FALSE(node->containsPoint(onBackground));
}

TEST_F(TavikScrollNodeTest, AnOwnerWithBothCallbacksGetsOnlyThePointForm) {
    auto owner = std::make_shared<Recorder>(true);
    auto node = makeGrid(3, owner);
    EXPECT_EQ(node->clickAt(inWindow(*node, {120 + 5, 15 + 80})), 1);
    ASSERT_EQ(owner->taps.size(), 1u);
    ASSERT_TRUE(owner->taps[0].position);
    // 5 right of the item's left edge and 10 above its bottom edge, from its centre.
    EXPECT_NEAR(owner->taps[0].position->x, -40, 1e-9);
    EXPECT_NEAR(owner->taps[0].position->y, -35, 1e-9);

    // An owner that went away: the tap still answers the index.
    owner.reset();
    EXPECT_EQ(node->clickAt(inWindow(*node, {60, 60})), 0);
}

TEST_F(TavikScrollNodeTest, TheSelectionMarkerFollowsTheChosenItem) {
    auto node = makeGrid(12);
    // Without a marker only the index changes.
    node->effectOnItemClicked(2);
    EXPECT_EQ(node->selectedItemIndex(), 2);
    node->onItemSelected(5);
    EXPECT_EQ(node->selectedItemIndex(), 2);

    node->setItemSelectedInfo(record(CGRectMake(15, 15, 90, 90)));
    auto marker = node->selectedMaskNode();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->parent(), node->scrollLayer());
    EXPECT_TRUE(marker->isHidden());
    EXPECT_EQ(marker->zPosition(), 100);

    node->onItemSelected(4);
    EXPECT_FALSE(marker->isHidden());
    EXPECT_EQ(marker->position(), node->itemNodes()[4]->position());
    EXPECT_EQ(node->selectedItemIndex(), 4);
    node->onItemSelected(TavikSKTapDelegate::kNotFound);
    EXPECT_EQ(node->selectedItemIndex(), 4);

    // Slides at 600 points a second, at most 0.6 s.
    const struct {
        std::int64_t from, to;
        double seconds;
    } rows[] = {{0, 1, 105.0 / 600}, {4, 10, 0.35}, {0, 9, 0.525}, {0, 11, 0.6}};
    for (const auto& row : rows) {
        marker->setPosition(node->itemNodes()[std::size_t(row.from)]->position());
        marker->removeAllActions();
        node->effectOnItemClicked(row.to);
        ASSERT_TRUE(marker->hasActions());
        EXPECT_EQ(node->selectedItemIndex(), row.to);
        const int frames = int(std::lround(row.seconds * 60));
        runFrames(frames + 1);
        EXPECT_EQ(marker->position(), node->itemNodes()[std::size_t(row.to)]->position()) << row.to;
        EXPECT_FALSE(marker->hasActions());
    }
}

TEST_F(TavikScrollNodeTest, ScrollToItemBringsTheLineBeforeItToTheTop) {
    auto node = makeGrid(30); // side B at 665
    const struct {
        std::int64_t index;
        double expected;
    } rows[] = {{0, 0}, {4, 0}, {7, 105}, {20, 5 * 105}, {27, 665}, {29, 665}};
    for (const auto& row : rows) {
        node->setScrollLayerPosition({0, 200});
        node->scrollToItem(row.index, {90, 90}, {15, 15}, false);
        EXPECT_EQ(node->scrollLayerPosition(), CGPointMake(0, row.expected)) << row.index;
    }
    // Animated: 600 points a second, at most 0.6 s.
    node->setScrollLayerPosition({0, 0});
    node->scrollToItem(7, {90, 90}, {15, 15});
    runFrames(int(std::lround(105.0 / 600 * 60)) + 1);
    EXPECT_EQ(node->scrollLayerPosition(), CGPointMake(0, 105));
    EXPECT_FALSE(node->scrollLayer()->actionForKey(TavikScrollNode::kScrollActionKey));
}

TEST_F(TavikScrollNodeTest, TheHintScrollsToTheEndAndBack) {
    auto node = makeGrid(30);
    node->scrollBackAndForth(0.4, 0.6);
    EXPECT_FALSE(node->scrollLayer()->actionForKey(TavikScrollNode::kScrollActionKey));
    runFrames(1 + 24);
    EXPECT_EQ(node->scrollLayerPosition(), CGPointZero);
    runFrames(36);
    EXPECT_EQ(node->scrollLayerPosition(), CGPointMake(0, 665));
    runFrames(36);
    EXPECT_EQ(node->scrollLayerPosition(), CGPointZero);
    EXPECT_FALSE(node->scrollLayer()->hasActions());
}

TEST_F(TavikScrollNodeTest, ReplacingAnItemKeepsItsPlaceAndTheRange) {
    auto node = makeGrid(10);
    auto old = node->itemNodes()[4];
    auto info = record(CGRectMake(15, 15, 90, 90), 15, 15);
    info->setImageName("game7.png");
    auto fresh = node->replaceItemAt(4, info, false);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(node->itemNodes()[4], fresh);
    EXPECT_EQ(fresh->name(), "game7.png");
    EXPECT_EQ(fresh->position(), old->position());
    EXPECT_EQ(old->parent(), nullptr);
    EXPECT_EQ(node->scrollSideB(), CGPointMake(0, 35));
    EXPECT_FALSE(node->replaceItemAt(10, info, false));
    EXPECT_EQ(node->itemNodes().size(), 10u);

    // Decorations scroll with the layer but are not items.
    auto decoration = node->addNodeWithInfo(record(CGRectMake(0, 0, 300, 20)), false);
    ASSERT_TRUE(decoration);
    EXPECT_EQ(decoration->parent(), node->scrollLayer());
    EXPECT_EQ(node->clickAt(inWindow(*node, {110, 5})), TavikSKTapDelegate::kNotFound);
}

} // namespace tavikscrollnodetest

// The switch node: its derived sizes, the pan and the snap driven by a real TavikScene and its recognisers
// on the manual clock, taps, scales, slots outside the row, and the picture in mid-snap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/BaseSharedObject.h"
#include "engine/TavikSKView.h"
#include "engine/TavikScene.h"
#include "engine/TavikSpriteNode.h"
#include "engine/TavikSwitchNode.h"
#include "engine/TavikSwitchNodeDelegate.h"
#include "foundation/UIColor+Tavik.h"
#include "foundation/UIInfo.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/host/HostTestSupport.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/PhoneScreen.h"

namespace {

using Lines = std::vector<std::string>;

constexpr CGFloat kScreenWidth = 375;
constexpr CGFloat kScreenHeight = 667;

std::shared_ptr<UIInfo> switchRecord(CGRect rect, UIColor color = UIColor::redColor()) {
    auto info = std::make_shared<UIInfo>();
    info->setImageRect(rect);
    info->setColor(color);
    return info;
}

// Writes every call, the tap with its point.
class Recorder : public TavikSwitchNodeDelegate {
public:
    void switchNodePannedFrom(const std::shared_ptr<TavikSwitchNode>&, std::int64_t index) override {
        calls.push_back(fmt::format("from {}", index));
    }
    void switchNodePannedTo(const std::shared_ptr<TavikSwitchNode>&, std::int64_t index) override {
        calls.push_back(fmt::format("to {}", index));
    }
    void switchNodeTappedChild(const std::shared_ptr<TavikSwitchNode>&,
                               const std::shared_ptr<TavikSpriteNode>& child, std::int64_t index,
                               CGPoint position) override {
        calls.push_back(fmt::format("tap {} {} ({}, {})", child ? child->name() : "(null)", index,
                                    std::lround(position.x), std::lround(position.y)));
    }
    Lines calls;
};

// A 375 x 667 phone showing a TavikScene in a window, on the manual clock. The switch node's window is
// the background record (0, 217, 375, 250): x 0...375 and y 200...450 of the scene; its row is 1000
// points wide with 5 slots of 200-point items, each placed by its record in the middle of the window.
class TavikSwitchNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        usePhoneScreen(kScreenWidth, kScreenHeight);
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        UIApplication::sharedApplication().resetForTesting();
        TavikScene::resetForTesting();
        TavikSpriteNode::resetForTesting();
        window = UIWindow::create({{0, 0}, {kScreenWidth, kScreenHeight}});
        window->makeKeyAndVisible();
        view = TavikSKView::viewWithFrame({{0, 0}, {kScreenWidth, kScreenHeight}});
        window->addSubview(view);
        scene = std::make_shared<TavikScene>();
        EXPECT_TRUE(scene->initWithSize({kScreenWidth, kScreenHeight}));
        view->presentScene(scene);
    }
    void TearDown() override {
        TavikScene::resetForTesting();
        TavikSpriteNode::resetForTesting();
        BaseSharedObject::resetForTesting();
        view.reset();
        window.reset();
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        DeviceProfile::resetForTesting();
    }

    // The node with an item named "item<i>" in each listed slot, laid out on `current` and registered.
    std::shared_ptr<TavikSwitchNode> makeNode(std::vector<std::int64_t> slots = {0, 1, 2, 3, 4},
                                              std::int64_t current = 2) {
        auto node =
            TavikSwitchNode::createWithInfo(switchRecord(CGRectMake(0, 217, 375, 250)), scene, 1000, 200, 5);
        EXPECT_TRUE(node);
        node->setDelegate(owner);
        for (const auto slot : slots) {
            auto item = node->addItemWithInfo(switchRecord(CGRectMake(87.5, 25, 200, 200)), slot);
            EXPECT_TRUE(item);
            item->setName(fmt::format("item{}", slot));
        }
        node->moveToIndex(current);
        scene->addTarget(node);
        return node;
    }
    static CGFloat rowX(const TavikSwitchNode& node) { return node.contentLayer()->position().x; }

    // Scene points to window points: the scene fills the view at scale 1, y up.
    static CGPoint toWindow(CGPoint p) { return CGPointMake(p.x, kScreenHeight - p.y); }
    // A finger that comes down 10 points before x (the recogniser's slop) and moves onto x, where the pan
    // begins. `direction` is the side the finger then goes on to.
    void startPan(CGFloat x, CGFloat direction, CGFloat y = 325) {
        window->sendTouches({{0, UITouchPhase::Began, toWindow({x - 10 * direction, y})}});
        moveTo(x, y);
    }
    void moveTo(CGFloat x, CGFloat y = 325) {
        RunLoop::main().runFor(1.0 / 30);
        window->sendTouches({{0, UITouchPhase::Moved, toWindow({x, y})}});
    }
    // On to x in steps of at most 20 points.
    void dragTo(CGFloat from, CGFloat x, CGFloat y = 325) {
        const int steps = int(std::ceil(std::fabs(x - from) / 20));
        for (int i = 1; i <= steps; ++i)
            moveTo(from + (x - from) * i / steps, y);
    }
    void release(CGFloat x, CGFloat y = 325) {
        RunLoop::main().runFor(1.0 / 60);
        window->sendTouches({{0, UITouchPhase::Ended, toWindow({x, y})}});
    }
    void tap(CGPoint scenePoint) {
        window->tapAt(toWindow(scenePoint));
        RunLoop::main().runFor(0.05);
    }

    LogCapture log{true}; // coloured items have no texture; the scene has no host
    std::shared_ptr<Recorder> owner = std::make_shared<Recorder>();
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<TavikSKView> view;
    std::shared_ptr<TavikScene> scene;
};

} // namespace

TEST_F(TavikSwitchNodeTest, SizesAndOffsetsFollowTheRowAndTheScreen) {
    auto node =
        TavikSwitchNode::createWithInfo(switchRecord(CGRectMake(0, 217, 375, 250)), scene, 1000, 200, 5);
    ASSERT_TRUE(node);
    EXPECT_NEAR(node->itemInterval(), 182.57, 0.005);
    EXPECT_NEAR(node->padding(), 34.87, 0.005);
    EXPECT_NEAR(node->contentWidth(), 2 * node->padding() + 4 * node->itemInterval() + 200, 1e-9);
    EXPECT_NEAR(node->moveRate(), 0.487, 0.0005);
    EXPECT_NEAR(node->switchThresholdInPoint(), 12.75, 0.005);
    EXPECT_EQ(node->switchSpeedInPoint(), 750);
    EXPECT_NEAR(node->offsetAtIndex(2), 100, 1e-9);
    EXPECT_NEAR(node->offsetOfItem(1), node->padding() + node->itemInterval(), 1e-9);

    // The window is the background: the crop node at its bottom-left corner, the row centred in it at x 0.
    EXPECT_EQ(node->parent(), scene);
    EXPECT_EQ(node->visualNode()->position(), CGPointMake(-187.5, -125));
    EXPECT_EQ(node->contentLayer()->position(), CGPointMake(0, 125));
    EXPECT_EQ(node->contentLayer()->size(), CGSizeMake(1000, 250));
    EXPECT_EQ(node->nodes().size(), 5u);
    EXPECT_EQ(node->currIndex(), 0);
    EXPECT_EQ(node->scaleAtCenter(), 1);
    EXPECT_EQ(node->scaleAtSide(), 1);
    const struct {
        CGPoint point;
        bool inside;
    } points[] = {{{187.5, 325}, true},
                  {{5, 205}, true},
                  {{370, 445}, true},
                  {{187.5, 190}, false},
                  {{187.5, 460}, false}};
    for (const auto& row : points)
        EXPECT_EQ(node->containsPoint(row.point), row.inside) << row.point.x << ", " << row.point.y;

    // Without a slot there is no row to page through.
    EXPECT_FALSE(TavikSwitchNode::createWithInfo(switchRecord(CGRectMake(0, 0, 10, 10)), scene, 100, 50, 0));
    EXPECT_FALSE(TavikSwitchNode::createWithInfo(nullptr, scene, 100, 50, 3));
}

TEST_F(TavikSwitchNodeTest, ItemsStandWhereTheirRecordsPutThemWhenTheirSlotIsShown) {
    log.clear();
    auto node = makeNode({0, 1, 2, 3, 4}, 0);
    // Placed by the record in the 1000 x 250 row (centre anchor): x 87.5 + 100 - 500, then shifted.
    Lines console;
    for (const auto& entry : log.entries()) {
        if (entry.flag == 0) console.push_back(entry.message);
    }
    ASSERT_GE(console.size(), 2u);
    EXPECT_EQ(console[0], "1. node position = {-312.5, 0}");
    EXPECT_EQ(console[1].rfind("2. node position = {-277.63", 0), 0u) << console[1];
    EXPECT_EQ(log.count("node position = "), 10);
    for (const auto& entry : log.entries()) {
        if (entry.message.find("node position") != std::string::npos) {
            EXPECT_EQ(entry.flag, 0) << entry.message;
        }
    }

    for (std::int64_t slot = 0; slot < 5; ++slot) {
        node->moveToIndex(slot);
        EXPECT_NEAR(rowX(*node), node->offsetAtIndex(slot), 1e-9);
        const auto item = node->nodeAt(slot);
        ASSERT_TRUE(item);
        // Its centre in the window: 87.5 + 100 across, 250 - 25 - 100 up.
        const CGPoint inWindow =
            node->visualNode()->convertPointFromNode(item->position(), *node->contentLayer());
        EXPECT_NEAR(inWindow.x, 187.5, 1e-9) << slot;
        EXPECT_NEAR(inWindow.y, 125, 1e-9) << slot;
        if (slot > 0) {
            const CGPoint left = node->visualNode()->convertPointFromNode(node->nodeAt(slot - 1)->position(),
                                                                          *node->contentLayer());
            EXPECT_NEAR(inWindow.x - left.x, node->itemInterval(), 1e-9);
        }
    }

    // Labels go with their slot but are neither entries nor scaled.
    auto label =
        node->addLabelWithInfo(switchRecord(CGRectMake(87.5, 200, 200, 30)), "Three", "Helvetica", 3);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->parent(), node->contentLayer());
    EXPECT_EQ(label->fontName(), "Helvetica");
    EXPECT_NEAR(label->position().x, node->nodeAt(3)->position().x, 1e-9);
    node->setScaleAtSide(0.8);
    node->moveToIndex(0);
    EXPECT_EQ(label->xScale(), 1);
}

TEST_F(TavikSwitchNodeTest, APanToTheNextItemDragsScalesAndSnaps) {
    auto node = makeNode();
    node->setScaleAtCenter(1.2);
    node->setScaleAtSide(0.8);
    node->moveToIndex(2);
    ASSERT_NEAR(rowX(*node), 100, 1e-9);

    startPan(300, -1);
    EXPECT_TRUE(node->inSwitch());
    EXPECT_EQ(node->lastTouchPosition().x, 300);
    dragTo(300, 200);
    // 100 points to the left: the row follows at moveRate, slot 2 shrinks towards the side and slot 3 grows.
    EXPECT_NEAR(rowX(*node), 100 - 100 * node->moveRate(), 1e-6);
    EXPECT_NEAR(rowX(*node), 51.3, 0.05);
    const double r = 100.0 / kScreenWidth;
    EXPECT_NEAR(node->nodeAt(2)->xScale(), r * 0.8 + (1 - r) * 1.2, 1e-9);
    EXPECT_NEAR(node->nodeAt(3)->xScale(), (1 - r) * 0.8 + r * 1.2, 1e-9);
    EXPECT_NEAR(node->nodeAt(3)->yScale(), node->nodeAt(3)->xScale(), 1e-12);
    EXPECT_EQ(node->nodeAt(1)->xScale(), 0.8);

    // Released there: the row snaps from about 51.3 to slot 3's offset at 750 points a second, eased out.
    release(200);
    EXPECT_FALSE(node->inSwitch());
    EXPECT_EQ(node->currIndex(), 3);
    auto snap = node->contentLayer()->actionForKey(TavikSwitchNode::kSwitchActionKey);
    ASSERT_TRUE(snap);
    const double target = node->offsetAtIndex(3);
    EXPECT_NEAR(target, -82.57, 0.01);
    EXPECT_NEAR(snap->duration(), (51.3 - target) / 750, 0.001);
    EXPECT_NEAR(snap->duration(), 0.179, 0.001);
    RunLoop::main().runFor(0.09);
    EXPECT_LT(rowX(*node), 51.3 - (51.3 - target) / 2); // eased out: past half way at half time
    EXPECT_GT(rowX(*node), target);
    RunLoop::main().runFor(0.15);
    EXPECT_NEAR(rowX(*node), target, 1e-6);
    EXPECT_FALSE(node->contentLayer()->actionForKey(TavikSwitchNode::kSwitchActionKey));
    // The new current item grew to the centre's scale, both of its neighbours shrank to the side's.
    EXPECT_NEAR(node->nodeAt(3)->xScale(), 1.2, 1e-9);
    EXPECT_NEAR(node->nodeAt(2)->xScale(), 0.8, 1e-9);
    EXPECT_NEAR(node->nodeAt(4)->xScale(), 0.8, 1e-9);
    EXPECT_EQ(owner->calls, (Lines{"from 2", "to 3"}));

    // A tap now reports the new current item with the point in the node's own coordinates.
    tap({200, 330});
    EXPECT_EQ(owner->calls, (Lines{"from 2", "to 3", "tap item3 3 (13, 5)"}));
}

TEST_F(TavikSwitchNodeTest, PansThatDoNotChangeTheItem) {
    struct Row {
        const char* name;
        std::int64_t slot;
        CGFloat dx;
        double rowMoves; // while the finger is down
        std::int64_t endsOn;
    };
    const double rate = 182.565 / kScreenWidth;
    const Row rows[] = {
        {"slot 0 dragged right gives 0.191 of the travel", 0, 100, 100 * 0.191 * rate, 0},
        {"the last slot dragged left likewise", 4, -100, -100 * 0.191 * rate, 4},
        {"10 points to the left stay below the threshold", 2, -10, -10 * rate, 2},
        {"10 points to the right likewise", 2, 10, 10 * rate, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        owner->calls.clear();
        auto node = makeNode({0, 1, 2, 3, 4}, row.slot);
        const double start = node->offsetAtIndex(row.slot);
        const CGFloat x = 187.5;
        startPan(x, row.dx > 0 ? 1 : -1);
        moveTo(x + row.dx);
        EXPECT_NEAR(rowX(*node) - start, row.rowMoves, 0.01);
        release(x + row.dx);
        EXPECT_EQ(node->currIndex(), row.endsOn);
        RunLoop::main().runFor(0.2);
        EXPECT_NEAR(rowX(*node), start, 1e-6);
        // The snap back is still reported, with the same item.
        EXPECT_EQ(owner->calls, (Lines{fmt::format("from {}", row.slot), fmt::format("to {}", row.slot)}));
        scene->removeTarget(node);
        node->removeFromParent();
    }
    EXPECT_NEAR(100 * 0.191 * rate, 9.3, 0.01);
}

TEST_F(TavikSwitchNodeTest, NoIndexDuringAPanOrOnAnEmptySlotAndPansFromOutsideAreIgnored) {
    auto node = makeNode({0, 1, 3, 4}, 1);
    startPan(200, -1);
    moveTo(150);
    ASSERT_TRUE(node->inSwitch());
    EXPECT_EQ(node->clickAt(CGPointZero), TavikSKTapDelegate::kNotFound);
    release(150);
    RunLoop::main().runFor(0.3);
    // The pan went on to slot 2, which is empty: taps there answer nothing and reach no one.
    ASSERT_EQ(node->currIndex(), 2);
    owner->calls.clear();
    EXPECT_EQ(node->clickAt(CGPointZero), TavikSKTapDelegate::kNotFound);
    tap({187.5, 325});
    EXPECT_TRUE(owner->calls.empty());

    // A pan that begins below the window never enters the pan state.
    node->setCurrIndex(1);
    node->onScrollStart({187.5, 150});
    EXPECT_FALSE(node->inSwitch());
    const CGFloat before = rowX(*node);
    node->onScrolling({100, 150});
    node->onScrollEnd({50, 150}, CGPointZero);
    EXPECT_EQ(rowX(*node), before);
    EXPECT_EQ(node->currIndex(), 1);
    EXPECT_TRUE(owner->calls.empty());
}

TEST_F(TavikSwitchNodeTest, MoveToIndexScalesEveryEntry) {
    auto node = makeNode({0, 1, 2, 3, 4}, 0);
    node->setScaleAtCenter(1.2);
    node->setScaleAtSide(0.8);
    node->moveToIndex(1);
    EXPECT_EQ(node->currIndex(), 1);
    for (std::int64_t slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(node->nodeAt(slot)->xScale(), slot == 1 ? 1.2 : 0.8) << slot;
        EXPECT_EQ(node->nodeAt(slot)->yScale(), slot == 1 ? 1.2 : 0.8) << slot;
    }
    node->setScaleRate(0.25, 4);
    EXPECT_NEAR(node->nodeAt(4)->xScale(), 0.75 * 0.8 + 0.25 * 1.2, 1e-12);

    // An item added later takes the scale of its place; an empty slot is not moved to.
    node->removeNodeAt(3);
    EXPECT_EQ(node->nodes()[3], nullptr);
    node->moveToIndex(3);
    EXPECT_EQ(node->currIndex(), 1);
    auto again = node->addItemWithInfo(switchRecord(CGRectMake(87.5, 25, 200, 200)), 1);
    EXPECT_EQ(again->xScale(), 1.2);
    EXPECT_EQ(node->nodes()[1], again);

    // A plain node registered by hand is an entry but not an item.
    auto plain = SKSpriteNode::spriteNodeWithColor(UIColor::blueColor(), CGSizeMake(10, 10));
    node->contentLayer()->addChild(plain);
    EXPECT_EQ(node->addNode(plain, 3), plain);
    EXPECT_EQ(node->nodes()[3], plain);
    EXPECT_EQ(node->nodeAt(3), nullptr);
}

TEST_F(TavikSwitchNodeTest, SlotsOutsideTheRowAreRefused) {
    auto node = makeNode({0, 1, 2, 3, 4}, 2);
    const auto before = node->nodes();
    const auto rowBefore = node->contentLayer()->children().size();
    for (const std::int64_t slot :
         {std::int64_t(-1), std::int64_t(5), std::numeric_limits<std::int64_t>::min()}) {
        SCOPED_TRACE(slot);
        log.clear();
        EXPECT_EQ(node->nodeAt(slot), nullptr);
        EXPECT_TRUE(log.hasMessage(fmt::format("invalid move for index[{}]", slot), LogFlagError));
        EXPECT_EQ(node->addItemWithInfo(switchRecord(CGRectMake(0, 0, 20, 20)), slot), nullptr);
        node->setItemWithInfos({switchRecord(CGRectMake(0, 0, 20, 20))}, slot);
        EXPECT_EQ(node->addLabelWithInfo(switchRecord(CGRectMake(0, 0, 20, 20)), "x", "Helvetica", slot),
                  nullptr);
        node->moveToIndex(slot);
        node->removeNodeAt(slot);
        node->setScaleRate(0.5, slot);
        EXPECT_EQ(node->nodes(), before);
        EXPECT_EQ(node->currIndex(), 2);
        EXPECT_EQ(node->contentLayer()->children().size(), rowBefore);
    }

    // Several records at one slot all stay in the row; the last is the entry.
    node->setItemWithInfos({switchRecord(CGRectMake(0, 0, 20, 20)), switchRecord(CGRectMake(40, 0, 20, 20))},
                           0);
    EXPECT_EQ(node->contentLayer()->children().size(), rowBefore + 2);
    EXPECT_EQ(node->nodes()[0], node->contentLayer()->children().back());
}

// ---- The picture in mid-snap

namespace {

// A 240 x 160 screen: a 240 x 120 window of five 100-point cards, the middle one shown, on a dark ground.
std::shared_ptr<TavikSwitchNode> pagerScene(const std::shared_ptr<TavikScene>& scene) {
    scene->setBackgroundColor(UIColorTavik::colorWithIntegerRed(24, 28, 44));
    auto background =
        switchRecord(CGRectMake(0, 20, 240, 120), UIColorTavik::colorWithIntegerRed(52, 58, 84));
    const CGFloat interval = 110;
    auto node = TavikSwitchNode::createWithInfo(background, scene, 100 + interval * (4 + 0.382), 100, 5);
    if (!node) return nullptr;
    const UIColor colours[] = {
        UIColorTavik::colorWithIntegerRed(240, 47, 61), UIColorTavik::colorWithIntegerRed(249, 160, 40),
        UIColorTavik::colorWithIntegerRed(249, 220, 81), UIColorTavik::colorWithIntegerRed(80, 200, 120),
        UIColorTavik::colorWithIntegerRed(46, 123, 199)};
    for (int i = 0; i < 5; ++i)
        node->addItemWithInfo(switchRecord(CGRectMake(70, 10, 100, 100), colours[i]), i);
    node->setScaleAtCenter(1);
    node->setScaleAtSide(0.7);
    node->moveToIndex(2);
    scene->addTarget(node);
    return node;
}

} // namespace

class TavikSwitchNodePictureTest : public HostTest {};

TEST_F(TavikSwitchNodePictureTest, MidSnapTowardsTheNextCard) {
    auto delegate = std::make_shared<BlockAppDelegate>();
    const CGSize size = CGSizeMake(240, 160);
    delegate->frame = CGRectMake(0, 0, size.width, size.height);
    std::shared_ptr<TavikSwitchNode> node;
    delegate->build = [&](UIWindow& window) {
        auto view = TavikSKView::viewWithFrame(CGRectMake(0, 0, size.width, size.height));
        auto scene = std::make_shared<TavikScene>();
        if (!scene->initWithSize(size)) return;
        node = pagerScene(scene);
        view->presentScene(scene);
        window.addSubview(view);
    };
    LogCapture quiet(true);
    LAUNCH_OR_SKIP(delegate, size);
    ASSERT_TRUE(node);
    driver->step(0.1);
    // Pan 60 points to the left from (170, 80) (window points, y down), release, then half the snap.
    driver->touch(UITouchPhase::Began, {180, 80});
    for (int i = 0; i <= 7; ++i) {
        driver->step(1.0 / 30);
        driver->touch(UITouchPhase::Moved, {170.0 - 10 * i, 80});
    }
    driver->step(1.0 / 60);
    driver->touch(UITouchPhase::Ended, {100, 80});
    ASSERT_EQ(node->currIndex(), 3);
    auto snap = node->contentLayer()->actionForKey(TavikSwitchNode::kSwitchActionKey);
    ASSERT_TRUE(snap);
    driver->step(snap->duration() / 2);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "engine_switch_node_mid_snap"));
}

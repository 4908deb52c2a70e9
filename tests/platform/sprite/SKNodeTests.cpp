/*
 * Checks the geometry of nodes and the handling of their tree directly on node objects; no frames
 * are stepped, so each result must be current as soon as a setter returns. Frames are given in the
 * parent's space, with anchor, scale and rotation applied, and point conversion walks the same
 * transforms up or down the tree. Hit testing builds on both and adds draw order, hidden nodes and
 * crop masks. The remaining tests cover name searches, adding and removing children, and the
 * extents of shapes and labels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/graphics/CGPath.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "support/RectExpectations.h"

namespace {

std::shared_ptr<SKSpriteNode> sprite(CGFloat w, CGFloat h, CGPoint position, const std::string& name = {}) {
    auto s = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), CGSizeMake(w, h));
    s->setPosition(position);
    s->setName(name);
    return s;
}

// Turns a list of nodes into their names in the same order, so that a failed comparison prints
// something readable.
std::vector<std::string> names(const std::vector<std::shared_ptr<SKNode>>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) {
        out.push_back(n->name());
    }
    return out;
}
} // namespace

TEST(SKNodeFrame, SpriteFrameFollowsAnchorScaleAndRotation) {
    struct Case {
        const char* what;
        CGPoint anchor;
        CGFloat xScale, yScale, rotation;
        CGRect expected;
    };
    // The corner is the position minus anchor times size: 70 - 0.5 * 100 = 20 and 617 - 0.5 * 40 =
    // 597. A flip keeps width and height positive, and a quarter turn swaps them about the anchor:
    // 70 - 20 = 50 and 617 - 50 = 567.
    const Case cases[] = {
        {"centre anchor", {0.5, 0.5}, 1, 1, 0, {{20, 597}, {100, 40}}},
        {"corner anchor", {0, 0}, 1, 1, 0, {{70, 617}, {100, 40}}},
        {"negative anchor", {-0.5, 1.5}, 1, 1, 0, {{120, 557}, {100, 40}}},
        {"scaled and flipped", {0.5, 0.5}, 2, -1, 0, {{-30, 597}, {200, 40}}},
        {"quarter turn", {0.5, 0.5}, 1, 1, std::numbers::pi / 2, {{50, 567}, {40, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = sprite(100, 40, {70, 617});
        s->setAnchorPoint(c.anchor);
        s->setXScale(c.xScale);
        s->setYScale(c.yScale);
        s->setZRotation(c.rotation);
        expectRect(s->frame(), c.expected);
    }
}

TEST(SKNodeFrame, AccumulatedFrameJoinsChildrenInTheParentsSpace) {
    auto parent = SKNode::node();
    parent->setPosition({100, 100});
    parent->setScale(2);
    // A plain node has no content, so its frame is an empty rectangle at its position, whatever
    // its scale.
    EXPECT_EQ(parent->frame(), CGRectMake(100, 100, 0, 0));
    EXPECT_EQ(parent->calculateAccumulatedFrame(), CGRectMake(100, 100, 0, 0));
    parent->addChild(sprite(10, 10, {0, 0}));
    parent->addChild(sprite(10, 20, {20, 0}));
    // Children span x -5...25, y -10...10 in the parent's space; doubled and moved by (100, 100).
    expectRect(parent->calculateAccumulatedFrame(), CGRectMake(90, 80, 60, 40));
    // The joined frame covers x 90 to 150 and y 80 to 120, so of these two points just the first
    // is inside.
    EXPECT_TRUE(parent->containsPoint({145, 115}));
    EXPECT_FALSE(parent->containsPoint({155, 115}));
}

TEST(SKNodeGeometry, ConvertPointThroughMovedRotatedAndScaledParents) {
    auto scene = SKScene::sceneWithSize({400, 400});
    auto parent = SKNode::node();
    parent->setPosition({100, 50});
    parent->setZRotation(std::numbers::pi / 2);
    parent->setScale(2);
    scene->addChild(parent);
    auto child = SKNode::node();
    child->setPosition({10, 0});
    parent->addChild(child);
    // Scale comes first, then rotation, then position: (10, 0) becomes (20, 0), turns to (0, 20)
    // and moves to (100, 70). Another order would give another point.
    const CGPoint inScene = parent->convertPointToNode({10, 0}, *scene);
    EXPECT_NEAR(inScene.x, 100, 1e-9);
    EXPECT_NEAR(inScene.y, 70, 1e-9);
    const CGPoint back = parent->convertPointFromNode({100, 70}, *scene);
    EXPECT_NEAR(back.x, 10, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    // The child's origin is the parent's (10, 0).
    const CGPoint childOrigin = child->convertPointToNode({0, 0}, *scene);
    EXPECT_NEAR(childOrigin.x, 100, 1e-9);
    EXPECT_NEAR(childOrigin.y, 70, 1e-9);
    // Going up one level applies the child's own transform alone, so the parent's scale and
    // rotation do not appear.
    const CGPoint sibling = child->convertPointToNode({0, 0}, *parent);
    EXPECT_NEAR(sibling.x, 10, 1e-9);
    EXPECT_NEAR(sibling.y, 0, 1e-9);
}

TEST(SKNodeGeometry, NodesAtPointComeInDrawOrder) {
    auto scene = SKScene::sceneWithSize({400, 400});
    auto a = sprite(100, 100, {50, 50}, "A");
    auto b = sprite(100, 100, {100, 100}, "B");
    b->setZPosition(1);
    auto c = sprite(20, 20, {40, 40}, "C"); // in A's space: covers scene 80...100
    a->addChild(c);
    scene->addChild(a);
    scene->addChild(b);
    // A and C share z 0, where a parent is drawn before its children; B is above both. All three
    // cover the point, and the scene itself is not listed.
    EXPECT_EQ(names(scene->nodesAtPoint({90, 90})), (std::vector<std::string>{"A", "C", "B"}));
    // The single-node form gives the last in draw order, the one on top.
    EXPECT_EQ(scene->nodeAtPoint({90, 90})->name(), "B");
    c->setZPosition(5); // global z 5 puts it above B
    EXPECT_EQ(names(scene->nodesAtPoint({90, 90})), (std::vector<std::string>{"A", "B", "C"}));
    b->setHidden(true);
    EXPECT_EQ(names(scene->nodesAtPoint({90, 90})), (std::vector<std::string>{"A", "C"}));
    a->setHidden(true); // hides C with it
    EXPECT_TRUE(scene->nodesAtPoint({90, 90}).empty());
    // When nothing is hit the answer is the node that was asked, not null.
    EXPECT_EQ(scene->nodeAtPoint({90, 90}), scene);
}

TEST(SKNodeGeometry, HitTestingUsesTheRotatedShapeNotItsBoundingBox) {
    auto scene = SKScene::sceneWithSize({400, 400});
    auto bar = sprite(100, 10, {0, 0}, "bar");
    bar->setZRotation(std::numbers::pi / 4);
    scene->addChild(bar);
    // The point is 42.4 from the centre along the bar, whose half length is 50. Its mirror image
    // below is as far away across the bar, where the half thickness is 5.
    EXPECT_EQ(scene->nodesAtPoint({30, 30}).size(), 1u);
    EXPECT_TRUE(scene->nodesAtPoint({30, -30}).empty());
    // The turned bar's bounding box reaches 38.9 in each direction, so it takes in a point the bar
    // itself misses.
    EXPECT_TRUE(bar->containsPoint({30, -30})); // the platform's containsPoint: bounding box
}

TEST(SKNodeGeometry, CropMaskLimitsWhatCanBeHit) {
    auto scene = SKScene::sceneWithSize({400, 400});
    auto crop = SKCropNode::cropNode();
    crop->setMaskNode(sprite(20, 20, {0, 0}));
    crop->addChild(sprite(100, 100, {0, 0}, "inside"));
    scene->addChild(crop);
    // The mask spans -10 to 10, so (5, 5) passes and (40, 40) is cut off although the child covers
    // it. Neither the crop node nor its mask is reported.
    EXPECT_EQ(names(scene->nodesAtPoint({5, 5})), (std::vector<std::string>{"inside"}));
    EXPECT_TRUE(scene->nodesAtPoint({40, 40}).empty());
}

TEST(SKNodeTree, ChildSearchByNamePathAndPattern) {
    auto scene = SKScene::sceneWithSize({100, 100});
    auto world = SKNode::node();
    world->setName("world");
    scene->addChild(world);
    for (const char* name : {"SANTA", "BLOCK", "SANTA"}) {
        auto n = SKNode::node();
        n->setName(name);
        world->addChild(n);
    }
    auto deep = SKNode::node();
    deep->setName("SANTA_EMITTER");
    world->children()[0]->addChild(deep);

    // A bare name is looked up among direct children, and these nodes are grandchildren of the
    // scene.
    EXPECT_EQ(scene->childNodeWithName("SANTA"), nullptr);
    // Two children have this name; the first one added is returned.
    EXPECT_EQ(world->childNodeWithName("SANTA"), world->children()[0]);
    EXPECT_EQ(scene->childNodeWithName("world/BLOCK"), world->children()[1]);
    // The leading slashes start the search at the root of the tree, so it works from a node deep
    // inside it.
    EXPECT_EQ(deep->childNodeWithName("//BLOCK"), world->children()[1]);
    // The star matches any ending, nothing included: the two SANTA nodes and SANTA_EMITTER.
    EXPECT_EQ(scene->objectForKeyedSubscript("//SANTA*").size(), 3u);
    int count = 0;
    world->enumerateChildNodesWithName("SANTA", [&](const std::shared_ptr<SKNode>&, bool* stop) {
        ++count;
        *stop = true;
    });
    EXPECT_EQ(count, 1);
}

namespace {
struct CountingNode : SKSpriteNode {
    int removals = 0;
    void removeFromParent() override {
        // Counted before the base call, because that call makes the parent give up its ownership.
        ++removals;
        SKSpriteNode::removeFromParent();
    }
};
} // namespace

TEST(SKNodeTree, AddRemoveAndTheOverridableRemoveFromParent) {
    auto scene = SKScene::sceneWithSize({100, 100});
    auto parent = SKNode::node();
    scene->addChild(parent);
    auto child = std::make_shared<CountingNode>();
    parent->addChild(child);
    EXPECT_EQ(child->scene(), scene);
    EXPECT_EQ(child->parent(), parent);

    auto other = SKNode::node();
    other->addChild(child); // refused: it already has a parent
    EXPECT_TRUE(other->children().empty());
    child->addChild(parent); // refused: a cycle
    EXPECT_EQ(parent->parent(), scene);

    parent->removeAllChildren(); // does not go through the override
    EXPECT_EQ(child->removals, 0);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->scene(), nullptr);

    // Once detached, a child may be given a parent again.
    parent->insertChild(child, 0);
    child->removeFromParent();
    EXPECT_EQ(child->removals, 1);
    EXPECT_TRUE(parent->children().empty());

    // A node whose last owner is its parent survives its own removal long enough to finish it.
    auto temp = std::make_shared<CountingNode>();
    parent->addChild(temp);
    std::weak_ptr<CountingNode> weak = temp;
    temp.reset();
    // The pointer returned by lock owns the node until the end of this statement. With the
    // parent's share gone, the node is then destroyed and the weak pointer expires.
    weak.lock()->removeFromParent();
    EXPECT_TRUE(weak.expired());
}

TEST(SKNodeContent, ShapeAndLabelFrames) {
    auto rect = SKShapeNode::shapeNodeWithRectOfSize({40, 20});
    rect->setPosition({100, 100});
    rect->setLineWidth(2);
    // Half of the line width lies outside the outline, so 1 point is added on every side of the 40
    // by 20 rectangle centred on (100, 100).
    expectRect(rect->frame(), CGRectMake(79, 89, 42, 22));
    auto circle = SKShapeNode::shapeNodeWithCircleOfRadius(10);
    circle->setLineWidth(0);
    expectRect(circle->frame(), CGRectMake(-10, -10, 20, 20), 1e-6);

    auto label = SKLabelNode::labelNodeWithText("Score 42");
    label->setFontSize(40);
    const CGSize size = label->textSize();
    // Text measurements depend on the font, so these are loose lower bounds. The checks after them
    // compare edges with the node's position instead.
    EXPECT_GT(size.width, 40);
    EXPECT_GT(size.height, 30);
    // The label sits at the origin, so the edge or middle named by the alignment mode has to come
    // out at 0.
    label->setHorizontalAlignmentMode(SKLabelHorizontalAlignmentMode::Left);
    EXPECT_NEAR(label->frame().origin.x, 0, 1e-9);
    EXPECT_NEAR(label->frame().size.width, size.width, 1e-9);
    label->setHorizontalAlignmentMode(SKLabelHorizontalAlignmentMode::Right);
    EXPECT_NEAR(CGRectGetMaxX(label->frame()), 0, 1e-9);
    label->setVerticalAlignmentMode(SKLabelVerticalAlignmentMode::Center);
    EXPECT_NEAR(CGRectGetMidY(label->frame()), 0, 1e-9);
    label->setVerticalAlignmentMode(SKLabelVerticalAlignmentMode::Top);
    EXPECT_NEAR(CGRectGetMaxY(label->frame()), 0, 1e-9);
    label->setVerticalAlignmentMode(SKLabelVerticalAlignmentMode::Bottom);
    EXPECT_NEAR(CGRectGetMinY(label->frame()), 0, 1e-9);
    label->setText("Score 42 and more");
    // Compared with the size measured before the text changed, so a measurement kept from the old
    // text would fail.
    EXPECT_GT(label->textSize().width, size.width);
}

// Sprites, labels and views built from layout records: the one placement rule, the image sources, and the
// selector call a touched node fires.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "engine/SKLabelNode+Game.h"
#include "engine/SKNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/UIButton+Game.h"
#include "engine/UIScrollView+Game.h"
#include "foundation/FolderConstants.h"
#include "foundation/UIImageView+Game.h"
#include "foundation/UIInfo.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScrollView.h"
#include "support/LogCapture.h"
#include "support/RectExpectations.h"
#include "support/TempDir.h"

namespace {

using Node = std::shared_ptr<SKNode>;

// Builds the smallest record a factory accepts. Leaving out the colour stores none at all, which
// the factories must tell apart from a colour that was set.
std::shared_ptr<UIInfo> record(CGRect rect, std::optional<UIColor> color = std::nullopt) {
    auto info = std::make_shared<UIInfo>();
    info->setImageRect(rect);
    info->setColor(color);
    return info;
}

// The default anchor puts the scene's origin in its bottom left corner; 0.5, 0.5 moves it to the
// middle and so shifts the coordinates of all children.
std::shared_ptr<SKScene> scene(CGSize size, CGPoint anchor = CGPointZero) {
    auto s = SKScene::sceneWithSize(size);
    s->setAnchorPoint(anchor);
    return s;
}

// The colour is of no interest here. Size and anchor are what count, since a child's position is
// measured from the anchor.
std::shared_ptr<SKSpriteNode> parentSprite(CGSize size, CGPoint anchor) {
    auto sprite = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), size);
    sprite->setAnchorPoint(anchor);
    return sprite;
}

// 2 x 2 pixels of 4 bytes each need 16 bytes. Each byte gets the value, not just the red one.
std::shared_ptr<UIImage> pixelImage(std::uint8_t red) {
    return UIImage::imageWithPixels(2, 2, std::vector<std::uint8_t>(16, red));
}

} // namespace

// Record rectangles count y downwards from the top left, while sprite nodes count upwards from the
// parent's anchor. So x = left + child anchor x * width - parent anchor x * parent width, and y =
// height - top - (1 - child anchor y) * child height - parent anchor y * parent height.
TEST(NodeFactories, OnePlacementRuleForEveryParentAndAnchor) {
    const CGRect rect = CGRectMake(20, 30, 100, 40);
    struct Row {
        const char* name;
        Node parent;
        CGPoint childAnchor;
        // Empty means the overload without a height is called, which takes the height from the
        // parent.
        std::optional<long> height;
        CGPoint expected;
    };
    // First row: x = 20 + 50 = 70 and y = 667 - 30 - 20 = 617. In the centred 200 x 200 sprite
    // both lose another 100: 70 - 100 = -30 and 200 - 30 - 20 - 100 = 50. A plain node has no
    // size, so without a given height y starts from 0 and ends at -50.
    const Row rows[] = {
        {"centred sprite in a 375 x 667 scene", scene({375, 667}), {0.5, 0.5}, {}, {70, 617}},
        {"in a centred 200 x 200 sprite", parentSprite({200, 200}, {0.5, 0.5}), {0.5, 0.5}, {}, {-30, 50}},
        {"in a centred scene", scene({375, 667}, {0.5, 0.5}), {0.5, 0.5}, {}, {-117.5, 283.5}},
        {"sprite anchored at its corner", scene({375, 667}), {0, 0}, {}, {20, 597}},
        {"sprite anchored at its top right", scene({375, 667}), {1, 1}, {}, {120, 637}},
        {"given height replaces the frame's", scene({375, 667}), {0.5, 0.5}, 300, {70, 250}},
        {"plain node parent with a height", SKNode::node(), {0.5, 0.5}, 200, {70, 150}},
        {"plain node parent has no height", SKNode::node(), {0.5, 0.5}, {}, {70, -50}},
    };
    for (const Row& row : rows) {
        auto info = record(rect, UIColor::redColor());
        auto sprite = std::make_shared<SKSpriteNode>();
        // Has to be set before the init call, because the position worked out there depends on it.
        sprite->setAnchorPoint(row.childAnchor);
        ASSERT_TRUE(row.height ? SKSpriteNodeGame::initWithInfo(sprite, info, row.parent, *row.height, false)
                               : SKSpriteNodeGame::initWithInfo(sprite, info, row.parent));
        expectPoint(sprite->position(), row.expected, row.name);
        EXPECT_EQ(sprite->parent(), row.parent) << row.name;
        // The size comes straight from the record, whatever the anchors are.
        EXPECT_EQ(sprite->size().width, 100) << row.name;
        EXPECT_EQ(sprite->size().height, 40) << row.name;
    }
}

TEST(NodeFactories, ATurnedOrScaledParentIsReportedAndTreatedAsPlain) {
    // Each pass changes exactly one property, so each of the three has to set off the report by
    // itself.
    for (int change = 0; change < 3; ++change) {
        auto parent = parentSprite({200, 200}, {0.5, 0.5});
        if (change == 0) parent->setZRotation(0.1);
        if (change == 1) parent->setXScale(2);
        if (change == 2) parent->setYScale(0.5);
        // Made anew in every pass, so a message from an earlier change cannot satisfy this one.
        LogCapture log(true);
        auto sprite = SKSpriteNodeGame::spriteNodeWithInfo(record(CGRectMake(20, 30, 100, 40)), parent);
        EXPECT_TRUE(
            log.hasMessage("parent should has no rotation or scale when adding childs...", LogFlagError));
        // The report does not stop the placement: the sprite lands where the unturned, unscaled
        // parent would put it, as in the second row of the placement test.
        expectPoint(sprite->position(), {-30, 50}, "change " + std::to_string(change));
    }
    // Within the tolerance nothing is reported.
    auto parent = parentSprite({200, 200}, {0.5, 0.5});
    // The angle is not zero, so an exact comparison with zero would report it.
    parent->setZRotation(0.0000005);
    LogCapture log(true);
    SKSpriteNodeGame::spriteNodeWithInfo(record(CGRectMake(20, 30, 100, 40)), parent);
    EXPECT_EQ(log.count(), 0);
}

// One factory puts the baseline on the top edge of the record's rectangle, the other puts the
// middle of the text in the middle of it. Both centre the text horizontally.
TEST(NodeFactories, LabelsSitOnTheTopEdgeOrInTheMiddle) {
    auto s = scene({375, 667});
    auto info = record(CGRectMake(20, 30, 100, 40), UIColor::blueColor());

    auto baseline = SKLabelNodeGame::labelWithInfo(info, "Hi", s);
    ASSERT_TRUE(baseline);
    // The height of the rectangle, 40, serves as the font size.
    EXPECT_EQ(baseline->fontSize(), 40);
    EXPECT_EQ(baseline->fontColor(), UIColor::blueColor());
    EXPECT_EQ(baseline->verticalAlignmentMode(), SKLabelVerticalAlignmentMode::Baseline);
    EXPECT_EQ(baseline->horizontalAlignmentMode(), SKLabelHorizontalAlignmentMode::Center);
    // y = 667 - 30 = 637, the top edge; the centred label below goes half the height lower, to
    // 617.
    expectPoint(baseline->position(), {70, 637}, "baseline label");

    auto centred = SKLabelNodeGame::labelNodeWithInfo(info, "Hi", s);
    EXPECT_EQ(centred->verticalAlignmentMode(), SKLabelVerticalAlignmentMode::Center);
    expectPoint(centred->position(), {70, 617}, "centred label");

    // In a centred sprite only the parent's anchor counts: a label has none.
    auto parent = parentSprite({200, 200}, {0.5, 0.5});
    // y = 200 - 30 - 100 = 70, where the last 100 is half the sprite's height for its centred
    // anchor.
    expectPoint(SKLabelNodeGame::labelWithInfo(info, "Hi", parent)->position(), {-30, 70}, "label in sprite");
    // The given height replaces only the one that y is flipped with. The anchor still counts with
    // the sprite's own 200: 300 - 30 - 100 = 170, where using 300 for both would give 120.
    expectPoint(SKLabelNodeGame::labelWithInfo(info, "Hi", parent, 300)->position(), {-30, 170},
                "label with a height");
    // Only the first two labels went into the scene; the others were added to the sprite.
    EXPECT_EQ(s->children().size(), 2u);

    LogCapture log(true);
    EXPECT_FALSE(SKLabelNodeGame::labelWithInfo(nullptr, "Hi", s));
    EXPECT_FALSE(SKLabelNodeGame::labelNodeWithInfo(nullptr, "Hi", s));
    // Each factory reports the missing record once, and neither adds a child.
    EXPECT_EQ(log.count("UIInfo is nil...", LogFlagError), 2);
    EXPECT_EQ(s->children().size(), 2u);
}

// The position marks the left end, middle or right end of the text depending on the mode, so a
// change of mode has to move it by the distance between the two marks.
TEST(NodeFactories, ChangingTheAlignmentKeepsTheTextInPlace) {
    using Mode = SKLabelHorizontalAlignmentMode;
    struct Row {
        Mode from, to;
        CGFloat dx;
    };
    // For a text 120 wide centred at 100, the left end is at 40, so x moves by -60. From left to
    // right the mark crosses the whole width, +120. The same mode twice must not move anything.
    const Row rows[] = {{Mode::Center, Mode::Left, -60},
                        {Mode::Left, Mode::Right, 120},
                        {Mode::Right, Mode::Center, -60},
                        {Mode::Center, Mode::Center, 0}};
    for (const Row& row : rows) {
        auto label = SKLabelNode::labelNodeWithText("text");
        label->setHorizontalAlignmentMode(row.from);
        label->setPosition({100, 10});
        // The width is handed in by the caller, so the expected shifts do not depend on the font.
        SKLabelNodeGame::setHorizontalAlignmentMode(*label, row.to, 120);
        EXPECT_EQ(label->position().x, 100 + row.dx);
        EXPECT_EQ(label->position().y, 10);
        EXPECT_EQ(label->horizontalAlignmentMode(), row.to);
    }
}

TEST(NodeFactories, SpriteImageSources) {
    auto texture = SKTexture::textureWithImage(pixelImage(200));
    auto s = scene({375, 667});

    // A texture wins over an image name.
    auto info = record(CGRectMake(0, 0, 30, 20));
    // This name leads to no image, so a sprite that still shows the texture proves that the
    // texture was taken first.
    info->setImageName("no-such-image.png");
    info->setTexture(texture);
    auto textured = SKSpriteNodeGame::spriteNodeWithInfo(info, s);
    EXPECT_EQ(textured->texture(), texture);
    // The record's width counts, not the 2 pixels of the texture.
    EXPECT_EQ(textured->size().width, 30);

    // No image name: the record's colour, clear without one.
    auto coloured =
        SKSpriteNodeGame::spriteNodeWithInfo(record(CGRectMake(0, 0, 30, 20), UIColor::redColor()), s);
    EXPECT_FALSE(coloured->texture());
    EXPECT_EQ(coloured->color(), UIColor::redColor());
    auto clear = SKSpriteNodeGame::spriteNodeWithInfo(record(CGRectMake(0, 0, 30, 20)), s);
    EXPECT_EQ(clear->color(), UIColor::clearColor());
    EXPECT_EQ(clear->size().height, 20);

    // An image found nowhere leaves a clear sprite of the record's size.
    LogCapture log(true);
    // The record does have a colour, yet the sprite must come out clear: the colour stands in only
    // when no image was named, not when a named one is missing.
    auto missing = record(CGRectMake(0, 0, 30, 20), UIColor::redColor());
    missing->setImageName("no-such-image.png");
    auto sprite = SKSpriteNodeGame::spriteNodeWithInfo(missing, s);
    ASSERT_TRUE(sprite);
    EXPECT_FALSE(sprite->texture());
    EXPECT_EQ(sprite->color(), UIColor::clearColor());
    EXPECT_TRUE(log.contains("no-such-image.png", LogFlagWarning));

    // No record: nothing built, nothing added.
    const auto before = s->children().size();
    EXPECT_FALSE(SKSpriteNodeGame::spriteNodeWithInfo(nullptr, s));
    EXPECT_TRUE(log.hasMessage("UIInfo is nil...", LogFlagError));
    EXPECT_EQ(s->children().size(), before);
}

TEST(NodeFactories, ImagesOfTheDataFolderAreFoundWhenTheBundleHasNone) {
    namespace fs = std::filesystem;
    const TempDir root("tavik-factories");
    ASSERT_TRUE(Sandbox::setDataDirectory(root.path()));
    // Must come after the data directory is set and before the image folder is asked for, so that
    // the path is worked out from the new directory.
    FolderConstants::resetForTesting();
    fs::create_directories(FolderConstants::imageDirectory());
    ASSERT_TRUE(FileSystem::writeFileAtomically(FolderConstants::imageDirectory() + "/folder-art.png",
                                                UIImagePNGRepresentation(pixelImage(90))));

    auto info = record(CGRectMake(0, 0, 30, 20));
    // The name is given without an extension while the file is folder-art.png, so the lookup has
    // to supply it.
    info->setImageName("folder-art");
    auto sprite = SKSpriteNodeGame::spriteNodeWithInfo(info, scene({100, 100}));
    ASSERT_TRUE(sprite->texture());
    EXPECT_EQ(sprite->texture()->size().width, 2); // the file's own size; the sprite keeps the record's
    EXPECT_EQ(sprite->size().width, 30);

    auto view = UIView::create(CGRectMake(0, 0, 100, 100));
    // The image view factory has to find the same file through the same record.
    auto imageView = UIImageViewGame::imageViewWithInfo(info, view);
    EXPECT_TRUE(imageView->image());
}

namespace {

// Writes down each call with its arguments, so a test sees both which method ran and what reached
// it. The three methods cover the three shapes a selector may have.
struct Target {
    std::vector<std::string> calls;
    void none() { calls.push_back("none"); }
    void withNode(const Node& node) { calls.push_back("node " + node->name()); }
    void withPoint(const Node& node, CGPoint p) {
        calls.push_back("node " + node->name() + " at " + std::to_string(int(p.x)) + "," +
                        std::to_string(int(p.y)));
    }
};

// Its method has the same name and shape as the one in Target, so only the class can make the call
// invalid.
struct Stranger {
    void none() {}
};

} // namespace

// The argument count follows Objective-C, where every method has two hidden arguments, the
// receiver and the selector. A method without parameters therefore counts 2, one with a node 3 and
// one with node and point 4.
TEST(NodeFactories, ASelectorIsCalledWithAsManyArgumentsAsItTakes) {
    auto target = std::make_shared<Target>();
    auto node = SKNode::node();
    node->setName("button");
    struct Row {
        SKSelector selector;
        int arguments;
        std::string call;
    };
    const Row rows[] = {{SKSelector(&Target::none), 2, "none"},
                        {SKSelector(&Target::withNode), 3, "node button"},
                        {SKSelector(&Target::withPoint), 4, "node button at 3,4"}};
    for (const Row& row : rows) {
        target->calls.clear();
        EXPECT_EQ(row.selector.numberOfArguments(), row.arguments);
        // The caller passes node and point every time; the selector hands on only as many as its
        // method takes.
        SKNodeGame::run(row.selector, SKTarget(target), node, {3, 4});
        EXPECT_EQ(target->calls, std::vector<std::string>{row.call});
    }

    // An operation of another class: logged, nothing called.
    LogCapture log(true);
    target->calls.clear();
    SKNodeGame::run(SKSelector(&Stranger::none), SKTarget(target), node, {});
    // The message names the class of the target, not the class the selector was made from.
    EXPECT_TRUE(log.hasMessage("invalid selector for target = (anonymous namespace)::Target", LogFlagError));
    // No selector, or a target that has gone: nothing at all.
    SKNodeGame::run(SKSelector(), SKTarget(target), node, {});
    SKTarget gone;
    {
        // The only shared pointer to this object ends with the block, so the SKTarget is left
        // without a living object behind it.
        auto shortLived = std::make_shared<Target>();
        gone = SKTarget(shortLived);
    }
    SKNodeGame::run(SKSelector(&Target::none), gone, node, {});
    // The one line is the invalid selector from above. An empty selector and a vanished target are
    // both normal cases and stay silent.
    EXPECT_EQ(log.count(), 1);
    EXPECT_TRUE(target->calls.empty());
}

TEST(NodeFactories, ViewsFromRecords) {
    auto parent = UIView::create(CGRectMake(10, 20, 300, 300));
    auto info = record(CGRectMake(30, 50, 100, 40), UIColor::greenColor());

    // The last argument asks for the frame in the parent's coordinates: the parent's origin 10, 20
    // is taken off the record's 30, 50, leaving 20, 30. Without it, as checked a few lines down,
    // the rectangle is used unchanged.
    auto imageView = UIImageViewGame::imageViewWithInfo(info, parent, true);
    EXPECT_EQ(imageView->frame(), CGRectMake(20, 30, 100, 40));
    // The record sets no tag here, and the scroll view built from the same record below has tag 0.
    EXPECT_EQ(imageView->tag(), 4000);
    EXPECT_EQ(imageView->backgroundColor(), UIColor::greenColor());
    EXPECT_EQ(imageView->superview().get(), parent.get());
    EXPECT_EQ(UIImageViewGame::imageViewWithInfo(info, parent)->frame(), info->imageRect());

    // A button without an image takes the colour; a target alone connects nothing.
    int pressed = 0;
    // The target is given but the action is empty, so no connection may be made.
    auto button = UIButtonGame::buttonWithInfo(info, parent, &pressed, {});
    EXPECT_EQ(button->buttonType(), UIButtonType::Custom);
    EXPECT_EQ(button->backgroundColor(), UIColor::greenColor());
    EXPECT_TRUE(button->allTargets().empty());
    auto connected = UIButtonGame::buttonWithInfo(
        info, parent, &pressed, [&pressed](UIControl&, UIEvent*) { ++pressed; }, true);
    EXPECT_EQ(connected->frame(), CGRectMake(20, 30, 100, 40));
    EXPECT_EQ(connected->allTargets().size(), 1u);

    auto scrollView = UIScrollViewGame::scrollViewWithBGInfo(info, parent, nullptr);
    // The parent's origin is not taken off here, so the frame stays at 30, 50 although the parent
    // is at 10, 20.
    EXPECT_EQ(scrollView->frame(), info->imageRect()); // never adjusted
    EXPECT_FALSE(scrollView->showsHorizontalScrollIndicator());
    EXPECT_FALSE(scrollView->isPagingEnabled());
    EXPECT_EQ(scrollView->tag(), 0);
    EXPECT_EQ(scrollView->backgroundColor(), UIColor::greenColor());
}

TEST(NodeFactories, FittingAButtonToItsTitleKeepsTheChosenEdge) {
    auto fitted = UIButton::buttonWithType(UIButtonType::Custom);
    fitted->setTitle("Play", UIControlStateNormal);
    fitted->sizeToFit();
    // The fitted width is measured on a button with the same title, so the test needs no fixed
    // number for the font.
    const CGFloat w1 = fitted->frame().size.width;
    const CGFloat w0 = 200, d = 10;
    struct Row {
        unsigned long alignment;
        CGFloat left;
    };
    // The new width is w1 + 2d. 0 keeps the left edge at 50. 2 keeps the right edge at 250. 1
    // moves the left edge out by the margin, so that the space inside it starts at 50. With w1 =
    // 30 the width is 50 and the left edges are 50, 200 and 40.
    const Row rows[] = {{0, 50}, {2, 50 + w0 - w1 - 2 * d}, {1, 50 - d}};
    for (const Row& row : rows) {
        // A new button for each row, because the call changes the frame that the next row would
        // start from.
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setTitle("Play", UIControlStateNormal);
        button->setFrame(CGRectMake(50, 0, w0, 40));
        UIButtonGame::sizeToFitWithAlignment(*button, row.alignment, d);
        EXPECT_NEAR(button->frame().origin.x, row.left, 1e-9) << row.alignment;
        EXPECT_NEAR(button->frame().size.width, w1 + 2 * d, 1e-9) << row.alignment;
    }
}

/*
 * Checks which node receives a touch and where its later phases go. Touches are fed to the view as
 * raw inputs, and the recording nodes and scene append their deliveries to one log shared through
 * the fixture, so a single comparison covers both targets and order. Nodes also keep the touch
 * locations converted to their own space.
 */
#include <gtest/gtest.h>

#include "SpriteTestSupport.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTouch.h"

namespace {
using Deliveries = std::vector<std::string>;

// Records every touch phase it gets, with the touch's location in its own space.
struct TouchNode : SKSpriteNode {
    // Borrowed from the fixture and dereferenced without a check, so it must be set before a touch
    // arrives; add() does that.
    Deliveries* log = nullptr;
    std::vector<CGPoint> locations;
    void record(const char* phase, const SKTouchSet& touches) {
        log->push_back(name() + " " + phase + " " + std::to_string(touches.size()));
        for (const auto& t : touches) {
            locations.push_back(t->locationInNode(*this));
        }
    }
    void touchesBegan(const SKTouchSet& t) override { record("began", t); }
    void touchesMoved(const SKTouchSet& t) override { record("moved", t); }
    void touchesEnded(const SKTouchSet& t) override { record("ended", t); }
    void touchesCancelled(const SKTouchSet& t) override { record("cancelled", t); }
};

struct TouchScene : SKScene {
    Deliveries* log = nullptr;
    void touchesBegan(const SKTouchSet& t) override {
        log->push_back("scene began " + std::to_string(t.size()));
    }
    void touchesEnded(const SKTouchSet& t) override {
        log->push_back("scene ended " + std::to_string(t.size()));
    }
};

struct TouchFixture : ::testing::Test {
    // Declared before the scene and driver, so it is destroyed after them and the raw pointers to
    // it stay valid while they exist.
    Deliveries log;
    std::shared_ptr<TouchScene> scene = std::make_shared<TouchScene>();
    std::shared_ptr<FrameDriver> driver;

    std::shared_ptr<TouchNode> add(const std::shared_ptr<SKNode>& parent, const std::string& name, CGPoint at,
                                   bool interactive) {
        auto node = std::make_shared<TouchNode>();
        node->log = &log;
        node->setName(name);
        node->setSize({50, 50});
        node->setPosition(at);
        node->setUserInteractionEnabled(interactive);
        parent->addChild(node);
        return node;
    }
    void SetUp() override {
        scene->initWithSize({400, 400});
        scene->log = &log;
        driver = std::make_shared<FrameDriver>(scene);
    }
    // View points: y down from the top of the 400-point view.
    static SKTouchInput at(std::uint64_t id, CGFloat sceneX, CGFloat sceneY) {
        SKTouchInput t;
        t.identifier = id;
        // Flips y, so scene (90, 100) becomes view (90, 300). Both locations match, which
        // describes a touch that has not moved.
        t.location = t.previousLocation = CGPointMake(sceneX, 400 - sceneY);
        return t;
    }
};
} // namespace

TEST_F(TouchFixture, TopmostInteractiveNodeGetsTheTouchElseTheScene) {
    auto button = add(scene, "button", {100, 100}, true);
    auto cover = add(scene, "cover", {100, 100}, false); // drawn above, but takes no touches
    cover->setZPosition(1);
    // Spans x 95 to 145 while button spans 75 to 125, so they share 95 to 125. Touches at 90 and
    // 140 each fall on one of the two.
    auto top = add(scene, "top", {120, 100}, true);
    driver->view->touchesBegan({at(1, 90, 100)});
    driver->view->touchesBegan({at(2, 140, 100)});
    driver->view->touchesBegan({at(3, 300, 300)});
    EXPECT_EQ(log, (Deliveries{"button began 1", "top began 1", "scene began 1"}));
    EXPECT_NEAR(button->locations[0].x, -10, 1e-9);
    EXPECT_NEAR(button->locations[0].y, 0, 1e-9);

    top->setHidden(true);
    // View (110, 300) is scene (110, 100), inside the shared strip. Hiding top exposes button, and
    // once button stops taking touches the scene is the fallback.
    EXPECT_EQ(driver->view->touchTargetAtPoint({110, 300}), button);
    button->setUserInteractionEnabled(false);
    EXPECT_EQ(driver->view->touchTargetAtPoint({110, 300}), scene);
}

TEST_F(TouchFixture, LaterPhasesGoWhereTheTouchBeganAndTouchesAreGroupedByTarget) {
    auto button = add(scene, "button", {100, 100}, true);
    // One call carries three touches: the two on button arrive as a single delivery of 2, and the
    // third goes to the scene.
    driver->view->touchesBegan({at(1, 100, 100), at(2, 105, 100), at(3, 300, 300)});
    auto moved = at(1, 300, 300);
    // The helper sets both locations to the new point, so the starting point is put back here,
    // taken from at() to get the same y flip.
    moved.previousLocation = at(1, 100, 100).location;
    driver->view->touchesMoved({moved});
    // Touch 1 now lies over empty scene, yet it ends on button together with touch 2, because the
    // target was fixed when each began.
    driver->view->touchesEnded({at(1, 300, 300), at(2, 105, 100)});
    driver->view->touchesEnded({at(3, 300, 300)});
    driver->view->touchesEnded({at(9, 0, 0)}); // never began: ignored
    EXPECT_EQ(log, (Deliveries{"button began 2", "scene began 1", "button moved 1", "button ended 2",
                               "scene ended 1"}));
    // Indexes 0 and 1 came from the two began touches, so 2 is the move: scene x 300 less the
    // button's 100.
    EXPECT_NEAR(button->locations[2].x, 200, 1e-9); // moved, outside the button, in its space
}

TEST_F(TouchFixture, NodesThatDoNotHandleTouchesPassThemToTheirParent) {
    // Not interactive itself, so it can receive the touch only by having it passed up from the
    // child.
    auto panel = add(scene, "panel", {200, 200}, false);
    auto plain = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), {20, 20});
    plain->setUserInteractionEnabled(true); // takes the touch but has no handler
    // The child keeps its default position at the panel's origin, so scene (200, 200) hits it and
    // reads as 0 in the panel's space.
    panel->addChild(plain);
    driver->view->touchesBegan({at(1, 200, 200)});
    EXPECT_EQ(log, (Deliveries{"panel began 1"}));
    EXPECT_NEAR(panel->locations[0].x, 0, 1e-9);

    // Here the parent is the scene, so the unhandled touch ends up in the scene's own handler.
    auto loose = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), {20, 20});
    loose->setPosition({50, 50});
    loose->setUserInteractionEnabled(true);
    scene->addChild(loose);
    driver->view->touchesBegan({at(2, 50, 50)});
    EXPECT_EQ(log.back(), "scene began 1");
}

#pragma once
// Seeded scripted players of the game types, shared by the all-types road test and the per-game frame
// bench. A player is called once before every frame with the frame's number since the game opened; it reads
// the shown scene and touches the screen as a player would. Each keeps its game alive for a while; left
// alone afterwards, every game runs to its over scene.
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "engine/TavikSKView.h"
#include "engine/TavikSpriteNode.h"
#include "gameset/GameSetGameViewController.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/DaroriraRava/DaroriraRavaScene.h"
#include "gameset/games/DaroriraRava/EquationGenerator.h"
#include "gameset/games/RarodUver/RarodUverScene.h"
#include "gameset/games/RududAduvozEduze/RududAduvozEduzeScene.h"
#include "gameset/games/RuvevoDavar/RuvevoDavarScene.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKNode.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKView.h"

namespace gameplayers {

inline std::shared_ptr<GameSetGameViewController> host() {
    return std::dynamic_pointer_cast<GameSetGameViewController>(GameSetSharedObject::instance()->delegate());
}

inline std::shared_ptr<SKScene> shownScene() {
    auto h = host();
    return h && h->skView() ? h->skView()->scene() : nullptr;
}

// The window point of a point in the shown scene.
inline CGPoint windowPoint(CGPoint scenePoint) {
    auto scene = shownScene();
    if (!scene || !scene->view()) return scenePoint;
    return scene->view()->convertPointToWindow(scene->convertPointToView(scenePoint));
}

// A touch down and up on the node's middle, without moving the clock.
inline void touchNode(HostTestDriver& driver, const std::shared_ptr<SKNode>& node) {
    auto scene = shownScene();
    if (!node || !scene || !scene->view()) return;
    const CGRect frame = node->calculateAccumulatedFrame();
    CGPoint centre = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    if (auto parent = node->parent()) centre = scene->convertPointFromNode(centre, *parent);
    const CGPoint point = windowPoint(centre);
    driver.touch(UITouchPhase::Began, point);
    driver.touch(UITouchPhase::Ended, point);
}

inline void touchScreen(HostTestDriver& driver) {
    driver.touch(UITouchPhase::Began, CGPointMake(207, 700));
    driver.touch(UITouchPhase::Ended, CGPointMake(207, 700));
}

// The quick-maths player: the right answer once the question has been up for a quarter second.
inline void playDaroriraRava(HostTestDriver& driver, int frame) {
    auto scene = std::dynamic_pointer_cast<DaroriraRavaScene>(shownScene());
    if (!scene || frame % 15 != 0) return;
    const auto& equation = *EquationGenerator::instance().equation();
    touchNode(driver, equation.equal() ? scene->rightNode() : scene->wrongNode());
}

// The colour-wheel player: starts the needle, then taps when it is in the middle half of the target.
inline void playRadorEdidaz(HostTestDriver& driver, int /*frame*/) {
    auto scene = std::dynamic_pointer_cast<RududAduvozEduzeScene>(shownScene());
    if (!scene || scene->isGameOver()) return;
    if (scene->tip()) {
        touchScreen(driver);
        return;
    }
    const double centre = double(scene->colorIndex()) * scene->anglePerRotation();
    const double off = std::remainder(scene->needle()->zRotation() - centre, 2 * std::numbers::pi);
    if (std::fabs(off) < scene->anglePerRotation() / 4) touchScreen(driver);
}

// The stick player: one press held down, so the stick keeps growing while frames are timed.
inline void playRarodUverHolding(HostTestDriver& driver, int frame) {
    if (frame == 0) driver.touch(UITouchPhase::Began, CGPointMake(200, 400));
}

// The stick player of a whole game: one press held for half a second, then let go; the stick falls.
inline void playRarodUver(HostTestDriver& driver, int frame) {
    if (frame == 0) driver.touch(UITouchPhase::Began, CGPointMake(200, 400));
    if (frame == 30) driver.touch(UITouchPhase::Ended, CGPointMake(200, 400));
}

// The chopping player: five chops a second on the side where no branch is near the figure.
inline void playRuvevoDavar(HostTestDriver& driver, int frame) {
    auto scene = std::dynamic_pointer_cast<RuvevoDavarScene>(shownScene());
    if (!scene || scene->isGameOver() || frame % 12 != 0) return;
    std::int64_t side = RuvevoDavarScene::kLeft;
    const auto& tree = scene->treeDirection();
    for (std::size_t i = 0; i < 2 && i < tree.size(); ++i) {
        if (tree[i] == RuvevoDavarScene::kLeft) side = RuvevoDavarScene::kRight;
        if (tree[i] != RuvevoDavarScene::kLeft && tree[i] != RuvevoDavarScene::kRight) continue;
        break;
    }
    const CGPoint point = CGPointMake(side == RuvevoDavarScene::kLeft ? 60 : 354, 600);
    driver.touch(UITouchPhase::Began, point);
    driver.touch(UITouchPhase::Ended, point);
}

} // namespace gameplayers

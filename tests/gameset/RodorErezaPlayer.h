#pragma once
// The ring games' seeded players: each reads the ring's turn from block 0's rotation while the ring stands
// still, and turns it (one tap a frame) to the colour that lands next: the lowest falling ball's in
// RodorEreza, the ball's in DizedeVazore. They play until the score reaches their aim, then stop tapping,
// and the next landing ends the game.
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>

#include "GameSetRoadSupport.h"
#include "engine/TavikChordNode.h"
#include "gameset/games/DizedeVazore/DizedeVazoreScene.h"
#include "gameset/games/RodorEreza/RodorErezaScene.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKSpriteNode.h"

namespace ringplayers {

// The block count turned since the ring was drawn, from block 0's rotation; nothing while a turn runs.
inline std::optional<std::int64_t> turnsDone(const SwirlRingScene& scene, double firstRotation) {
    if (scene.blocks().empty()) return std::nullopt;
    for (const auto& block : scene.blocks())
        if (block->hasActions()) return std::nullopt;
    const std::int64_t n = scene.blockNum();
    const double steps = (firstRotation - double(scene.blocks()[0]->zRotation())) / scene.anglePerRotation();
    return ((std::int64_t(std::lround(steps)) % n) + n) % n;
}

// Whether a tap now brings the wanted block nearer to where block 0 was drawn.
inline bool wantsTurn(const SwirlRingScene& scene, double firstRotation, std::int64_t wanted) {
    const auto done = turnsDone(scene, firstRotation);
    return done && *done != wanted;
}

// RodorEreza: the colour of the lowest ball still falling towards the ring; the first ball's before any.
inline bool rodorErezaWantsTap(const RodorErezaScene& scene, std::int64_t aim) {
    if (scene.isGameOver()) return false;
    if (scene.tip()) return true;
    if (scene.score() >= aim || scene.balls().empty()) return false;
    std::shared_ptr<SKSpriteNode> lowest;
    for (const auto& ball : scene.balls())
        if (!lowest || ball->position().y < lowest->position().y) lowest = ball;
    const std::int64_t colour = lowest->name().back() - '0';
    return wantsTurn(scene, std::numbers::pi, colour);
}

// DizedeVazore: block 0 was drawn at the bottom and then the ring turned back by the first colour, so the
// bottom block is the number of turns counted from block 0's first place.
inline bool dizedeVazoreWantsTap(const DizedeVazoreScene& scene, std::int64_t aim) {
    if (scene.isGameOver()) return false;
    if (scene.tip()) return true;
    if (scene.score() >= aim) return false;
    return wantsTurn(scene, 0, scene.colorIndex());
}

} // namespace ringplayers

namespace gameplayers {

inline void tapRing(HostTestDriver& driver) {
    driver.touch(UITouchPhase::Began, CGPointMake(207, 100));
    driver.touch(UITouchPhase::Ended, CGPointMake(207, 100));
}

// The swirl player: ten catches, then the next ball lands on whatever block is on top.
inline void playRodorEreza(HostTestDriver& driver, int /*frame*/) {
    auto scene = std::dynamic_pointer_cast<RodorErezaScene>(gamesettest::shownScene());
    if (scene && ringplayers::rodorErezaWantsTap(*scene, 10)) tapRing(driver);
}

// The bench's swirl: it never stops catching.
inline void playRodorErezaForever(HostTestDriver& driver, int /*frame*/) {
    auto scene = std::dynamic_pointer_cast<RodorErezaScene>(gamesettest::shownScene());
    if (scene && ringplayers::rodorErezaWantsTap(*scene, 1000000)) tapRing(driver);
}

// The bouncing-ring player: eight catches, then the ball lands back on the block it has just left.
inline void playDizedeVazore(HostTestDriver& driver, int /*frame*/) {
    auto scene = std::dynamic_pointer_cast<DizedeVazoreScene>(gamesettest::shownScene());
    if (scene && ringplayers::dizedeVazoreWantsTap(*scene, 8)) tapRing(driver);
}

inline void playDizedeVazoreForever(HostTestDriver& driver, int /*frame*/) {
    auto scene = std::dynamic_pointer_cast<DizedeVazoreScene>(gamesettest::shownScene());
    if (scene && ringplayers::dizedeVazoreWantsTap(*scene, 1000000)) tapRing(driver);
}

} // namespace gameplayers

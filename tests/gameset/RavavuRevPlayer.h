#pragma once
// A scripted player of the sliding staircase that reads the scene: once the character has landed (no jump
// in flight) and the staircase has carried it into the left part of the screen, it jumps two steps when
// the next step is a hole and one otherwise, until the wanted score; then it stops tapping and the saw
// cuts. Jumping no sooner keeps it on the staircase, whose upper end grows only as blocks fall at the saw.
// Deterministic: it draws no random numbers.
//
//   if (auto steps = ravavurevplayer::stepsToJump(*scene, 10)) tap(*steps == 2 ? right : left);
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <variant>

#include "GameSetRoadSupport.h"
#include "gameset/games/RavavuRev/RavavuRevScene.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKView.h"

namespace ravavurevplayer {

// The share of the screen's width left of which the character jumps.
inline constexpr double kJumpFrom = 0.3;

// The staircase index of the block the character stands on, if any.
inline std::optional<std::size_t> standingIndex(const RavavuRevScene& scene) {
    const auto& character = scene.character();
    if (!character) return std::nullopt;
    const auto& steps = scene.blocks();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto* block = std::get_if<std::shared_ptr<SKSpriteNode>>(&steps[i]);
        if (block && RavavuRevScene::isPointHorizontalInRect(character->position(), (*block)->frame()))
            return i;
    }
    return std::nullopt;
}

inline bool isHole(const RavavuRevScene& scene, std::size_t i) {
    return i < scene.blocks().size() && std::holds_alternative<CGPoint>(scene.blocks()[i]);
}

// The jump (1 or 2 steps) to start before the coming frame, or nothing.
inline std::optional<std::int64_t> stepsToJump(const RavavuRevScene& scene, std::int64_t stopAtScore) {
    if (scene.isGameOver() || scene.currentScore() >= stopAtScore) return std::nullopt;
    const auto& character = scene.character();
    if (!character || character->hasActions()) return std::nullopt;
    // The character's left edge in the scene.
    const CGRect frame = character->frame();
    const auto layer = character->parent();
    if (!layer) return std::nullopt;
    const double left = scene.convertPointFromNode(CGPointMake(CGRectGetMinX(frame), 0), *layer).x;
    if (left > kJumpFrom * scene.size().width) return std::nullopt;
    const auto at = standingIndex(scene);
    if (!at) return std::nullopt;
    return isHole(scene, *at + 1) ? 2 : 1;
}

// A scene point on the half of the screen that jumps `steps`.
inline CGPoint tapPoint(const RavavuRevScene& scene, std::int64_t steps) {
    const CGSize size = scene.size();
    return CGPointMake(size.width * (steps == 2 ? 0.75 : 0.25), size.height * 0.5);
}

} // namespace ravavurevplayer

namespace gameplayers {

// The staircase player through the host: jumps short or long over each hole until `stopAtScore`.
inline void playRavavuRevTo(HostTestDriver& driver, std::int64_t stopAtScore) {
    auto scene = std::dynamic_pointer_cast<RavavuRevScene>(gamesettest::shownScene());
    if (!scene || !scene->view()) return;
    const auto steps = ravavurevplayer::stepsToJump(*scene, stopAtScore);
    if (!steps) return;
    const CGPoint point = scene->view()->convertPointToWindow(
        scene->convertPointToView(ravavurevplayer::tapPoint(*scene, *steps)));
    driver.touch(UITouchPhase::Began, point);
    driver.touch(UITouchPhase::Ended, point);
}

// A game that keeps running for as long as it is played.
inline void playRavavuRev(HostTestDriver& driver, int /*frame*/) {
    playRavavuRevTo(driver, std::numeric_limits<std::int64_t>::max());
}

} // namespace gameplayers

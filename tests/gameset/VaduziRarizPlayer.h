#pragma once
// A scripted player of the turning globe: it taps when the oldest character is black and within 0.05 rad of
// the UFO (a perfect strike), lets red and yellow ones ride past, and stops tapping once the wanted score
// is reached, so the black characters ride past untapped and the game ends. Deterministic: it draws no
// random numbers.
//
//   if (vaduzirarizplayer::wantsTap(*scene, 10)) window->tapAt(point); // or driver->tap(point)
#include <cmath>
#include <cstdint>
#include <numbers>

#include "gameset/games/VaduziRariz/VaduziRarizScene.h"
#include "platform/sprite/SKSpriteNode.h"

namespace vaduzirarizplayer {

// The oldest character's distance from the UFO (rad, 0 to π); a large value without a character.
inline double oldestOffset(const VaduziRarizScene& scene) {
    const auto& characters = scene.charecterNodeArray();
    if (characters.empty()) return 10;
    const double a =
        VaduziRarizScene::changeToABSWithCurrentRotation(double(characters.front()->zRotation()));
    return std::fabs(std::remainder(a - VaduziRarizScene::kUfoAngle, 2 * std::numbers::pi));
}

inline bool oldestIsBlack(const VaduziRarizScene& scene) {
    const auto& characters = scene.charecterNodeArray();
    return !characters.empty() && characters.front()->name() == "0";
}

// Whether to tap now; call once a frame.
inline bool wantsTap(const VaduziRarizScene& scene, std::int64_t maxScore) {
    if (scene.isGameOver() || scene.score() >= maxScore) return false;
    return oldestIsBlack(scene) && oldestOffset(scene) < 0.045;
}

} // namespace vaduzirarizplayer

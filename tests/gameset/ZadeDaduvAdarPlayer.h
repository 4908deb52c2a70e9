#pragma once
// A scripted player of ZadeDaduvAdar (the two-column hop): every few frames it reads the side of the next
// board and taps that half of the screen, until the character has climbed a number of levels; then it
// waits and the character sinks out. Headless tests, the road over every type and the frame bench share it.
#include <cstdint>
#include <memory>

#include "GameSetRoadSupport.h"
#include "gameset/games/ZadeDaduvAdar/ZadeDaduvAdarScene.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKView.h"

namespace zadedaduvadar {

// The scene point in the middle of the half to tap for the next board; nothing when there is none.
inline bool nextTapPoint(const ZadeDaduvAdarScene& scene, CGPoint& point) {
    const auto& sides = scene.boardDirectionArray();
    if (sides.size() < 2) return false;
    const CGSize size = scene.size();
    point = CGPointMake(sides[1] == "1" ? size.width * 0.75 : size.width * 0.25, size.height / 2);
    return true;
}

inline void tap(HostTestDriver& driver, const ZadeDaduvAdarScene& scene) {
    CGPoint point;
    if (!nextTapPoint(scene, point) || !scene.view()) return;
    const CGPoint window = scene.view()->convertPointToWindow(scene.convertPointToView(point));
    driver.touch(UITouchPhase::Began, window);
    driver.touch(UITouchPhase::Ended, window);
}

// Taps the next board's side every `everyFrames` frames while fewer than `levels` are climbed.
inline void play(HostTestDriver& driver, int frame, std::int64_t levels, int everyFrames = 12) {
    auto scene = std::dynamic_pointer_cast<ZadeDaduvAdarScene>(gamesettest::shownScene());
    if (!scene || scene->isGameOver() || scene->score() >= levels || frame % everyFrames != 0) return;
    tap(driver, *scene);
}

// Climbs at the column's pace for ever: taps whenever the board stood on has sunk below two fifths of the
// screen, so the figure stays in view however fast the column sinks.
inline void playAtPace(HostTestDriver& driver, int /*frame*/) {
    auto scene = std::dynamic_pointer_cast<ZadeDaduvAdarScene>(gamesettest::shownScene());
    if (!scene || scene->isGameOver() || scene->boardNodeArray().empty() || !scene->boardLayer()) return;
    const auto& board = scene->boardNodeArray().front();
    if (scene->convertPointFromNode(board->position(), *scene->boardLayer()).y < scene->size().height * 0.4)
        tap(driver, *scene);
}

} // namespace zadedaduvadar

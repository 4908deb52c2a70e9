#pragma once
// A scripted player of FillGrid (the grid of tiles): between jumps it looks at the octopuses' cells and
// swipes the character one tile towards the nearest tile without a board, through tiles that no octopus
// stands on or can hop to within its next hop; with no such step it waits, or steps off a tile an octopus
// can reach. From a chosen level on it walks into the nearest octopus instead, so that a road ends. The
// swipes are real touches on the host's view. Headless tests, the road over every type and the frame bench
// share it.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "GameSetRoadSupport.h"
#include "gameset/games/FillGrid/FillGridScene.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKView.h"

namespace fillgrid {

// The cell one step away in the direction (0 down, 1 up, 2 left, 3 right), or nothing off the grid.
inline std::optional<std::int64_t> step(const FillGridScene& scene, std::int64_t cell,
                                        std::int64_t direction) {
    if (!scene.judgeTheDirection(direction, cell)) return std::nullopt;
    return scene.nextTagWithCurrentTag(cell, direction);
}

inline bool hasBoard(const FillGridScene& scene, std::int64_t cell) {
    return cell >= 0 && std::size_t(cell) < scene.planconNodeArray().size() &&
           scene.planconNodeArray()[std::size_t(cell)]->childNodeWithName(FillGridScene::kBoardName);
}

inline std::int64_t distance(const FillGridScene& scene, std::int64_t a, std::int64_t b) {
    const std::int64_t columns = scene.boardSizeX();
    return std::abs(a % columns - b % columns) + std::abs(a / columns - b / columns);
}

// Whether an octopus stands on the cell (0) or can hop onto it next (1).
inline bool threatened(const FillGridScene& scene, std::int64_t cell) {
    for (const auto& octopus : scene.octopusNodeArray())
        if (distance(scene, FillGridScene::tagOf(*octopus), cell) <= 1) return true;
    return false;
}

// The direction the player swipes now, or nothing to wait.
inline std::optional<std::int64_t> chooseDirection(const FillGridScene& scene, bool seekOctopus) {
    const std::int64_t here = FillGridScene::tagOf(*scene.characterNode());
    if (seekOctopus) {
        std::optional<std::int64_t> best;
        std::int64_t bestDistance = 1 << 20;
        for (std::int64_t direction = 0; direction < 4; ++direction) {
            const auto next = step(scene, here, direction);
            if (!next) continue;
            for (const auto& octopus : scene.octopusNodeArray()) {
                const std::int64_t d = distance(scene, *next, FillGridScene::tagOf(*octopus));
                if (d < bestDistance) {
                    bestDistance = d;
                    best = direction;
                }
            }
        }
        return best;
    }
    // Breadth first over safe tiles to the nearest tile without a board; the first step taken.
    const std::int64_t cells = scene.boardSizeX() * scene.boardSizeY();
    std::vector<std::int64_t> firstStep(std::size_t(cells), -1);
    std::deque<std::int64_t> queue;
    for (std::int64_t direction = 0; direction < 4; ++direction) {
        const auto next = step(scene, here, direction);
        if (!next || threatened(scene, *next) || firstStep[std::size_t(*next)] >= 0) continue;
        firstStep[std::size_t(*next)] = direction;
        queue.push_back(*next);
    }
    while (!queue.empty()) {
        const std::int64_t cell = queue.front();
        queue.pop_front();
        if (!hasBoard(scene, cell)) return firstStep[std::size_t(cell)];
        for (std::int64_t direction = 0; direction < 4; ++direction) {
            const auto next = step(scene, cell, direction);
            if (!next || *next == here || threatened(scene, *next) || firstStep[std::size_t(*next)] >= 0)
                continue;
            firstStep[std::size_t(*next)] = firstStep[std::size_t(cell)];
            queue.push_back(*next);
        }
    }
    if (!threatened(scene, here)) return std::nullopt;
    // Cornered: any tile no octopus stands on.
    for (std::int64_t direction = 0; direction < 4; ++direction) {
        const auto next = step(scene, here, direction);
        if (!next) continue;
        bool occupied = false;
        for (const auto& octopus : scene.octopusNodeArray())
            occupied = occupied || FillGridScene::tagOf(*octopus) == *next;
        if (!occupied) return direction;
    }
    return std::nullopt;
}

// A swipe on the host's view in the direction, from the middle of the scene, within one frame.
inline void swipe(HostTestDriver& driver, const FillGridScene& scene, std::int64_t direction) {
    static constexpr CGPoint kSteps[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    const CGPoint middle = scene.view()->convertPointToWindow(
        scene.convertPointToView(CGPointMake(scene.size().width / 2, scene.size().height / 2)));
    const CGPoint step = kSteps[direction];
    driver.touch(UITouchPhase::Began, middle);
    for (int i = 1; i <= 3; ++i)
        driver.touch(UITouchPhase::Moved,
                     CGPointMake(middle.x + 20 * i * step.x, middle.y + 20 * i * step.y));
    driver.touch(UITouchPhase::Ended, CGPointMake(middle.x + 60 * step.x, middle.y + 60 * step.y));
}

// Plays the shown FillGrid scene: safely below `seekFrom`, into an octopus from that level on.
inline void playUntilLevel(HostTestDriver& driver, std::int64_t seekFrom) {
    auto scene = std::dynamic_pointer_cast<FillGridScene>(gamesettest::shownScene());
    if (!scene || !scene->view() || !scene->characterNode() || scene->isGameOver() || scene->isOneProcess() ||
        scene->isPassing() || scene->hasTopNode())
        return;
    if (auto direction = chooseDirection(*scene, scene->level() >= seekFrom))
        swipe(driver, *scene, *direction);
}

// Through level 0, then into an octopus in level 1.
inline void play(HostTestDriver& driver, int /*frame*/) {
    playUntilLevel(driver, 1);
}

// On the largest grid (level 9, 7 x 7 with five octopuses) with a character no octopus can catch: a game
// that runs for ever, jumping, laying boards and passing, for the frame bench.
inline void playLargestWithoutEnd(HostTestDriver& driver, int /*frame*/) {
    auto scene = std::dynamic_pointer_cast<FillGridScene>(gamesettest::shownScene());
    if (!scene) return;
    if (scene->level() != 9 && !scene->isPassing()) scene->startNextWithLevel(9);
    if (auto character = scene->characterNode(); character && character->physicsBody()) {
        character->physicsBody()->setCategoryBitMask(0);
        character->physicsBody()->setContactTestBitMask(0);
    }
    playUntilLevel(driver, 100);
}

} // namespace fillgrid

#pragma once
// A seeded scripted player of AcrossRoads (the road crossing): asked once a frame, it says whether its
// finger should be down. It watches every car's step between frames, then tries a few plans for the next two
// seconds (walk slowly, or hold and walk fast, switching once at a few moments) against the cars' bodies
// driving and wrapping as they do, and follows the plan that meets a car latest, or never. A hold needs the
// finger down for the long press's minimum before the figure speeds up; a release slows it at once. The
// seed breaks ties between plans that are all safe. Headless tests, the road over every type and the frame
// bench share it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "GameSetRoadSupport.h"
#include "foundation/UIInfo.h"
#include "gameset/games/AcrossRoads/AcrossRoadsScene.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/ui/UIScreen.h"

namespace acrossroads {

// Half the width and height of a body's rectangle, in points.
inline CGSize halfExtent(const SKPhysicsBody& body) {
    CGSize half{0, 0};
    for (const auto& shape : body.shapes())
        for (const auto& p : shape.points) {
            half.width = std::max(half.width, std::fabs(p.x));
            half.height = std::max(half.height, std::fabs(p.y));
        }
    return half;
}

// The walking speeds in points per second: the slow pace and the pace of a hold.
inline double slowSpeed() {
    return AcrossRoadsScene::kSlowSpeed / 768 * UIScreen::mainScreen().bounds().size.width;
}
inline double fastSpeed() {
    double speed = AcrossRoadsScene::kSlowSpeed;
    while (speed < AcrossRoadsScene::kFastBound)
        speed += AcrossRoadsScene::kSpeedUp;
    return speed / 768 * UIScreen::mainScreen().bounds().size.width;
}

class Player {
public:
    explicit Player(std::uint32_t seed) : random_(seed) {}

    // Whether the finger should be down now; call once a frame of 1/60 s, before the frame.
    bool wantsHold(const AcrossRoadsScene& scene) {
        const auto& figure = scene.characterNode();
        if (scene.isGameOver() || !figure || !figure->physicsBody()) return false;
        std::vector<Car> cars = watchCars(scene);
        if (!scene.isGameStart()) return false;

        double best = -1;
        std::vector<bool> bestHolds;
        for (const bool hold : {false, true})
            for (const double switchAt : kSwitchTimes) {
                const double meets = firstMeeting(scene, cars, hold, switchAt);
                if (meets > best) {
                    best = meets;
                    bestHolds.assign(1, hold);
                } else if (meets == best &&
                           std::find(bestHolds.begin(), bestHolds.end(), hold) == bestHolds.end()) {
                    bestHolds.push_back(hold);
                }
            }
        if (bestHolds.size() == 1) return holding_ = bestHolds.front();
        // Every first step is as good: keep the finger as it is, now and then changing it.
        if (std::uniform_real_distribution<double>(0, 1)(random_) < 0.02) holding_ = !holding_;
        return holding_;
    }

private:
    struct Car {
        double x, y, speed;
        CGSize half;
    };
    static constexpr double kHorizon = 2.0;
    static constexpr double kStep = 1.0 / 60;
    // A margin around both bodies, in points: the frames are coarser than the contacts.
    static constexpr double kMargin = 4;
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    static constexpr double kSwitchTimes[] = {0.2, 0.4, 0.7, 1.0, kNever};

    // The cars with their speeds from their steps since the last frame (a wrap or a new car: unknown, 0).
    std::vector<Car> watchCars(const AcrossRoadsScene& scene) {
        std::map<const SKNode*, double> seen;
        std::vector<Car> cars;
        const double layerY = scene.bgLayer() ? scene.bgLayer()->position().y : 0;
        const double maxStep = scene.size().width / 60;
        for (const auto& car : scene.itemNodeArray()) {
            const double x = car->position().x;
            seen[car.get()] = x;
            double speed = 0;
            if (auto it = lastX_.find(car.get()); it != lastX_.end() && std::fabs(x - it->second) <= maxStep)
                speed = (x - it->second) * 60;
            if (speed == 0) speed = lastSpeed_[car.get()];
            lastSpeed_[car.get()] = speed;
            if (car->physicsBody())
                cars.push_back({x, car->position().y + layerY, speed, halfExtent(*car->physicsBody())});
        }
        lastX_ = std::move(seen);
        std::erase_if(lastSpeed_, [&](const auto& entry) { return !lastX_.contains(entry.first); });
        return cars;
    }

    // When the figure first meets a car (seconds from now; infinity for never within the horizon) with the
    // finger down while `hold` until `switchAt`, then the other way.
    static double firstMeeting(const AcrossRoadsScene& scene, const std::vector<Car>& cars, bool hold,
                               double switchAt) {
        const auto& figure = *scene.characterNode();
        const CGSize figureHalf = halfExtent(*figure.physicsBody());
        const double layerY = scene.bgLayer() ? scene.bgLayer()->position().y : 0;
        const double figureX = figure.position().x;
        double figureY = figure.position().y + layerY;
        const double carWidth = scene.carInfo() ? scene.carInfo()->imageRect().size.width : 0;
        const double period = scene.size().width + carWidth;
        bool fast = scene.isLongPress();
        double heldFor = fast ? AcrossRoadsScene::kMinimumPressDuration : 0;
        for (double t = 0; t <= kHorizon; t += kStep) {
            const bool down = t < switchAt ? hold : !hold;
            heldFor = down ? heldFor + kStep : 0;
            fast = down && (fast || heldFor >= AcrossRoadsScene::kMinimumPressDuration);
            for (const auto& car : cars) {
                // The car's x, wrapped into [-w/2, W + w/2) as the scene wraps it.
                double x = car.x + car.speed * t + carWidth / 2;
                x = x - period * std::floor(x / period) - carWidth / 2;
                if (std::fabs(x - figureX) < car.half.width + figureHalf.width + kMargin &&
                    std::fabs(car.y - figureY) < car.half.height + figureHalf.height + kMargin)
                    return t;
            }
            figureY += (fast ? fastSpeed() : slowSpeed()) * kStep;
        }
        return kNever;
    }

    std::mt19937 random_;
    bool holding_ = false;
    std::map<const SKNode*, double> lastX_;
    std::map<const SKNode*, double> lastSpeed_;
};

// The player on the shown scene with the host's one finger at the scene's middle: a tap starts the walk,
// then the finger goes down and up as the player wants.
inline void play(HostTestDriver& driver, int frame) {
    static std::optional<Player> player;
    static bool down = false;
    if (frame == 0 || !player) {
        player.emplace(5);
        down = false;
    }
    auto scene = std::dynamic_pointer_cast<AcrossRoadsScene>(gamesettest::shownScene());
    if (!scene || !scene->view()) return;
    const CGPoint middle = scene->view()->convertPointToWindow(
        scene->convertPointToView(CGPointMake(scene->size().width / 2, scene->size().height / 2)));
    if (!scene->isGameStart() && !scene->isGameOver()) {
        driver.touch(UITouchPhase::Began, middle);
        driver.touch(UITouchPhase::Ended, middle);
        return;
    }
    const bool hold = player->wantsHold(*scene);
    if (hold != down) driver.touch(hold ? UITouchPhase::Began : UITouchPhase::Ended, middle);
    down = hold;
}

} // namespace acrossroads

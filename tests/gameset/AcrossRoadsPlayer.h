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
        const std::vector<Car> cars = watchCars(scene);
        if (!scene.isGameStart()) return false;

        // Plans that switch once; when every one of them meets a car, plans that switch twice.
        Choice choice;
        for (const bool hold : {false, true})
            for (int i = 1; i <= kSwitches; ++i)
                choice.consider(hold, firstMeeting(scene, cars, Plan{hold, switchTime(i), kNever}));
        for (int i = 1; i < kSwitches && choice.best < kNever; i += kCoarse)
            for (int j = i + kCoarse; j < kSwitches; j += kCoarse)
                for (const bool hold : {false, true})
                    choice.consider(hold,
                                    firstMeeting(scene, cars, Plan{hold, switchTime(i), switchTime(j)}));

        const bool was = holding_;
        if (choice.holds.size() == 1) {
            holding_ = choice.holds.front();
        } else if (std::uniform_real_distribution<double>(0, 1)(random_) < 0.02) {
            // Every first step is as good: keep the finger as it is, now and then changing it.
            holding_ = !holding_;
        }
        heldFrames_ = holding_ && was ? heldFrames_ + 1 : 0;
        return holding_;
    }

private:
    struct Car {
        double x, y, speed;
        CGSize half;
    };
    static constexpr double kHorizon = 3.0;
    static constexpr double kStep = 1.0 / 60;
    // A margin around both bodies, in points: the frames are coarser than the contacts.
    static constexpr double kMargin = 4;
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    // Plans switch at multiples of kSwitchStep within the horizon; twice-switching plans on every kCoarse-th.
    static constexpr double kSwitchStep = 0.05;
    static constexpr int kSwitches = int(kHorizon / kSwitchStep);
    static constexpr int kCoarse = 3;
    static double switchTime(int i) { return i >= kSwitches ? kNever : i * kSwitchStep; }

    // The finger down while `hold` until `first`, then the other way until `second`, then back.
    struct Plan {
        bool hold;
        double first, second;
        bool down(double t) const { return (t < first || t >= second) ? hold : !hold; }
    };
    // The first steps of the plans that meet a car latest.
    struct Choice {
        double best = -1;
        std::vector<bool> holds;
        void consider(bool hold, double meets) {
            if (meets > best) {
                best = meets;
                holds.assign(1, hold);
            } else if (meets == best && std::find(holds.begin(), holds.end(), hold) == holds.end()) {
                holds.push_back(hold);
            }
        }
    };

    // The cars with their speeds from their steps since the last frame (a wrap or a new car: unknown, 0).
    std::vector<Car> watchCars(const AcrossRoadsScene& scene) {
        std::map<const SKNode*, double> seen;
        std::vector<Car> cars;
        const double layerY = scene.bgLayer() ? scene.bgLayer()->position().y : 0;
        // A frame's step is at most a scene width a second; a wrap jumps more than a scene width.
        const double maxStep = scene.size().width / 2;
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

    // When the figure first meets a car (seconds from now; infinity for never within the horizon) on the
    // plan.
    double firstMeeting(const AcrossRoadsScene& scene, const std::vector<Car>& cars, const Plan& plan) const {
        const auto& figure = *scene.characterNode();
        const CGSize figureHalf = halfExtent(*figure.physicsBody());
        const double layerY = scene.bgLayer() ? scene.bgLayer()->position().y : 0;
        const double figureX = figure.position().x;
        double figureY = figure.position().y + layerY;
        const double carWidth = scene.carInfo() ? scene.carInfo()->imageRect().size.width : 0;
        const double period = scene.size().width + carWidth;
        bool fast = scene.isLongPress();
        // A finger already down speeds the figure up once it has rested the long press's minimum.
        double heldFor = fast ? AcrossRoadsScene::kMinimumPressDuration : holding_ ? heldFrames_ * kStep : 0;
        for (int step = 0; step * kStep <= kHorizon; ++step) {
            const double t = step * kStep;
            const bool down = plan.down(t);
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
    // Frames the finger has been down since it went down.
    int heldFrames_ = 0;
    std::map<const SKNode*, double> lastX_;
    std::map<const SKNode*, double> lastSpeed_;
};

// The driving player's finger: the player, whether the finger is down and where.
struct Finger {
    std::optional<Player> player;
    bool down = false;
    CGPoint at = CGPointZero;
};

inline Finger& finger() {
    static Finger state;
    return state;
}

// Lifts the finger when it is down: a test leaves no touch on the screen.
inline void lift(HostTestDriver& driver) {
    auto& f = finger();
    if (f.down) driver.touch(UITouchPhase::Ended, f.at);
    f.down = false;
}

// The player on the shown scene with the host's one finger at the scene's middle: a tap starts the walk,
// then the finger goes down and up as the player wants (and up once the game is over).
inline void play(HostTestDriver& driver, int frame) {
    auto& f = finger();
    if (frame == 0 || !f.player) {
        f.player.emplace(5);
        f.down = false;
    }
    auto scene = std::dynamic_pointer_cast<AcrossRoadsScene>(gamesettest::shownScene());
    if (!scene || !scene->view()) {
        lift(driver);
        return;
    }
    f.at = scene->view()->convertPointToWindow(
        scene->convertPointToView(CGPointMake(scene->size().width / 2, scene->size().height / 2)));
    if (!scene->isGameStart() && !scene->isGameOver()) {
        driver.touch(UITouchPhase::Began, f.at);
        driver.touch(UITouchPhase::Ended, f.at);
        return;
    }
    if (!f.player->wantsHold(*scene)) {
        lift(driver);
    } else if (!f.down) {
        driver.touch(UITouchPhase::Began, f.at);
        f.down = true;
    }
}

// The same for 14 seconds, then the finger lifted and the figure left to walk slowly into a car.
inline void playThenLetGo(HostTestDriver& driver, int frame) {
    if (frame < 14 * 60) {
        play(driver, frame);
    } else {
        lift(driver);
    }
}

// The same on a figure no car can end: a game that runs for ever, walking, scrolling and adding and dropping
// roads as a played one does, for the frame bench.
inline void playWithoutEnd(HostTestDriver& driver, int frame) {
    play(driver, frame);
    auto scene = std::dynamic_pointer_cast<AcrossRoadsScene>(gamesettest::shownScene());
    if (!scene || !scene->characterNode() || !scene->characterNode()->physicsBody()) return;
    scene->characterNode()->physicsBody()->setCategoryBitMask(0);
    scene->characterNode()->physicsBody()->setContactTestBitMask(0);
}

} // namespace acrossroads

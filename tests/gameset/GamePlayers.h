#pragma once
// Seeded scripted players of the game types, shared by the all-types road test and the per-game frame
// bench. A player is called once before every frame with the frame's number since the game opened; it reads
// the shown scene and touches the screen as a player would. Each keeps its game alive for a while; left
// alone afterwards, every game runs to its over scene.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "AcrossRoadsPlayer.h"
#include "DovodeDovePlayer.h"
#include "DozAvoPlayer.h"
#include "DozerOduzPlayer.h"
#include "FillGridPlayer.h"
#include "GameSetRoadSupport.h"
#include "RavavuRevPlayer.h"
#include "ReredazeDuroPlayer.h"
#include "RodorErezaPlayer.h"
#include "RuvoviRezaPlayer.h"
#include "RuvuvIvidPlayer.h"
#include "SprinkleOfPongPlayer.h"
#include "StuckAngles.h"
#include "UUPlayer.h"
#include "VaduziRarizPlayer.h"
#include "VovAzarPlayer.h"
#include "ZUREPlayer.h"
#include "ZadeDaduvAdarPlayer.h"
#include "ZaruVerePlayer.h"
#include "ZavizOzezorPlayer.h"
#include "ZivarOzPlayer.h"
#include "ZododozuvEdoPlayer.h"
#include "ZovorIviPlayer.h"
#include "engine/TavikSKView.h"
#include "engine/TavikSpriteNode.h"
#include "gameset/GameSetGameViewController.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/AABB/AABBScene.h"
#include "gameset/games/DaroriraRava/DaroriraRavaScene.h"
#include "gameset/games/DaroriraRava/EquationGenerator.h"
#include "gameset/games/DovodeDove/DovodeDoveScene.h"
#include "gameset/games/DozAvo/DozAvoScene.h"
#include "gameset/games/DozerOduz/DozerOduzScene.h"
#include "gameset/games/RarodUver/RarodUverScene.h"
#include "gameset/games/ReredazeDuro/ReredazeDuroScene.h"
#include "gameset/games/RidodOdiva/RidodOdivaScene.h"
#include "gameset/games/RududAduvozEduze/RududAduvozEduzeScene.h"
#include "gameset/games/RuvevoDavar/RuvevoDavarScene.h"
#include "gameset/games/RuvoviReza/RuvoviRezaScene.h"
#include "gameset/games/RuvuvIvid/RuvuvIvidScene.h"
#include "gameset/games/SprinkleOfPong/SprinkleOfPongScene.h"
#include "gameset/games/UU/UUScene.h"
#include "gameset/games/VovAzar/VovAzarScene.h"
#include "gameset/games/ZURE/ZUREScene.h"
#include "gameset/games/ZaruVere/ZaruVereScene.h"
#include "gameset/games/ZododozuvEdo/ZododozuvEdoScene.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKNode.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKView.h"

namespace gameplayers {

inline std::shared_ptr<GameSetGameViewController> host() {
    return std::dynamic_pointer_cast<GameSetGameViewController>(GameSetSharedObject::instance()->delegate());
}

using gamesettest::shownScene;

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

// The arrow player: closes the hint, then every third of a second swipes the current arrow's way from a
// seeded point, a seeded length (all within one frame: down, one move, up).
inline void playRidodOdiva(HostTestDriver& driver, int frame) {
    static std::mt19937 random(5);
    auto scene = std::dynamic_pointer_cast<RidodOdivaScene>(shownScene());
    if (!scene || frame % 20 != 0) return;
    if (auto hint = scene->hintNode()) {
        for (const auto& child : hint->children())
            if (auto close = std::dynamic_pointer_cast<TavikSpriteNode>(child)) touchNode(driver, close);
        return;
    }
    auto arrow = scene->currentArrow();
    if (!arrow || !scene->canTouch()) return;
    const auto d = std::size_t(arrow->userData()[RidodOdivaScene::kDirectionKey].asInt());
    std::uniform_real_distribution<double> unit(0, 1);
    const double x = 120 + 170 * unit(random);
    const double y = 250 + 200 * unit(random);
    const double length = 30 + 60 * unit(random);
    // Window points, y down: right, down, left, up.
    const double dx[4] = {1, 0, -1, 0};
    const double dy[4] = {0, 1, 0, -1};
    driver.touch(UITouchPhase::Began, CGPointMake(x, y));
    driver.touch(UITouchPhase::Moved, CGPointMake(x + dx[d] * length, y + dy[d] * length));
    driver.touch(UITouchPhase::Ended, CGPointMake(x + dx[d] * length, y + dy[d] * length));
}

// The colour-dot player: reads the colour ahead and keeps the dot on the tile of its colour.
inline void playRuvoviReza(HostTestDriver& driver, int /*frame*/) {
    static const RuvoviRezaPlayer player(1000000);
    auto scene = std::dynamic_pointer_cast<RuvoviRezaScene>(shownScene());
    if (scene && player.wantsTouch(*scene)) touchScreen(driver);
}

// The colour dot's end: one touch starts the game, then the dot falls onto the lower bar (at about frame 48)
// and the 500-dot burst runs for a second.
inline void endRuvoviReza(HostTestDriver& driver, int frame) {
    if (frame == 0) touchScreen(driver);
}

// The falling-stick-men player: a look every 12 frames, each lane due touched in turn.
inline void playReredazeDuro(HostTestDriver& driver, int frame) {
    auto scene = std::dynamic_pointer_cast<ReredazeDuroScene>(shownScene());
    if (!scene || frame % 12 != 0) return;
    const reredazeduro::Player player;
    for (std::int64_t lane : player.lanesToJump(*scene)) {
        const CGPoint point = reredazeduro::Player::windowPointOfLane(*scene, lane);
        driver.touch(UITouchPhase::Began, point);
        driver.touch(UITouchPhase::Ended, point);
    }
}

// The circle player: taps when the tests' seeded player wants to, keeping the circle on the boards.
inline void playDovodeDove(HostTestDriver& driver, int frame) {
    static std::optional<dovodedove::Player> player;
    if (frame == 0 || !player) player.emplace(3, std::numeric_limits<std::int64_t>::max());
    auto scene = std::dynamic_pointer_cast<DovodeDoveScene>(shownScene());
    if (scene && player->wantsTap(*scene)) touchScreen(driver);
}

// The same with the tap count held at 30, where every slope can still be ridden: a game that runs for ever.
inline void playDovodeDoveAtThirtyTaps(HostTestDriver& driver, int frame) {
    playDovodeDove(driver, frame);
    auto scene = std::dynamic_pointer_cast<DovodeDoveScene>(shownScene());
    if (scene && scene->tapTimes() > 30) scene->setTapTimes(30);
}

// The runner player: starts the game, then jumps each group of obstacles.
inline void playDozerOduz(HostTestDriver& driver, int frame) {
    static std::optional<dozeroduz::Player> player;
    if (frame == 0 || !player) player.emplace(3, std::numeric_limits<std::int64_t>::max());
    auto scene = std::dynamic_pointer_cast<DozerOduzScene>(shownScene());
    if (scene && player->wantsTouch(*scene)) touchScreen(driver);
}

// The Santa player: taps at the moment a jump would have the most room.
inline void playRuvuvIvid(HostTestDriver& driver, int /*frame*/) {
    auto scene = std::dynamic_pointer_cast<RuvuvIvidScene>(shownScene());
    if (scene && ruvuvividplayer::wantsJump(*scene, std::numeric_limits<std::int64_t>::max()))
        touchScreen(driver);
}

// The ring player: fires when every gap will lie on the ball's path as it passes.
inline void playZaruVere(HostTestDriver& driver, int frame) {
    static std::optional<zaruvereplayer::Player> player;
    if (frame == 0 || !player) player.emplace(5, std::numeric_limits<std::int64_t>::max());
    auto scene = std::dynamic_pointer_cast<ZaruVereScene>(shownScene());
    if (scene && player->wantsToFire(*scene)) touchScreen(driver);
}

// The same to level 12, then a shot into a ring.
inline void playZaruVereToLevel12(HostTestDriver& driver, int frame) {
    static std::optional<zaruvereplayer::Player> player;
    if (frame == 0 || !player) player.emplace(5, 12);
    auto scene = std::dynamic_pointer_cast<ZaruVereScene>(shownScene());
    if (scene && player->wantsToFire(*scene)) touchScreen(driver);
}

// The ring-pong player: meets the ball for `hits` hits, then reverses the racquet out of its way.
inline void playSprinkleOfPong(HostTestDriver& driver, int frame, std::int64_t hits) {
    static std::optional<sprinkleofpong::Player> player;
    if (frame == 0 || !player) player.emplace(hits);
    auto scene = std::dynamic_pointer_cast<SprinkleOfPongScene>(shownScene());
    if (scene && player->wantsTouch(*scene)) touchScreen(driver);
}

// Ten hits, then a miss.
inline void playSprinkleOfPongTenHits(HostTestDriver& driver, int frame) {
    playSprinkleOfPong(driver, frame, 10);
}

// Every ball met: a game that runs for ever.
inline void playSprinkleOfPongForever(HostTestDriver& driver, int frame) {
    playSprinkleOfPong(driver, frame, std::numeric_limits<std::int64_t>::max());
}

// The jumper's rhythm player: touches on a seeded beat until an obstacle or the fall ends the game.
inline void playVovAzar(HostTestDriver& driver, int frame) {
    static std::optional<vovazarplayer::RhythmPlayer> player;
    if (frame == 0 || !player) player.emplace(3);
    auto scene = std::dynamic_pointer_cast<VovAzarScene>(shownScene());
    if (scene && player->wantsTouch(*scene)) touchScreen(driver);
}

// The jumper resting under eight levels (levels 1 to 7 drawn at once above the scene's level 0): their
// obstacles turn and slide, and the passing and falling tests run, for as long as it is played. A jump from
// rest reaches level 0's obstacles, so it never touches.
inline void playVovAzarUnderEightLevels(HostTestDriver& /*driver*/, int frame) {
    auto scene = std::dynamic_pointer_cast<VovAzarScene>(shownScene());
    if (!scene || frame != 0) return;
    for (std::int64_t level = 1; level < 8; ++level)
        scene->drawBlockForLevel(level);
}

// The fruit player: throws when the fruit will be over the pen; never misses on purpose.
inline void playZURE(HostTestDriver& driver, int frame) {
    static std::optional<zureplayer::Player> player;
    if (frame == 0 || !player) player.emplace(std::numeric_limits<std::int64_t>::max());
    auto scene = std::dynamic_pointer_cast<ZUREScene>(shownScene());
    if (scene && player->wantsThrow(*scene)) touchScreen(driver);
}

// The same to a score of 20, then a throw with the fruit far off: the game ends.
inline void playZUREToTwenty(HostTestDriver& driver, int frame) {
    static std::optional<zureplayer::Player> player;
    if (frame == 0 || !player) player.emplace(20);
    auto scene = std::dynamic_pointer_cast<ZUREScene>(shownScene());
    if (scene && player->wantsThrow(*scene)) touchScreen(driver);
}

// The colour-strip player: swaps the tiles to match every pair until `goal` points, then misses one.
inline void playZavizOzezorTo(HostTestDriver& driver, std::int64_t goal) {
    auto scene = std::dynamic_pointer_cast<ZavizOzezor>(shownScene());
    if (scene && ZavizOzezorPlayer(goal).wantsTouch(*scene)) touchScreen(driver);
}

// Past two speed-ups, then a miss.
inline void playZavizOzezorThenMiss(HostTestDriver& driver, int /*frame*/) {
    playZavizOzezorTo(driver, 12);
}

// Every pair matched: a game that runs for ever.
inline void playZavizOzezorForever(HostTestDriver& driver, int /*frame*/) {
    playZavizOzezorTo(driver, std::numeric_limits<std::int64_t>::max());
}

// The globe player: strikes each black character under the UFO and lets the others ride past; after
// `points` strikes it stops, and the blacks riding past end the game.
inline void playVaduziRariz(HostTestDriver& driver, int /*frame*/, std::int64_t points) {
    auto scene = std::dynamic_pointer_cast<VaduziRarizScene>(shownScene());
    if (scene && vaduzirarizplayer::wantsTap(*scene, points)) touchScreen(driver);
}

// Ten strikes, then no more.
inline void playVaduziRarizToTen(HostTestDriver& driver, int frame) {
    playVaduziRariz(driver, frame, 10);
}

// Every black struck: a game that runs for ever.
inline void playVaduziRarizForever(HostTestDriver& driver, int frame) {
    playVaduziRariz(driver, frame, std::numeric_limits<std::int64_t>::max());
}

// The two-car player: takes every circle and dodges every obstacle until the score reaches the goal, then
// lets a circle by.
inline void playDozAvoTo(HostTestDriver& driver, std::int64_t goal) {
    auto scene = std::dynamic_pointer_cast<DozAvoScene>(shownScene());
    if (!scene) return;
    for (const auto touch : dozavoplayer::Player(goal).touches(*scene)) {
        if (touch == dozavoplayer::Touch::Play) {
            if (auto hint = scene->alertNode(); hint && !hint->nodes().empty())
                touchNode(driver, hint->nodes().front());
            continue;
        }
        const double x = scene->size().width * (touch == dozavoplayer::Touch::Left ? 0.25 : 0.75);
        const CGPoint point = windowPoint(CGPointMake(x, scene->size().height * 0.6));
        driver.touch(UITouchPhase::Began, point);
        driver.touch(UITouchPhase::Ended, point);
    }
}

inline void playDozAvo(HostTestDriver& driver, int /*frame*/) {
    playDozAvoTo(driver, std::numeric_limits<std::int64_t>::max());
}

inline void playDozAvoToTwenty(HostTestDriver& driver, int /*frame*/) {
    playDozAvoTo(driver, 20);
}

// ---- AABB: where the stuck items are, seen from the bottom of the target.

// The angles, in the scene's frame, of every item stuck in the target.
inline std::vector<double> aabbStuckAngles(const AABBScene& scene) {
    std::vector<double> angles;
    if (!scene.star()) return angles;
    const double turn = scene.star()->zRotation();
    if (scene.skinType() == 1) {
        for (const auto& needle : scene.supportNodes())
            angles.push_back(needle->zRotation() + turn);
    } else {
        for (const auto& child : scene.star()->children())
            if (child->name() == AABBScene::kStuckName)
                angles.push_back(std::atan2(child->position().y, child->position().x) + turn);
    }
    return angles;
}

// The closest a stuck item comes to the bottom of the target, in radians.
inline double aabbClearanceAtBottom(const AABBScene& scene) {
    return clearanceAtBottom(aabbStuckAngles(scene));
}

// Whether a shot now sticks as far from the others as a shot can (within `margin` radians).
inline bool aabbBottomIsClear(const AABBScene& scene, double margin = 0.03) {
    return bottomIsClear(aabbStuckAngles(scene), margin);
}

// The AABB player: fires whenever the bottom of the target is as clear as it gets.
inline void playAABB(HostTestDriver& driver, int /*frame*/) {
    auto scene = std::dynamic_pointer_cast<AABBScene>(shownScene());
    if (!scene || scene->isGameOver() || scene->ballInLaunch() || scene->hasTopNode()) return;
    if (aabbBottomIsClear(*scene)) touchScreen(driver);
}

// The same, at most one shot a second and a half: a game that keeps running for a long time.
inline void playAABBCalmly(HostTestDriver& driver, int frame) {
    if (frame % 90 < 60) return;
    auto scene = std::dynamic_pointer_cast<AABBScene>(shownScene());
    if (!scene || scene->isGameOver() || scene->ballInLaunch() || scene->hasTopNode()) return;
    if (aabbBottomIsClear(*scene, 0.01)) touchScreen(driver);
}

// The same for a while, then a shot straight into a stuck item.
inline void playAABBThenMiss(HostTestDriver& driver, int frame) {
    auto scene = std::dynamic_pointer_cast<AABBScene>(shownScene());
    if (frame < 600 || !scene || scene->isGameOver() || scene->ballInLaunch() || scene->hasTopNode()) {
        playAABB(driver, frame);
        return;
    }
    if (aabbClearanceAtBottom(*scene) < 0.05) touchScreen(driver);
}

// ---- UU

// The pen-group player: fires each group when its places are as clear as the turning fruit allows.
inline void playUU(HostTestDriver& driver, int frame) {
    static std::optional<uuplayer::Player> player;
    if (frame == 0 || !player) player.emplace();
    auto scene = std::dynamic_pointer_cast<UUScene>(shownScene());
    if (scene && player->wantsToFire(*scene)) touchScreen(driver);
}

// The same for ten seconds, then a group fired onto stuck pens (a level that has some).
inline void playUUThenMiss(HostTestDriver& driver, int frame) {
    static uuplayer::Player player, misser;
    if (frame == 0) player = misser = uuplayer::Player();
    auto scene = std::dynamic_pointer_cast<UUScene>(shownScene());
    if (!scene) return;
    // Both watch the fruit every frame, so either knows its speed when its turn comes.
    const bool fire = player.wantsToFire(*scene);
    const bool miss = misser.wantsToMiss(*scene);
    if ((frame < 600 || uuplayer::stuckAngles(*scene).empty()) ? fire : miss) touchScreen(driver);
}

// ---- ZododozuvEdo

// The pen player: fires whenever the pen will land as far from the stuck pens as it can; after `missFrom`
// frames it fires into a stuck pen instead.
inline void playZododozuvEdoUntil(HostTestDriver& driver, int frame, int missFrom, bool calmly) {
    static std::optional<zododozuvedoplayer::Player> player;
    if (frame == 0 || !player) player.emplace();
    auto scene = std::dynamic_pointer_cast<ZododozuvEdoScene>(shownScene());
    if (!scene) return;
    const bool fire = player->wantsToFire(*scene, frame < missFrom);
    // Calmly: at most one shot a second and a half.
    if (fire && (!calmly || frame % 90 >= 60)) touchScreen(driver);
}

// A game that keeps running for a long time.
inline void playZododozuvEdoCalmly(HostTestDriver& driver, int frame) {
    playZododozuvEdoUntil(driver, frame, std::numeric_limits<int>::max(), true);
}

// Ten seconds of play, then a shot into a stuck pen.
inline void playZododozuvEdoThenMiss(HostTestDriver& driver, int frame) {
    playZododozuvEdoUntil(driver, frame, 600, false);
}

// ---- ZovorIvi

// The orbit player: fires from just outside the blue circle whenever its ball will knock out a white segment
// or pass through to the red disc, from level `missLevel` on into a black segment instead; `mayPass` false
// keeps the level running.
inline void playZovorIviUntil(HostTestDriver& driver, std::int64_t missLevel, bool mayPass) {
    auto scene = std::dynamic_pointer_cast<ZovorIviScene>(shownScene());
    if (!scene) return;
    if (const auto point = zovoriviplayer::Player(missLevel, mayPass).wantsToFire(*scene)) {
        driver.touch(UITouchPhase::Began, windowPoint(*point));
        driver.touch(UITouchPhase::Ended, windowPoint(*point));
    }
}

// Through level 0 into level 1, then into a black segment.
inline void playZovorIviThenMiss(HostTestDriver& driver, int /*frame*/) {
    playZovorIviUntil(driver, 1, true);
}

// Knocking out white segments only: a level that keeps running.
inline void playZovorIviWithoutEnd(HostTestDriver& driver, int /*frame*/) {
    playZovorIviUntil(driver, std::numeric_limits<std::int64_t>::max(), false);
}

} // namespace gameplayers

#pragma once
// The colour swirl (types 8 "RodorEreza", 3 blocks, and 9 "RodorEreza+", 4 blocks): a ring of coloured
// blocks under a point from which balls in the block colours fall one after another. Each tap turns the
// ring one block clockwise; a ball landing on the block of its own colour scores and disappears, on any
// other block it ends the run with a one-second shake.
//
// The ring hangs from the swirl record: the top block's outer side lies on the record's top edge, centred
// on the screen; the record's spacing values are that side's length and the block thickness. Balls come at
// intervals drawn by how many turns the player needs between two of them, shorter as the score grows, and
// never fall faster than the ring's top edge measured in points from the top of the screen, per second.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gameset/games/RodorEreza/SwirlRingScene.h"

class RodorErezaScene : public SwirlRingScene {
public:
    static constexpr const char* kLayoutName = "crazy-swirl";
    static constexpr const char* kFontName = "Khmer UI Bold";
    // The ball-name and interval tables have a row for each of up to four turns between two balls, and the
    // ring needs a bottom angle above 0: 3 and 4 blocks are the counts the game defines.
    static constexpr std::int64_t kMinBlocks = 3;
    static constexpr std::int64_t kMaxBlocks = 4;
    static constexpr double kGravityStrength = 2;

    // A ball's name by its colour index (0 ... 3).
    static const std::string& ballName(std::int64_t colorIndex);
    // The wait range (seconds) before a ball that needs `turns` (0 ... 3) turns after the previous one.
    struct Interval {
        double min, max;
    };
    static Interval ballInterval(std::int64_t turns);
    // The interval's factor at a score: from 1 at 0 down to 0.8 at 30 and after.
    static double speedUpFactor(std::int64_t score);

    // Three blocks.
    [[nodiscard]] bool initWithSize(CGSize size) override;
    // False, logged, for a count outside 3 ... 4.
    [[nodiscard]] bool initWithSize(CGSize size, std::int64_t blockNum);

    // The building steps, in this order.
    virtual void decodeUI();
    virtual void drawBackground();
    virtual void drawContent();
    virtual void drawHead();
    virtual void drawBottom() {}
    virtual void initPhysics();

    // Makes a ball of the waiting colour at the ball record's place, then draws the next colour and wait.
    void drawBall();

    // Spawns a ball once the wait since the last one has passed (never while the tip is shown).
    void update(double currentTime) override;
    // Holds every ball's vertical speed within maxSpeed; a held ball loses its sideways speed.
    void didEvaluateActions() override;
    // A ball on the block of its colour scores and goes; on any other block the game ends.
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;

    // The ring's centre, radius and bottom angle (radians) from the swirl record.
    CGPoint ringCentre() const;
    double ringRadius() const;
    double bottomAngle() const;

    const std::array<UIColor, 8>& blockColors() const { return blockColors_; }
    const std::vector<std::shared_ptr<SKSpriteNode>>& balls() const { return balls_; }
    std::int64_t colorIndex() const { return colorIndex_; }
    double maxSpeed() const { return maxSpeed_; }
    double ballTimeInterval() const { return ballTimeInterval_; }
    double lastBallBirthTime() const { return lastBallBirthTime_; }
    double currentTime() const { return currentTime_; }
    const Info& blockInfo() const { return blockInfo_; }
    const Info& ballInfo() const { return ballInfo_; }

private:
    Info bgInfo_, scoreInfo_, tipInfo_, ballInfo_, blockInfo_;
    std::array<UIColor, 8> blockColors_;
    std::vector<std::shared_ptr<SKSpriteNode>> balls_;
    std::int64_t colorIndex_ = 0;
    double gravityStrength_ = kGravityStrength;
    double maxSpeed_ = 0;
    double ballTimeInterval_ = 0;
    double lastBallBirthTime_ = 0;
    double currentTime_ = 0;
};

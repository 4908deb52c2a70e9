#pragma once
// The bouncing ring (types 11 "DizedeVazore6", 12 "DizedeVazore7" and 13 "DizedeVazore8", with 6, 7 and 8
// blocks): one ball bounces at the centre of a ring of coloured blocks, always the same radius; each tap
// turns the ring one block clockwise. Each landing on the block of the ball's colour scores and gives the
// ball another colour, a few turns ahead; landing on any other block ends the run with a one-second shake.
//
// The ball keeps the speed of its first landing: gravity is set so that, from rest at the centre, it
// reaches the bottom block's inner face in the drop time of the block count, and its vertical speed is held
// at that first landing's from then on.
#include <array>
#include <cstdint>
#include <memory>

#include "gameset/games/RodorEreza/SwirlRingScene.h"

class DizedeVazoreScene : public SwirlRingScene {
public:
    static constexpr const char* kLayoutName = "twisty-bounce";
    static constexpr const char* kFontName = "Khmer UI Bold";
    // The block record's width is a block's outer side in a ring of this many; every ring has its radius.
    static constexpr std::int64_t kReferenceBlocks = 7;
    static constexpr std::int64_t kMaxBlocks = 8;
    // Fewer blocks close no ring round the ball.
    static constexpr std::int64_t kMinBlocks = 3;

    static double radiusByBlockWidth(double width, double anglePerRotation);
    static double blockWidthByRadius(double radius, double anglePerRotation);
    // The seconds the ball takes from the centre to the bottom block's inner face with n blocks (1 ... 8).
    static double ballDropDuration(std::int64_t blockNum);

    // The blocks of the game's types, 6, 7 and 8 in type order.
    static std::int64_t blockNumForType(GameSetGameType type) {
        return type - kGameSetGameTypeDizedeVazore6 + 6;
    }
    // False, logged, for a count outside 3 ... 8.
    [[nodiscard]] bool initWithSize(CGSize size, GameSetGameType type, std::int64_t blockNum);

    // The building steps, in this order.
    virtual void decodeUI();
    // The ring radius from the block record, and the record's width made that of this ring's blocks.
    void calcRadius();
    virtual void drawBackground();
    virtual void drawContent();
    virtual void drawHead();
    virtual void drawBottom() {}
    virtual void initPhysics();

    void update(double /*currentTime*/) override {}
    // After the first landing, holds the ball's vertical speed at that landing's.
    void didEvaluateActions() override;
    // Landings are judged once the tip has gone: the ball's colour scores and changes, another one ends.
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;

    const std::array<UIColor, 8>& blockColors() const { return blockColors_; }
    const std::shared_ptr<SKSpriteNode>& ball() const { return ball_; }
    std::int64_t colorIndex() const { return colorIndex_; }
    double radius() const { return radius_; }
    double ballDropDuration() const { return ballDropDuration_; }
    double gravityStrength() const { return gravityStrength_; }
    bool firstContact() const { return firstContact_; }
    double maxSpeed() const { return maxSpeed_; }
    const Info& blockInfo() const { return blockInfo_; }
    const Info& ballInfo() const { return ballInfo_; }

protected:
    // The ball stops where it is.
    void willEndGame() override;

private:
    Info bgInfo_, scoreInfo_, tipInfo_, ballInfo_, blockInfo_;
    std::array<UIColor, 8> blockColors_;
    std::shared_ptr<SKSpriteNode> ball_;
    std::int64_t colorIndex_ = 0;
    double radius_ = 0;
    double ballDropDuration_ = 0;
    double gravityStrength_ = 0;
    bool firstContact_ = true;
    double maxSpeed_ = 0;
};

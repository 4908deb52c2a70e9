#pragma once
// The ring on the chain. A circle is threaded on an endless chain of straight boards that scrolls from right
// to left, rising, falling or running level at random slopes. A tap makes the circle jump (the first one
// half as high); gravity pulls it down; every tap scores one. When a board touches one of the two small
// sensors just above and just below the circle's area, the game ends.
//
// The circle is two sprites at one place: [0] ("-a") under the boards carries the top sensor, [1] ("-b")
// over them the bottom sensor, so the boards seem to pass through it. Boards and their joint discs live in
// the scrolling layer (points; its y stays 0, so layer heights are scene heights). Physics units are the
// platform's: gravity in metres per second squared, impulses on the triangles' masses.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Probability.h"
#include "gameset/BasePlayScene.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class CGPath;
class SKAction;
class SKLabelNode;
class SKPhysicsBody;
class SKSpriteNode;
class SKTexture;

class DovodeDoveScene : public PlayScene<DovodeDoveScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "dovodeDove";
    static constexpr const char* kFontName = "BrandonGrotesque-Medium";
    static constexpr const char* kInitActionKey = "initAction";
    // Physics categories; a board meeting either sensor ends the game.
    static constexpr std::uint32_t kBoardCategory = 1;
    static constexpr std::uint32_t kTopSensorCategory = 2;
    static constexpr std::uint32_t kBottomSensorCategory = 4;
    // Direction indices of a board.
    static constexpr std::int64_t kFalling = 0;
    static constexpr std::int64_t kLevel = 1;
    static constexpr std::int64_t kRising = 2;
    // The chain is kept this far (points) beyond the screen's right edge.
    static constexpr double kChainLead = 10;

    // Mode 18 is the game; any other mode the dark variant, whose layer fades in and out.
    [[nodiscard]] bool initWithSize(CGSize size, std::int64_t mode);
    void didMoveToView(const std::shared_ptr<SKView>& view) override;

    // --- Building.
    void decodeUI();
    void drawBackground();
    void initPhysics();
    void initData();
    void initProbality();
    // The board and joint-disc textures, rendered by the view (nothing without one).
    void drawBoardTextures();
    void createAllMenuNode();
    void drawContent();
    void drawCircle();
    void circleRunInitAction();

    // --- The chain.
    void drawBoard();
    double boardLength() const;
    std::int64_t angleDirect() const;
    // The slope index drawn for the tap count, as its divisor (0 for none).
    std::int64_t angle() const;
    // The next board's slope in radians, positive rising to the right.
    double boardAngle();
    void drawBoardWithStarPosition(CGPoint start, double length, double angle);
    static CGPoint boardEndPositionWithStartPosition(CGPoint start, double angle, double length);

    // --- Play.
    void touchesBegan(const SKTouchSet& touches) override;
    void jumpCircle(double gravity);
    void update(double currentTime) override;
    void moveBg();
    // Boards until the chain reaches kChainLead beyond the right edge; answers how many were drawn.
    int tryDrawBoard();
    // Every board and disc that has left the screen at the left; answers how many went.
    int removeBoardNode();
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    void gameOver();
    void didSimulatePhysics() override;
    static std::shared_ptr<SKAction> darkAction();

    // --- State, for the host and tests.
    bool isGameStart() const { return gameStart_; }
    bool isGameOver() const { return runEnded(); }
    std::int64_t modeType() const { return modeType_; }
    std::int64_t tapTimes() const { return tapTimes_; }
    // For the slope rule's tests: the tap count it reads.
    void setTapTimes(std::int64_t taps) { tapTimes_ = taps; }
    std::int64_t lastDirect() const { return lastDirect_; }
    void setLastDirect(std::int64_t direct) { lastDirect_ = direct; }
    CGPoint startPosition() const { return startPosition_; }
    void setStartPosition(CGPoint position) { startPosition_ = position; }
    double boardThickness() const { return boardThickness_; }
    double circleRadius() const { return circleRadius_; }
    double gravity() const { return gravity_; }
    double impulseStength() const { return impulseStength_; }
    double bgMoveSpeed() const { return bgMoveSpeed_; }
    double maxYCoordinate() const { return maxYCoordinate_; }
    double minYCoordinate() const { return minYCoordinate_; }
    const std::shared_ptr<SKNode>& bgLayerNode() const { return bgLayerNode_; }
    const std::array<std::shared_ptr<SKSpriteNode>, 2>& circleNode() const { return circleNode_; }
    const std::shared_ptr<SKSpriteNode>& logoNode() const { return logoNode_; }
    const std::shared_ptr<SKSpriteNode>& tipNode() const { return tipNode_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    // Boards and joint discs, in the order drawn; a board is the one with a body.
    const std::vector<std::shared_ptr<SKSpriteNode>>& boardNodeArray() const { return boardNodeArray_; }
    const std::shared_ptr<SKTexture>& blockTexture() const { return blockTexture_; }
    const std::shared_ptr<SKTexture>& circleTexture() const { return circleTexture_; }
    // The weighted choices, for their tests.
    const Probability& probForDirectOne() const { return probForDirectOne_; }
    const Probability& probForDirectTwo() const { return probForDirectTwo_; }
    const Probability& probForDirectThree() const { return probForDirectThree_; }
    const Probability& probForTheSameDirect() const { return probForTheSameDirect_; }
    const Probability& probForLevelOne() const { return probForLevelOne_; }
    const Probability& probForLevelTwo() const { return probForLevelTwo_; }
    const Probability& probForLevelThree() const { return probForLevelThree_; }
    const Probability& probForLevelFour() const { return probForLevelFour_; }

private:
    static double screenHeight();
    std::shared_ptr<SKSpriteNode> drawCircleNodeWithCircleInfo(const ConstInfo& info, const CGPath& bodyPath);
    static CGPath drawCircleBobyWithInitYCoordinate(double from, double to);
    std::shared_ptr<SKPhysicsBody> drawBoardNodeBoby(double length) const;
    // The replacement for a level board that may not stand, or a slope-less rise or fall.
    void redrawDirection(std::int64_t& direct, std::int64_t& divisor) const;

    Info bgInfo_, logoInfo_, boardInfo_;
    std::array<Info, 2> circleInfo_;
    Info circleAreaInfo_, scoreLabelInfo_, tipsInfo_;
    std::shared_ptr<SKNode> bgLayerNode_;
    std::array<std::shared_ptr<SKSpriteNode>, 2> circleNode_;
    std::shared_ptr<SKSpriteNode> logoNode_, tipNode_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    double deltaTimeTime_ = 0;
    std::optional<double> lastUpdateTime_;
    CGPoint startPosition_ = CGPointZero;
    double boardThickness_ = 0;
    double circleRadius_ = 0;
    double gravity_ = 6;
    double impulseStength_ = 45;
    double bgMoveSpeed_ = 140;
    double maxYCoordinate_ = 0;
    double minYCoordinate_ = 0;
    std::int64_t lastDirect_ = kLevel;
    std::vector<std::shared_ptr<SKSpriteNode>> boardNodeArray_;
    std::shared_ptr<SKTexture> blockTexture_, circleTexture_;
    bool gameStart_ = false;
    std::int64_t modeType_ = 0;
    std::int64_t skinType_ = 0;
    std::int64_t tapTimes_ = 0;
    // Directions while taps <= 20, 21 to 40, above 40; the replacement direction (never level).
    Probability probForDirectOne_, probForDirectTwo_, probForDirectThree_, probForTheSameDirect_;
    // Slope indices while taps <= 19, 20 to 39, 40 to 59, 60 and more.
    Probability probForLevelOne_, probForLevelTwo_, probForLevelThree_, probForLevelFour_;
};

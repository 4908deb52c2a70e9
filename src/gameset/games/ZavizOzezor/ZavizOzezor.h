#pragma once
// ZavizOzezor (types 20 "ZavizOzezor" and 21 "ZavizOzezor+"), the rising colour strips. Two tiles hang side
// by side at the top, each in one colour of a palette pair; pairs of strips rise towards them at equal
// spacing. A tap swaps the tiles' colours. When a pair reaches the tiles' bottom edge, its right strip must
// have the right tile's colour: a point and the next pair, else the game ends. After a match the tiles take
// the next pair's colours, in a random order, whenever that pair comes from another palette entry. Every
// 10 points the strips speed up, down to a floor; type 21 starts faster and speeds up less.
//
// Lengths in points, times in seconds, speeds in points per second (y up). The strip spacing S is the
// "left-strip" record's vertical spacing; all strips hang in one layer that rises, never one by one.
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "platform/graphics/UIColor.h"

class SKLabelNode;
class SKShapeNode;
class TavikSpriteNode;

class ZavizOzezor : public PlayScene<ZavizOzezor> {
public:
    static constexpr const char* kLayoutName = "color-blocks";
    static constexpr const char* kFontName = "RittswoodRedStar_Regular_8";
    static constexpr const char* kTileName = "tile";
    static constexpr const char* kLeftStripName = "leftStrip";
    static constexpr const char* kRightStripName = "rightStrip";

    // Seconds a strip pair takes to rise one spacing at the start, by mode (single-precision, as written
    // for the game), and the floor the speed-ups stop at.
    static constexpr float kStartDuration = 0.909f;
    static constexpr float kStartDurationPlus = 0.667f;
    static constexpr double kMinDuration = 0.488;
    // Every this many points the strips speed up: by kEarlyStep more while the score is at most
    // kEarlyScore (mode 20 only), and by kStep each time.
    static constexpr std::int64_t kSpeedUpEvery = 10;
    static constexpr double kEarlyStep = 0.02;
    static constexpr std::int64_t kEarlyScore = 20;
    static constexpr double kStep = 0.04;
    // The tiles' slide in and out, the tile copies' interval and rise, the tap's half-flip.
    static constexpr double kSlideDuration = 1.2;
    static constexpr double kCopyInterval = 0.2;
    static constexpr double kCopyRise = 1.0;
    static constexpr double kCopyAlpha = 0.2;
    static constexpr double kFlipHalf = 0.05;
    static constexpr int kStripPairs = 6;
    static constexpr std::size_t kPaletteSize = 8;
    // The first pair starts this fraction of the screen height below its record.
    static constexpr double kStartDepth = 400.0 / 667.0;

    using ColorPair = std::pair<UIColor, UIColor>;

    // mode 20 or 21, the game type.
    [[nodiscard]] bool initWithSize(CGSize size, GameSetGameType mode);

    // ---- Building, in this order.
    void decodeUI();
    void drawBackground();
    void drawHead();
    void drawContent();
    void drawBottom() {}
    // The eight colour pairs.
    static std::array<ColorPair, kPaletteSize> allColorArray();
    // Slides the tiles in and starts the tile copies.
    void drawTiles();
    // One pair of tile copies, rising away from the tiles.
    void spawnTiles();
    // The first six strip pairs.
    void spawnStrips();
    // One more strip pair below the lowest.
    void addStrips();
    // The colours and palette index of the next strip pair by the interval rule, appended to the arrays.
    void nextStripColors();
    // Stops the node's actions and removes it.
    static void removeStripNode(const std::shared_ptr<SKNode>& node);

    // ---- Play.
    void update(double currentTime) override;
    // Strips that reached the tiles' bottom edge.
    void checkCollisions();
    // Any touch swaps the tiles' colours while the game runs.
    void touchesBegan(const SKTouchSet& touches) override;
    // Once: a new best under the type's name, the strips gone, the tiles leaving, then the over scene.
    void gameOver();

    // The seconds per spacing after a match reaching `score` (a multiple of 10), from `duration`.
    static double nextDuration(double duration, std::int64_t score, std::int64_t modeType);
    // The line strips are judged at: the tiles' bottom edge, in the world node.
    CGFloat judgeLine() const;
    // The top of a strip, in the world node.
    CGFloat stripTop(const SKNode& strip) const;
    CGFloat stripSpacing() const;

    std::int64_t modeType() const { return modeType_; }
    bool canTouch() const { return canTouch_; }
    bool isGameOver() const { return runEnded(); }
    double currentDuration() const { return currentDuration_; }
    void setCurrentDuration(double duration);
    double currentSpeed() const { return currentSpeed_; }
    std::int64_t interval() const { return interval_; }
    std::int64_t tileColorSign() const { return tileColorSign_; }
    const UIColor& leftTileColor() const { return leftTileColor_; }
    const UIColor& rightTileColor() const { return rightTileColor_; }
    // Oldest first: the colours [left, right] and the palette index of every pair in flight.
    const std::vector<ColorPair>& colorArray() const { return colorArray_; }
    const std::vector<std::int64_t>& colorSignArray() const { return colorSignArray_; }
    const std::array<ColorPair, kPaletteSize>& palette() const { return allColorArray_; }
    const std::shared_ptr<SKShapeNode>& worldNode() const { return worldNode_; }
    const std::shared_ptr<SKNode>& moveNode() const { return moveNode_; }
    const std::shared_ptr<TavikSpriteNode>& leftTile() const { return leftTile_; }
    const std::shared_ptr<TavikSpriteNode>& rightTile() const { return rightTile_; }
    const std::shared_ptr<TavikSpriteNode>& lastLeftStripNode() const { return lastLeftStripNode_; }
    const std::shared_ptr<TavikSpriteNode>& lastRightStripNode() const { return lastRightStripNode_; }
    const std::shared_ptr<SKLabelNode>& currentScoreNode() const { return currentScoreNode_; }
    const std::shared_ptr<TavikSpriteNode>& stringNode() const { return string_; }

private:
    // A strip of the record, named and coloured, in the strip layer `dy` from where its record puts it.
    std::shared_ptr<TavikSpriteNode> makeStrip(const ConstInfo& info, const char* name, CGFloat dy,
                                               const UIColor& color);
    // A tile's y at rest (its anchor is on its bottom edge): its record's top edge.
    static CGFloat restY(const ConstInfo& info);
    // A tile's flip on a tap: half-flip, then the colour its field holds by then, then back.
    void flipTile(const std::shared_ptr<TavikSpriteNode>& tile, bool left);
    void judge(const std::shared_ptr<SKNode>& strip);
    static void paintTile(TavikSpriteNode& tile, const UIColor& color);
    static long screenHeight();

    Info bgInfo_, leftStripInfo_, rightStripInfo_, leftTilesInfo_, rightTileInfo_, currentScoreInfo_,
        stringInfo_;
    std::shared_ptr<SKShapeNode> worldNode_;
    std::shared_ptr<SKNode> moveNode_;
    std::shared_ptr<TavikSpriteNode> leftTile_, rightTile_;
    std::shared_ptr<SKLabelNode> currentScoreNode_;
    std::shared_ptr<TavikSpriteNode> string_;
    std::shared_ptr<TavikSpriteNode> lastLeftStripNode_, lastRightStripNode_;

    UIColor leftTileColor_, rightTileColor_;
    std::array<ColorPair, kPaletteSize> allColorArray_;
    std::int64_t tileColorSign_ = 0;
    std::vector<ColorPair> colorArray_;
    std::vector<std::int64_t> colorSignArray_;
    std::int64_t interval_ = 2;
    double currentDuration_ = kStartDuration;
    double currentSpeed_ = 0;
    double lastUpdateTime_ = 0;
    double timeInterval_ = 0;
    bool canTouch_ = false;
    std::int64_t modeType_ = 0;
};

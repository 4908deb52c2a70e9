#pragma once
// What the pen-and-fruit games (ZododozuvEdo, UU, ZURE) share: the fruit that turns about its pivot with its
// pineapple crown, the animated pen and its body, sticking a pen into the turning fruit, the fruits' pass and
// fail pictures, the white burst where a pen lands, and the sounds the level games keep silent while this
// version is not yet live in the store. The turning schedule, the blink and the finale serve AABB's target as
// well.
//
//     auto fruit = PenFruit::drawFruit(appleInfo, scene);           // anchor on the pivot, z 1
//     auto pen = PenFruit::drawPen(penInfo, scene, penTextures);     // animating under "pen-animate"
//     PenFruit::movePen(pen, fruit, -std::numbers::pi / 2, radius, penTextures.front());
//
// Angles are radians in the scene's frame (0 to the right, counter-clockwise); lengths are points.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gameset/games/AABB/AABBConfig.h"
#include "platform/core/Value.h"
#include "platform/graphics/Geometry.h"

class SKAction;
class SKEmitterNode;
class SKNode;
class SKPhysicsBody;
class SKPhysicsContactDelegate;
class SKScene;
class SKSpriteNode;
class SKTexture;
class TavikScene;
class UIInfo;

namespace PenFruit {

inline constexpr const char* kPenAnimateKey = "pen-animate";
// Seconds a pen picture shows before the other.
inline constexpr double kPenFrameDuration = 0.25;
// The category of every pen body; pens never push each other (collision mask 0).
inline constexpr std::uint32_t kPenCategory = 1;

// ZododozuvEdo's two pen pictures.
inline constexpr const char* kZurePenPictures[2] = {"zure-pen0.png", "zure-pen1.png"};

// The pictures a fruit changes to: at a pass (UU) or a hit (ZURE), then at a fail or a miss.
struct FruitPictures {
    const char* pass;
    const char* fail;
};
inline constexpr FruitPictures kUUPineapplePictures{"uu-play-pineapple3", "uu-play-over-pineapple1"};
inline constexpr FruitPictures kUUApplePictures{"uu-play-apple1", "uu-play-over-apple"};
inline constexpr FruitPictures kZUREPineapplePictures{"uu-play-pineapple1", "uu-play-over-pineapple"};
inline constexpr FruitPictures kZUREApplePictures{"uu-play-apple1", "uu-play-over-apple"};

// [pass, fail] textures of the fruit showing: the apple's with `showApple`, the pineapple's otherwise.
std::vector<std::shared_ptr<SKTexture>> fruitTextures(bool showApple, const FruitPictures& pineapple,
                                                      const FruitPictures& apple);

// Textures of the named pictures, in order (a missing picture is logged and left out).
std::vector<std::shared_ptr<SKTexture>> textures(const std::vector<std::string>& names);
// UU's and ZURE's pen: one of three colours k, drawn from the random source: "uu-play-pen<k>-0" and "-1".
std::vector<std::string> randomPenImageNames();

// ---- The fruit

// A sprite from the record, added to the parent at z 1, turning about its pivot: the record's two spacing
// values, in screen points from the top left. nullptr without a record.
std::shared_ptr<SKSpriteNode> drawFruit(const std::shared_ptr<const UIInfo>& info,
                                        const std::shared_ptr<SKNode>& parent);
// The crown behind the fruit's body (z -1); its record's rectangle is relative to the fruit's.
std::shared_ptr<SKSpriteNode> addLeaf(const std::shared_ptr<SKSpriteNode>& fruit,
                                      const std::shared_ptr<const UIInfo>& info);
// The distance from the fruit's pivot down to the vertical middle of the record's rectangle, on a screen
// `screenHeight` points high.
double trackRadius(const UIInfo& info, const SKNode& fruit, double screenHeight);
// The fruit's turning: step i turns speeds[i] degrees a second for durations[i] seconds, the steps in order,
// for ever. nullptr when there is no step.
std::shared_ptr<SKAction> rotationSchedule(const ValueArray& speeds, const ValueArray& durations);
// The blink of a level of type 1, for ever: in 0.1 s, shown 0.5 s, out 0.1 s, hidden 0.5 s.
std::shared_ptr<SKAction> blinkForever();
// The target's end of a level: 0.6 s still, to three times its size in 0.4 s, to nothing in 0.4 s, then the
// block.
std::shared_ptr<SKAction> finale(std::function<void()> then);

// ---- The level games (AABB and ZododozuvEdo)

// A level of the table as a scene plays it: a stored index outside the table plays from the nearest level.
struct Level {
    std::int64_t index = 0;
    LevelParameter parameter;
    std::int64_t total = 0;
};
Level levelAt(std::int64_t storedIndex);
// An edge loop around the scene's frame, with precise collision, and the scene's contact delegate.
void addEdgeLoop(SKScene& scene, const std::shared_ptr<SKPhysicsContactDelegate>& delegate);
// The target still and fully shown at the level's end: its turning and its blink stopped.
void stopTarget(const std::shared_ptr<SKNode>& target);
// The target's finale, then the block; the block at once without a target.
void runFinale(const std::shared_ptr<SKNode>& target, std::function<void()> then);
// Asks the game host for the game menu.
void backToHome();

// ---- Pens

// A pen sprite from the record, added to the parent, showing the pictures in turn for ever under
// kPenAnimateKey.
std::shared_ptr<SKSpriteNode> drawPen(const std::shared_ptr<const UIInfo>& info,
                                      const std::shared_ptr<SKNode>& parent,
                                      const std::vector<std::shared_ptr<SKTexture>>& pictures);
// The pen body of ZododozuvEdo and ZURE: the outline of the picture at 0.6 of the pen's width and its full
// height; no gravity, no collision response, category kPenCategory, contacts with `contactTestMask`.
std::shared_ptr<SKPhysicsBody> penOutlineBody(const SKSpriteNode& pen,
                                              const std::shared_ptr<SKTexture>& picture,
                                              std::uint32_t contactTestMask);
// Sticks the pen into the fruit at `angle` (in the scene's frame, the fruit's turn taken off), `radius`
// from its pivot, pointing at it, behind the fruit (z -1): the pen leaves its parent, stops animating,
// shows `firstPicture` and turns with the fruit from then on. Its body stays.
void movePen(const std::shared_ptr<SKSpriteNode>& pen, const std::shared_ptr<SKSpriteNode>& fruit,
             double angle, double radius, const std::shared_ptr<SKTexture>& firstPicture);

// ---- Effects

// Eight white particles bursting out from the point for 0.3 s, at z 1000 in the parent. The emitter stays
// in the parent after its particles are spent.
std::shared_ptr<SKEmitterNode> addEmitterNode(const std::shared_ptr<SKNode>& parent, CGPoint point);

// Whether the level games play their voices: not while this version is not yet live in the store.
bool soundsAllowed();
// The sound through the scene's switch, unless this version is not yet live in the store.
void playSoundUnlessOffline(TavikScene& scene, const std::shared_ptr<SKAction>& sound);

} // namespace PenFruit

#pragma once
// The game set's shared settings-and-scores object: the engine's one shared object, with the over-scene
// kind, the sound actions every scene of the set plays (made once, at creation) and the names of the games.
//
// Names: the English and Chinese columns of the game table are the games' identities (best-score keys and
// leaderboard names) and never change. Only the name shown to the player (gameLocalizedNameByType) becomes
// the app's display name while the store presence reports an offline release.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/BaseSharedObject.h"
#include "gameset/GameSetGameType.h"

class SKAction;

// (getter, setter, bundle sound file), in declaration order.
#define TAVIK_GAMESET_SOUND_ACTIONS(X)                                                                       \
    X(clickSoundAction, setClickSoundAction, "click.wav")                                                    \
    X(deadSoundAction, setDeadSoundAction, "dead.wav")                                                       \
    X(getSoundAction, setGetSoundAction, "get.wav")                                                          \
    X(jumpSoundAction, setJumpSoundAction, "jump.wav")                                                       \
    X(hitSoundAction, setHitSoundAction, "hit.wav")                                                          \
    X(missSoundAction, setMissSoundAction, "miss.wav")                                                       \
    X(successSoundAction, setSuccessSoundAction, "success.mp3")                                              \
    X(failSoundAction, setFailSoundAction, "fail.mp3")                                                       \
    X(leftRightFallSoundAction, setLeftRightFallSoundAction, "left_right_fall.wav")                          \
    X(zadeDaduvAdarSoundAction, setZadeDaduvAdarSoundAction, "left_right_jump.wav")                          \
    X(stepBoxJumpSoundAction, setStepBoxJumpSoundAction, "steppy-box-jump.mp3")                              \
    X(stepBoxDeadSoundAction, setStepBoxDeadSoundAction, "steppy-box-dead.mp3")                              \
    X(dovodeDoveJumpSoundAction, setDovodeDoveJumpSoundAction, "dovodeDove-jump.wav")                        \
    X(dovodeDoveLoseSoundAction, setDovodeDoveLoseSoundAction, "dovodeDove-lose.wav")                        \
    X(zavizOzezorStartSoundAction, setZavizOzezorStartSoundAction, "zavizOzezor_start.mp3")                  \
    X(zavizOzezorCorrectSoundAction, setZavizOzezorCorrectSoundAction, "zavizOzezor_correct.mp3")            \
    X(zavizOzezorMissSoundAction, setZavizOzezorMissSoundAction, "zavizOzezor_miss.mp3")                     \
    X(reredazeDuroFallSoundAction, setReredazeDuroFallSoundAction, "reredazeDuro_fall.wav")                  \
    X(reredazeDuroJumpSoundAction, setReredazeDuroJumpSoundAction, "reredazeDuro_jump.wav")                  \
    X(zureClickSoundAction, setZureClickSoundAction, "zure-click.mp3")                                       \
    X(zureFailSoundAction, setZureFailSoundAction, "zure-fail.mp3")                                          \
    X(zureSuccessSoundAction, setZureSuccessSoundAction, "zure-success.mp3")                                 \
    X(zureHitSoundAction, setZureHitSoundAction, "zure-hit.mp3")                                             \
    X(zureAppleSoundAction, setZureAppleSoundAction, "zure-apple-start.mp3")                                 \
    X(zurePineappleSoundAction, setZurePineappleSoundAction, "zure-pineapple-start.mp3")                     \
    X(zivarOzExplodeSoundAction, setZivarOzExplodeSoundAction, "level-me-explode.mp3")                       \
    X(zivarOzBalloonPopSoundAction, setZivarOzBalloonPopSoundAction, "level-me-balloon-pop.mp3")             \
    X(zivarOzFallSoundAction, setZivarOzFallSoundAction, "level-me-fall.mp3")

class BaseGameSetSharedObject : public BaseSharedObject {
public:
    using Action = std::shared_ptr<SKAction>;

    static constexpr int kSoundActionCount = 28;

    // The shared object; made (as this class) when none exists yet.
    static std::shared_ptr<BaseGameSetSharedObject> instance();

    // Makes the sound actions of the table.
    void initSoundEffect();

    // The columns of the game table; nullopt for a type outside 0...36.
    static std::optional<std::string> gameEnglishNameByType(GameSetGameType type);
    static std::optional<std::string> gameChineseNameByType(GameSetGameType type);
    // The name shown to the player: Chinese or English by the interface language, the app's display name
    // during an offline release. nullopt (logged "Game name is nil...") for an unknown type.
    static std::optional<std::string> gameLocalizedNameByType(GameSetGameType type);
    // The English name with a trailing "+" written "Plus", after the prefix and "." when one is given.
    static std::optional<std::string> gameLeaderboardNameByType(GameSetGameType type,
                                                                const std::optional<std::string>& prefix);

    std::int64_t overSceneType() const { return overSceneType_; }
    void setOverSceneType(std::int64_t type) { overSceneType_ = type; }

    // The bundle sound file of each action, in declaration order.
    static const char* soundFileName(int index);
    // How many times a shared object made its sound actions (tests).
    static int soundEffectInitCount();

#define TAVIK_DECLARE_SOUND_ACTION(getter, setter, file)                                                     \
    const Action& getter() const {                                                                           \
        return getter##_;                                                                                    \
    }                                                                                                        \
    void setter(Action action) {                                                                             \
        getter##_ = std::move(action);                                                                       \
    }
    TAVIK_GAMESET_SOUND_ACTIONS(TAVIK_DECLARE_SOUND_ACTION)
#undef TAVIK_DECLARE_SOUND_ACTION

    // Forgets the shared object (tests).
    static void resetForTesting();

protected:
    // Makes `candidate` the shared object when none exists and answers the shared game-set object.
    static std::shared_ptr<BaseGameSetSharedObject>
    adopt(const std::shared_ptr<BaseGameSetSharedObject>& candidate);

private:
    std::int64_t overSceneType_ = 1;
#define TAVIK_DECLARE_SOUND_FIELD(getter, setter, file) Action getter##_;
    TAVIK_GAMESET_SOUND_ACTIONS(TAVIK_DECLARE_SOUND_FIELD)
#undef TAVIK_DECLARE_SOUND_FIELD
};

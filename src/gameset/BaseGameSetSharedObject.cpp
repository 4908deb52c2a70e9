/*
 * Hands out one game-set object per process and turns game types into names. instance() offers a
 * fresh candidate to adopt(), which registers it with BaseSharedObject or answers with the object
 * already in use; only a candidate that is kept gets its sound actions made. The name functions
 * check the type before they index the game table, and the localized and leaderboard names are
 * built from the results of the plain ones.
 */
#include "gameset/BaseGameSetSharedObject.h"

#include "appshell/Lauvio.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/sprite/SKAction.h"

namespace {

constexpr const char* kSoundFiles[] = {
#define TAVIK_SOUND_FILE(getter, setter, file) file,
    TAVIK_GAMESET_SOUND_ACTIONS(TAVIK_SOUND_FILE)
#undef TAVIK_SOUND_FILE
};
// A row added to the sound table without raising kSoundActionCount stops the build here;
// soundFileName relies on the match for its bounds check.
static_assert(std::size(kSoundFiles) == BaseGameSetSharedObject::kSoundActionCount);

int& soundEffectInits() {
    static int count = 0;
    return count;
}

// A game-set object kept apart when the engine's shared object was made as a plain one first.
std::shared_ptr<BaseGameSetSharedObject>& detached() {
    static std::shared_ptr<BaseGameSetSharedObject> object;
    return object;
}

} // namespace

// Every call builds a candidate, which is dropped when an object already exists, so the
// constructor must stay cheap and free of side effects.
std::shared_ptr<BaseGameSetSharedObject> BaseGameSetSharedObject::instance() {
    return adopt(std::make_shared<BaseGameSetSharedObject>());
}

std::shared_ptr<BaseGameSetSharedObject>
BaseGameSetSharedObject::adopt(const std::shared_ptr<BaseGameSetSharedObject>& candidate) {
    if (auto existing = BaseSharedObject::existingInstance()) {
        if (auto gameSet = std::dynamic_pointer_cast<BaseGameSetSharedObject>(existing)) return gameSet;
        // The settings and scores live in user defaults, so a second object reads and writes the same
        // state; it is made once and kept.
        if (!detached()) {
            TLOG_ERROR("[GameSetSharedObject] The shared object was made before the game set's; using a "
                       "separate game-set object");
            // Both settings are taken over from the plain object, so that the separate one works
            // on the same defaults with the same leaderboard prefix.
            candidate->setDefaults(existing->defaults());
            candidate->setLeaderboardIDPrefix(existing->leaderboardIDPrefix());
            candidate->overSceneType_ = 1;
            candidate->initSoundEffect();
            detached() = candidate;
        }
        return detached();
    }
    BaseSharedObject::init(candidate);
    candidate->overSceneType_ = 1;
    candidate->initSoundEffect();
    return candidate;
}

void BaseGameSetSharedObject::initSoundEffect() {
    ++soundEffectInits();
#define TAVIK_MAKE_SOUND_ACTION(getter, setter, file) getter##_ = SKAction::playSoundFileNamed(file, false);
    TAVIK_GAMESET_SOUND_ACTIONS(TAVIK_MAKE_SOUND_ACTION)
#undef TAVIK_MAKE_SOUND_ACTION
}

const char* BaseGameSetSharedObject::soundFileName(int index) {
    if (index < 0 || index >= kSoundActionCount) return nullptr;
    return kSoundFiles[index];
}

int BaseGameSetSharedObject::soundEffectInitCount() {
    return soundEffectInits();
}

std::optional<std::string> BaseGameSetSharedObject::gameEnglishNameByType(GameSetGameType type) {
    if (!isGameSetGameType(type)) return std::nullopt;
    return std::string(kGameSetGameNamesTable[std::size_t(type)].english);
}

std::optional<std::string> BaseGameSetSharedObject::gameChineseNameByType(GameSetGameType type) {
    if (!isGameSetGameType(type)) return std::nullopt;
    return std::string(kGameSetGameNamesTable[std::size_t(type)].chinese);
}

std::optional<std::string> BaseGameSetSharedObject::gameLocalizedNameByType(GameSetGameType type) {
    auto name = UIInfo::isChinese() ? gameChineseNameByType(type) : gameEnglishNameByType(type);
    // Checked before the offline release, so an unknown type gives nullopt there too.
    if (!name) {
        TLOG_ERROR("Game name is nil...");
        return std::nullopt;
    }
    // An offline release shows the app's name in place of the game's; the keys above stay the game's.
    if (Lauvio::sharedInstance().offlineRelease()) return Lauvio::applicationName();
    return name;
}

std::optional<std::string>
BaseGameSetSharedObject::gameLeaderboardNameByType(GameSetGameType type,
                                                   const std::optional<std::string>& prefix) {
    auto name = gameEnglishNameByType(type);
    if (!name) return std::nullopt;
    // Only the last character is replaced: "Abc+" with prefix "set" gives "set.AbcPlus", while a
    // "+" inside the name stays.
    if (!name->empty() && name->back() == '+') {
        name->pop_back();
        name->append("Plus");
    }
    if (prefix) return *prefix + "." + *name;
    return name;
}

void BaseGameSetSharedObject::resetForTesting() {
    BaseSharedObject::resetForTesting();
    // Without this, a plain shared object made first in the next test would bring back the old
    // separate object with its state.
    detached().reset();
    soundEffectInits() = 0;
}

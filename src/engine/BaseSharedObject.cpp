/*
 * Fills one process-wide slot with the first object set up and passes its settings straight
 * through to user defaults. instance() goes through init() when the slot is empty, so a plain
 * object and one built by a subclass get the same setup. Switches, counters and scores have no
 * copy in the object, so a change shows at the next read through the same store. The environment
 * flag's key contains environmentVersion_, so the version has to be set before that flag is read
 * or written.
 */
#include "engine/BaseSharedObject.h"

#include <fmt/format.h>

#include "appshell/TavikAppDelegate.h"
#include "engine/BaseGameViewControllerDelegate.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

namespace {

// Never destroyed: the shared object lives as long as the process, and the host controller it holds must
// not be torn down among the static destructors at exit.
std::shared_ptr<BaseSharedObject>& shared() {
    static auto* object = new std::shared_ptr<BaseSharedObject>();
    return *object;
}

// Joins with one underscore: "run" and "score" give "run_score". The split can't be recovered, as
// "a_b" with "c" and "a" with "b_c" both give "a_b_c".
std::string joinedKey(const std::string& key, const std::string& subKey) {
    return fmt::format("{}_{}", key, subKey);
}

} // namespace

// The store is borrowed, not owned. Setting it here lets the accessors work on an object that
// hasn't been through init().
BaseSharedObject::BaseSharedObject() : defaults_(&UserDefaults::standardUserDefaults()) {}

BaseSharedObject::~BaseSharedObject() = default;

// Registered values are fallbacks for keys with nothing stored, so a switch the player turned off
// stays off. The environment key is registered without a version suffix.
void BaseSharedObject::registerDefaults() {
    UserDefaults::standardUserDefaults().registerDefaults({
        {kBaseSharedEnvironmentBuiltKey, false},
        {kBaseSharedGamePlayedCountKey, 0},
        {kBaseSharedSoundSwitchKey, true},
        {kBaseSharedMusicSwitchKey, true},
        {kBaseSharedGuideKey, false},
    });
}

std::shared_ptr<BaseSharedObject> BaseSharedObject::instance() {
    if (auto existing = shared()) return existing;
    return init(std::make_shared<BaseSharedObject>());
}

std::shared_ptr<BaseSharedObject> BaseSharedObject::existingInstance() {
    return shared();
}

std::shared_ptr<BaseSharedObject> BaseSharedObject::init(const std::shared_ptr<BaseSharedObject>& candidate) {
    registerDefaults();
    // The first object keeps its dynamic type and state; a later candidate is returned to its
    // caller's care unmodified.
    if (auto existing = shared()) return existing;
    // A null candidate leaves the slot empty, so a later call can still fill it.
    if (!candidate) return nullptr;
    // These resets override what a subclass constructor put in the same fields; delegate_ is left
    // as it was.
    candidate->defaults_ = &UserDefaults::standardUserDefaults();
    candidate->environmentVersion_.clear();
    candidate->resourceDatas_.clear();
    auto appDelegate = TavikAppDelegate::sharedDelegate();
    if (appDelegate && appDelegate->leaderboardID()) {
        candidate->leaderboardIDPrefix_ = appDelegate->leaderboardID();
    } else {
        TLOG_WARN("Please assign leaderboard id in AppDelegate...");
        candidate->leaderboardIDPrefix_.reset();
    }
    // Stored last, after the fields above have their starting values.
    shared() = candidate;
    return candidate;
}

void BaseSharedObject::resetForTesting() {
    // Drops just the slot's reference: other holders keep their object alive, and stored defaults
    // remain.
    shared().reset();
}

bool BaseSharedObject::synchronize() {
    return defaults_->synchronize();
}

bool BaseSharedObject::soundEnabled() {
    return defaults_->boolForKey(kBaseSharedSoundSwitchKey);
}

void BaseSharedObject::setSoundEnabled(bool enabled) {
    defaults_->setBool(kBaseSharedSoundSwitchKey, enabled);
}

bool BaseSharedObject::musicEnabled() {
    return defaults_->boolForKey(kBaseSharedMusicSwitchKey);
}

void BaseSharedObject::setMusicEnabled(bool enabled) {
    defaults_->setBool(kBaseSharedMusicSwitchKey, enabled);
}

bool BaseSharedObject::guided() {
    return defaults_->boolForKey(kBaseSharedGuideKey);
}

void BaseSharedObject::setGuided(bool guided) {
    defaults_->setBool(kBaseSharedGuideKey, guided);
}

bool BaseSharedObject::changeSoundSwitch() {
    const bool enabled = !soundEnabled();
    setSoundEnabled(enabled);
    return enabled;
}

bool BaseSharedObject::changeMusicSwitch() {
    const bool enabled = !musicEnabled();
    setMusicEnabled(enabled);
    return enabled;
}

std::int64_t BaseSharedObject::gamePlayedCount() {
    return defaults_->integerForKey(kBaseSharedGamePlayedCountKey);
}

void BaseSharedObject::setGamePlayedCount(std::int64_t count) {
    defaults_->setInteger(kBaseSharedGamePlayedCountKey, count);
}

bool BaseSharedObject::environmentBuilt() {
    // The version is appended with no separator: "2" gives "ENVIRONMENT_BUILT2". A new version
    // thus reads a different flag and doesn't inherit the old one's.
    return defaults_->boolForKey(kBaseSharedEnvironmentBuiltKey + environmentVersion_);
}

void BaseSharedObject::setEnvironmentBuilt(bool built) {
    defaults_->setBool(kBaseSharedEnvironmentBuiltKey + environmentVersion_, built);
}

std::int64_t BaseSharedObject::valueForKey(const std::string& key, const std::string& subKey) {
    return defaults_->integerForKey(joinedKey(key, subKey));
}

void BaseSharedObject::setValue(std::int64_t value, const std::string& key, const std::string& subKey) {
    defaults_->setInteger(joinedKey(key, subKey), value);
}

std::int64_t BaseSharedObject::scoreForKey(const std::string& name) {
    return valueForKey(name, "score");
}

// Overwrites without comparing, so a lower score replaces a higher one. setScore(50, "run") writes
// 50 under "run_score".
void BaseSharedObject::setScore(std::int64_t score, const std::string& name) {
    setValue(score, name, "score");
}

std::optional<std::string> BaseSharedObject::lastDisplayScene() {
    return defaults_->stringForKey(kBaseSharedLastDisplaySceneKey);
}

void BaseSharedObject::setLastDisplayScene(const std::optional<std::string>& name) {
    if (name) {
        defaults_->setObject(kBaseSharedLastDisplaySceneKey, *name);
    } else {
        // No name removes the entry instead of storing an empty string, which keeps "no scene"
        // distinct from a scene name.
        defaults_->removeObjectForKey(kBaseSharedLastDisplaySceneKey);
    }
}

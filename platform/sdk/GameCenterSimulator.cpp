/*
 * Holds the state behind the simulated Game Center in one shared object. Sign-in settings come
 * from a JSON script and scores and achievements from a property list, each read from disk on
 * first need. Requests take scripted errors from here, reports merge their values into the store
 * and write it out, and both requests and callbacks are added to a call log that tests can query.
 */
#include "platform/sdk/GameCenterSimulator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Value.h"

namespace {

// The store keeps a best score a board and a percentage an achievement for each player: kilobytes. Every
// change writes it whole, so it is held to these, read or written.
constexpr PropertyList::Limits kStoreLimits{std::size_t(1) << 20, 20'000};

} // namespace

GameCenterSimulator& GameCenterSimulator::sharedInstance() {
    static GameCenterSimulator simulator;
    return simulator;
}

void GameCenterSimulator::readScriptOnce() {
    if (scriptRead_) return;
    // Set before the file is looked for, so a missing or unreadable script is not tried again on
    // every access.
    scriptRead_ = true;
    const std::string path = FileSystem::joinPath(Sandbox::dataDirectory(), kScriptFileName);
    if (!FileSystem::fileExists(path)) return;
    auto root = PropertyList::readJSONFile(path);
    if (!root || !root->isDictionary()) {
        TLOG_ERROR("[GameCenterSimulator] Script file[{}] unreadable, Game Center keeps its defaults", path);
        return;
    }
    const auto& script = root->dictionary();
    // An absent key gives nothing silently, while a value of the wrong type is logged; either way
    // the current setting stays.
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = script.find(key);
        if (it == script.end()) return std::nullopt;
        if (!it->second.isString()) {
            TLOG_ERROR("[GameCenterSimulator] Script file[{}]: \"{}\" must be a string", path, key);
            return std::nullopt;
        }
        return it->second.string();
    };
    if (auto mode = text("signIn")) {
        if (*mode == "signedIn")
            signIn_ = SignIn::SignedIn;
        else if (*mode == "needsInput")
            signIn_ = SignIn::NeedsInput;
        else if (*mode == "fail")
            signIn_ = SignIn::Fail;
        else
            TLOG_ERROR("[GameCenterSimulator] Script file[{}]: unknown sign-in[{}]", path, *mode);
    }
    if (auto id = text("playerID"); id && !id->empty()) playerID_ = *id;
    if (auto name = text("alias"); name && !name->empty()) alias_ = *name;
    // Codes are held to 1 through 100, so 0 becomes 1 and 250 becomes 100. A value that is not an
    // integer is ignored.
    if (auto it = script.find("errorCode"); it != script.end() && it->second.isInteger())
        signInErrorCode_ = int(std::clamp<std::int64_t>(it->second.asInt(), 1, 100));
    if (auto it = script.find("delay"); it != script.end()) {
        // Zero is allowed. Booleans, negative numbers and non-finite values leave the delay as it
        // was.
        if (it->second.isNumber() && !it->second.isBool() && std::isfinite(it->second.asDouble()) &&
            it->second.asDouble() >= 0)
            delay_ = it->second.asDouble();
        else
            TLOG_ERROR("[GameCenterSimulator] Script file[{}]: \"delay\" must be seconds", path);
    }
}

GameCenterSimulator::SignIn GameCenterSimulator::signIn() {
    readScriptOnce();
    return signIn_;
}

void GameCenterSimulator::setSignIn(SignIn mode, int errorCode) {
    // The script is read before the new values are set; otherwise the first getter would read it
    // later and overwrite them. The other setters for scripted settings do the same.
    readScriptOnce();
    signIn_ = mode;
    signInErrorCode_ = errorCode;
}

int GameCenterSimulator::signInErrorCode() {
    readScriptOnce();
    return signInErrorCode_;
}

const std::string& GameCenterSimulator::playerID() {
    readScriptOnce();
    return playerID_;
}

const std::string& GameCenterSimulator::alias() {
    readScriptOnce();
    return alias_;
}

void GameCenterSimulator::setPlayer(std::string playerID, std::string alias) {
    readScriptOnce();
    playerID_ = std::move(playerID);
    alias_ = std::move(alias);
}

double GameCenterSimulator::delay() {
    readScriptOnce();
    return delay_;
}

void GameCenterSimulator::setDelay(double seconds) {
    readScriptOnce();
    // Negative, infinite and NaN delays become 0, so the run loop gets a finite, non-negative
    // time.
    delay_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void GameCenterSimulator::failNextReports(int count, int code) {
    // A negative count means none. With a count of 2, the next two reports that reach
    // takeReportError fail and the third goes through.
    failingReports_ = std::max(0, count);
    reportErrorCode_ = code;
}

void GameCenterSimulator::failNextLoad(int code) {
    loadErrorCode_ = code;
}

void GameCenterSimulator::addKnownPlayer(const std::string& playerID, const std::string& alias) {
    knownPlayers_[playerID] = alias;
}

std::optional<std::string> GameCenterSimulator::aliasOf(const std::string& playerID) {
    // The local player is answered first, so an entry in knownPlayers_ with the same identifier
    // does not replace the current alias.
    if (playerID == this->playerID()) return alias();
    auto it = knownPlayers_.find(playerID);
    if (it == knownPlayers_.end()) return std::nullopt;
    return it->second;
}

std::optional<GKError> GameCenterSimulator::takeReportError() {
    if (failingReports_ <= 0) return std::nullopt;
    --failingReports_;
    return GKError::withCode(reportErrorCode_);
}

std::optional<GKError> GameCenterSimulator::takeLoadError() {
    if (!loadErrorCode_) return std::nullopt;
    // Copied before the reset, since the error is meant for one load only.
    const int code = *loadErrorCode_;
    loadErrorCode_.reset();
    return GKError::withCode(code);
}

std::string GameCenterSimulator::storePath() const {
    return FileSystem::joinPath(Sandbox::dataDirectory(), kStoreFileName);
}

void GameCenterSimulator::loadStoreOnce() {
    if (storeLoaded_) return;
    // Set before reading, so a missing or damaged store leaves empty maps and is not read again
    // until a reset.
    storeLoaded_ = true;
    const std::string path = storePath();
    if (!FileSystem::fileExists(path)) return;
    // An unreadable store is kept aside, so the next save does not overwrite the scores in it unseen.
    std::string reason;
    auto bytes = FileSystem::readFile(path, kStoreLimits.bytes, &reason);
    auto root = bytes ? PropertyList::fromData(*bytes, PropertyList::NullEncoding::Reject, kStoreLimits)
                      : std::nullopt;
    if (!root || !root->isDictionary()) {
        // The reason is filled in by a failed read; when the bytes were read but did not parse, a
        // fixed text is used instead.
        FileSystem::setAsideDamagedFile(path, bytes ? "not a property-list dictionary" : reason);
        return;
    }
    // Entries are checked one at a time, so a value of the wrong type is skipped without losing
    // the rest of the player's data.
    for (const auto& [player, entry] : root->dictionary()) {
        if (!entry.isDictionary()) continue;
        const auto& fields = entry.dictionary();
        if (auto it = fields.find("scores"); it != fields.end() && it->second.isDictionary()) {
            for (const auto& [board, value] : it->second.dictionary())
                if (value.isInteger()) scores_[player][board] = value.asInt();
        }
        if (auto it = fields.find("achievements"); it != fields.end() && it->second.isDictionary()) {
            for (const auto& [id, value] : it->second.dictionary())
                if (value.isNumber() && !value.isBool()) achievements_[player][id] = value.asDouble();
        }
    }
}

bool GameCenterSimulator::saveStore() {
    ValueDictionary root;
    // Both loops reach a player's dictionary through this, so scores and achievements end up side
    // by side under one key, and a player with just one kind still gets an entry.
    auto entry = [&](const std::string& player) -> ValueDictionary& {
        return root[player].mutableDictionary();
    };
    for (const auto& [player, boards] : scores_) {
        ValueDictionary out;
        for (const auto& [board, best] : boards)
            out[board] = Value(best);
        entry(player)["scores"] = Value(std::move(out));
    }
    for (const auto& [player, items] : achievements_) {
        ValueDictionary out;
        for (const auto& [id, percent] : items)
            out[id] = Value(percent);
        entry(player)["achievements"] = Value(std::move(out));
    }
    // Logged when not written; a store its reader would refuse is not written at all.
    return PropertyList::writeXMLFile(storePath(), Value(std::move(root)), kStoreLimits);
}

// Only a higher value replaces the stored one: with 50 stored, 40 changes nothing and 70 becomes
// the new best. A first score is kept whatever its value, even negative. The store is written in
// each case, and the result says whether that write succeeded.
bool GameCenterSimulator::storeScore(const std::string& leaderboardID, std::int64_t value) {
    loadStoreOnce();
    auto& boards = scores_[playerID()];
    auto it = boards.find(leaderboardID);
    if (it == boards.end() || value > it->second) boards[leaderboardID] = value;
    return saveStore();
}

bool GameCenterSimulator::storeAchievement(const std::string& identifier, double percentComplete) {
    loadStoreOnce();
    // Clamping would let NaN through, because comparisons with it are false. Infinity also becomes
    // 0 here rather than 100.
    if (!std::isfinite(percentComplete)) percentComplete = 0;
    percentComplete = std::clamp(percentComplete, 0.0, 100.0);
    auto& items = achievements_[playerID()];
    auto it = items.find(identifier);
    // Progress never goes down: after 60, a report of 30 is ignored, and a report of 150 has been
    // clamped to 100.
    if (it == items.end() || percentComplete > it->second) items[identifier] = percentComplete;
    return saveStore();
}

std::optional<std::int64_t> GameCenterSimulator::bestScore(const std::string& leaderboardID) {
    auto scores = bestScores();
    auto it = scores.find(leaderboardID);
    if (it == scores.end()) return std::nullopt;
    return it->second;
}

std::map<std::string, std::int64_t> GameCenterSimulator::bestScores() {
    loadStoreOnce();
    // Uses find rather than indexing, so merely asking does not add an empty player entry that the
    // next save would write.
    auto it = scores_.find(playerID());
    return it == scores_.end() ? std::map<std::string, std::int64_t>{} : it->second;
}

std::map<std::string, double> GameCenterSimulator::achievements() {
    loadStoreOnce();
    auto it = achievements_.find(playerID());
    return it == achievements_.end() ? std::map<std::string, double>{} : it->second;
}

void GameCenterSimulator::record(const std::string& area, const std::string& call, std::string detail,
                                 bool callback) {
    // At the limit the oldest quarter goes in one step, so the log stays bounded without shifting
    // the whole vector on each new call.
    if (calls_.size() >= kCallLimit) calls_.erase(calls_.begin(), calls_.begin() + kCallLimit / 4);
    calls_.push_back(Call{area, call, std::move(detail), callback, RunLoop::main().now()});
}

std::vector<std::string> GameCenterSimulator::calls(const std::string& area) const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.area == area) out.push_back(c.call);
    return out;
}

// Counts matching calls in every area, but only those still in the log; trimmed ones are gone.
int GameCenterSimulator::count(const std::string& call) const {
    return int(std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.call == call; }));
}

// Resets memory only; the script and store files stay on disk. With both read flags cleared, the
// next access reads them again, so a script present then overrides the defaults set here and
// stored scores come back.
void GameCenterSimulator::resetForTesting() {
    scriptRead_ = false;
    signIn_ = SignIn::SignedIn;
    signInErrorCode_ = GKErrorCommunicationsFailure;
    playerID_ = "G:1000000001";
    alias_ = "Player";
    delay_ = kDefaultDelay;
    failingReports_ = 0;
    loadErrorCode_.reset();
    knownPlayers_.clear();
    storeLoaded_ = false;
    scores_.clear();
    achievements_.clear();
    calls_.clear();
}

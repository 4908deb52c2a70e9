#pragma once
// The shared core of the simulated Game Center: how the local player signs in, which calls fail, the
// record of every call the app makes and every answer it gets, and the player's scores and achievements
// kept in "GameCenter.plist" in the data folder (rewritten atomically after each report), so they last
// across runs. Tests script it; a run of the app scripts it with the file "gamecenter-sim.json" in the
// data folder, read once at first use (missing: defaults; malformed: logged, defaults):
//
//   { "signIn": "signedIn",        "signedIn" (default), "needsInput" (a sign-in screen first; its
//                                  buttons sign in or cancel), "fail" (an error, not signed in)
//     "errorCode": 3,              the code of a failed sign-in
//     "playerID": "G:1000", "alias": "Player One",
//     "delay": 0.5 }               seconds from a request to its answer
//
// Main thread only, like GameKit's handlers.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/GKError.h"

class GameCenterSimulator {
public:
    enum class SignIn { SignedIn, NeedsInput, Fail };

    struct Call {
        std::string area; // "player", "score", "achievement", "match"
        std::string call; // selector form: "reportScores:withCompletionHandler:"
        std::string detail;
        bool callback = false;
        double time = 0;
    };

    static constexpr const char* kStoreFileName = "GameCenter.plist";
    static constexpr const char* kScriptFileName = "gamecenter-sim.json";
    static constexpr double kDefaultDelay = 0.5;
    static constexpr std::size_t kCallLimit = 4096;

    static GameCenterSimulator& sharedInstance();

    // --- Scripting ---
    SignIn signIn();
    void setSignIn(SignIn mode, int errorCode = GKErrorCommunicationsFailure);
    int signInErrorCode();
    const std::string& playerID();
    const std::string& alias();
    void setPlayer(std::string playerID, std::string alias);
    double delay();
    void setDelay(double seconds);
    // The next `count` reports (scores or achievements) fail with the code.
    void failNextReports(int count, int code = GKErrorCommunicationsFailure);
    // The next achievement load or player lookup fails with the code.
    void failNextLoad(int code = GKErrorCommunicationsFailure);
    // Players that a lookup finds by id (besides the local player), with their aliases.
    void addKnownPlayer(const std::string& playerID, const std::string& alias);
    std::optional<std::string> aliasOf(const std::string& playerID);

    // --- For the simulated classes ---
    std::optional<GKError> takeReportError();
    std::optional<GKError> takeLoadError();

    // --- The player's store ---
    std::string storePath() const;
    // Keeps the higher of the stored best and `value`; false when the store could not be written.
    bool storeScore(const std::string& leaderboardID, std::int64_t value);
    // Keeps the higher percentage.
    bool storeAchievement(const std::string& identifier, double percentComplete);
    std::optional<std::int64_t> bestScore(const std::string& leaderboardID);
    // Leaderboard id → best, of the local player.
    std::map<std::string, std::int64_t> bestScores();
    // Achievement id → percent complete, of the local player.
    std::map<std::string, double> achievements();

    // --- Record ---
    void record(const std::string& area, const std::string& call, std::string detail = {},
                bool callback = false);
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<std::string> calls(const std::string& area) const;
    int count(const std::string& call) const;
    void clearCalls() { calls_.clear(); }

    // Forgets the script, the record and the store read into memory (the file is read again at next use).
    void resetForTesting();

private:
    GameCenterSimulator() = default;
    void readScriptOnce();
    void loadStoreOnce();
    bool saveStore();

    bool scriptRead_ = false;
    SignIn signIn_ = SignIn::SignedIn;
    int signInErrorCode_ = GKErrorCommunicationsFailure;
    std::string playerID_ = "G:1000000001";
    std::string alias_ = "Player";
    double delay_ = kDefaultDelay;
    int failingReports_ = 0;
    int reportErrorCode_ = GKErrorCommunicationsFailure;
    std::optional<int> loadErrorCode_;
    std::map<std::string, std::string> knownPlayers_;

    bool storeLoaded_ = false;
    // player id → leaderboard id → best; player id → achievement id → percent
    std::map<std::string, std::map<std::string, std::int64_t>> scores_;
    std::map<std::string, std::map<std::string, double>> achievements_;

    std::vector<Call> calls_;
};

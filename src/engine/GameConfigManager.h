#pragma once
// The game configuration: "main.conf" in the configuration folder lists, under "confs", the file of each
// configuration key; every file is encrypted JSON. The manager serves the loaded values by key and runs a
// periodic pull: a newer "main.conf" is fetched beside the live one, the files and images it needs follow,
// and when all are in place it is swapped in and the configuration reloaded.
#include <memory>
#include <optional>
#include <string>

#include "engine/GameConfigManagerDelegate.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"

class GameConfigManager {
public:
    static constexpr double kPullInterval = 5.0;
    static constexpr double kMainConfigInterval = 60.0;

    // The one manager, made on first use.
    static GameConfigManager& instance();
    // Whether a manager made afterwards starts its pull timer (on by default).
    static void setNeedUpdateFromServer(bool need);
    static void resetForTesting();

    GameConfigManager();
    ~GameConfigManager();
    GameConfigManager(const GameConfigManager&) = delete;
    GameConfigManager& operator=(const GameConfigManager&) = delete;

    // The loaded value of a key: null when there is none.
    Value dataForKey(const std::string& key) const;
    // The value under `subKey` inside the key's object; null (logged when the key has no value) otherwise.
    Value dataForKey(const std::string& key, const std::string& subKey) const;
    Value gameData() const { return dataForKey("game"); }
    Value policyData() const { return dataForKey("policy"); }
    // "daily" of today ("yyyy-MM-dd", local time) or of the given date.
    Value dailyData() const;
    Value dailyData(const std::string& date) const;

    // The pull's steps.
    void load();
    bool reload();
    void tryToPullConfigFromServer();
    bool timeUpToPullMainConfig() const;
    void pullMainConfigFromServer();
    void pullSubConfigsFromServer();
    // Requests every listed image missing from the image folder; answers how many downloads started.
    int pullImageForConfig(const std::string& path);
    bool isLastPullFinished();
    void checkForReload();
    bool hasNewMainConfig() const;
    std::optional<Value> newMainConfigData() const;
    bool hasNewSubConfigsAndGotReady() const;

    GameConfigManagerDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(std::shared_ptr<GameConfigManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    bool waitAllImagesPulledBeforeNewRound() const { return waitAllImagesPulledBeforeNewRound_; }
    void setWaitAllImagesPulledBeforeNewRound(bool wait) { waitAllImagesPulledBeforeNewRound_ = wait; }
    // Seconds since 1970, kept in user defaults.
    double lastTimeToPullMainConfig() const;
    void setLastTimeToPullMainConfig(double time);

    bool lastPullIsMainConfig() const { return lastPullIsMainConfig_; }
    bool hasSubConfigToPull() const { return hasSubConfigToPull_; }
    bool succeedToPull() const { return succeedToPull_; }
    bool timerScheduled() const { return timer_ != 0; }

private:
    // The "confs" object of a main file: key to a plain file name; other entries are refused (logged).
    static ValueDictionary configFiles(const Value& mainConfig);
    void storeConfigs(const Value& mainConfig);

    ValueDictionary confDatas_;
    bool lastPullIsMainConfig_ = false;
    bool hasSubConfigToPull_ = false;
    bool succeedToPull_ = false;
    TimerId timer_ = 0;
    bool waitAllImagesPulledBeforeNewRound_ = true;
    std::shared_ptr<GameConfigManagerDelegate> delegate_;
};

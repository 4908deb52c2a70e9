/*
 * Loads encrypted configuration files into a map by key and renews them through a timer-driven
 * state machine. Each tick first waits for the previous downloads to end, then requests either the
 * main file or the files it lists, and finally checks whether the new main file can go live.
 * lastPullIsMainConfig_ remembers which kind of pull came last, while succeedToPull_ and
 * hasSubConfigToPull_ carry its outcome to checkForReload(). A changed configuration thus normally
 * takes several ticks: main file, listed files, swap and reload.
 */
#include "engine/GameConfigManager.h"

#include "engine/AFConfigPuller.h"
#include "engine/AFImagePuller.h"
#include "engine/BaseSharedObject.h"
#include "foundation/TimeUtils.h"
#include "foundation/UIImage+Encryption.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PasswordCryptor.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"

namespace {

constexpr const char* kMainConfigName = "main.conf";
constexpr const char* kLastPullKey = "GAME_CONFIG_MANAGER_LAST_TIME_PULL_CONF";

// Read by the constructor alone, so a change after the manager exists doesn't start or stop its
// timer.
bool& needUpdateFromServer() {
    static bool need = true;
    return need;
}

std::unique_ptr<GameConfigManager>& storage() {
    static std::unique_ptr<GameConfigManager> manager;
    return manager;
}

// A configuration by the reading rule: the live copy, else its ".bak".
std::optional<Value> readConfig(const std::string& name) {
    return BaseSharedObject::loadConfigData(name);
}

// None when the file can't be read as a container or can't be decrypted; callers can't tell which.
std::optional<std::string> decryptedText(const std::string& path) {
    auto container = PasswordCryptor::readContainerFile(path, nullptr, PropertyList::kMaxFileSize);
    if (!container) {
        return std::nullopt;
    }
    auto plain = PasswordCryptor::decrypt(*container, UIImageEncryption::encryptKey());
    if (!plain) {
        return std::nullopt;
    }
    return std::string(plain->begin(), plain->end());
}

// The file of the image as the image puller stores it: the part after the last "/".
std::string storedImageName(const std::string& name) {
    // "icons/a.png" gives "a.png"; a name without a slash is kept whole.
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace

GameConfigManager& GameConfigManager::instance() {
    auto& manager = storage();
    if (!manager) {
        // The slot stays null until the constructor returns, so nothing the constructor runs,
        // load() included, may call instance().
        manager = std::make_unique<GameConfigManager>();
    }
    return *manager;
}

void GameConfigManager::setNeedUpdateFromServer(bool need) {
    needUpdateFromServer() = need;
}

void GameConfigManager::resetForTesting() {
    storage().reset();
    needUpdateFromServer() = true;
}

GameConfigManager::GameConfigManager() {
    // With 0 as the last pull time, the interval has long passed on a fresh install and the first
    // tick can fetch the main file.
    UserDefaults::standardUserDefaults().registerDefaults({{kLastPullKey, Value(0.0)}});
    load();
    if (needUpdateFromServer()) {
        // The callback holds a bare this, so the destructor has to cancel the timer by the id kept
        // here.
        timer_ = RunLoop::main().schedule(kPullInterval, true, [this] { tryToPullConfigFromServer(); });
    }
}

GameConfigManager::~GameConfigManager() {
    if (timer_ != 0) {
        RunLoop::main().cancel(timer_);
    }
}

double GameConfigManager::lastTimeToPullMainConfig() const {
    return UserDefaults::standardUserDefaults().doubleForKey(kLastPullKey);
}

void GameConfigManager::setLastTimeToPullMainConfig(double time) {
    // Kept exactly: a single-precision value would be off by up to a minute at present-day times.
    UserDefaults::standardUserDefaults().setDouble(kLastPullKey, time);
}

ValueDictionary GameConfigManager::configFiles(const Value& mainConfig) {
    ValueDictionary files;
    for (const auto& [key, file] : mainConfig["confs"].dictionary()) {
        const std::string name = file.asString();
        // Names become file paths later. Checking them here covers both storeConfigs() and
        // pullSubConfigsFromServer().
        if (!FileSystem::isPlainFileName(name)) {
            TLOG_ERROR("no config data for {}...", name);
            continue;
        }
        files[key] = Value(name);
    }
    return files;
}

void GameConfigManager::storeConfigs(const Value& mainConfig) {
    for (const auto& [key, file] : configFiles(mainConfig)) {
        // A file that can't be read is skipped, not fatal: on a reload its key keeps the value
        // loaded before.
        auto data = readConfig(file.string());
        if (!data) {
            TLOG_ERROR("no config data for {}...", file.string());
            continue;
        }
        confDatas_[key] = std::move(*data);
    }
}

void GameConfigManager::load() {
    auto mainConfig = readConfig(kMainConfigName);
    if (!mainConfig) {
        TLOG_ERROR("no main config data at loading...");
        return;
    }
    // Cleared after the main file has been read, so a failed read leaves the earlier values in
    // place.
    confDatas_.clear();
    storeConfigs(*mainConfig);
}

// Merges over the loaded values without clearing them, so a key dropped from the new main file
// keeps its old value until load() runs. The delegate is told even when the main file couldn't be
// read.
bool GameConfigManager::reload() {
    if (auto mainConfig = readConfig(kMainConfigName)) {
        storeConfigs(*mainConfig);
    }
    if (delegate_) {
        delegate_->onConfigReload();
    }
    return true;
}

Value GameConfigManager::dataForKey(const std::string& key) const {
    auto it = confDatas_.find(key);
    return it == confDatas_.end() ? Value() : it->second;
}

Value GameConfigManager::dataForKey(const std::string& key, const std::string& subKey) const {
    const Value data = dataForKey(key);
    // Logs a key with no value; a missing subKey inside an existing value passes without a log.
    if (data.isNull()) {
        TLOG_ERROR("fail to read data for [{}][{}]...", key, subKey);
        return Value();
    }
    return data[subKey];
}

Value GameConfigManager::dailyData() const {
    return dailyData(TimeUtils::dateString());
}

Value GameConfigManager::dailyData(const std::string& date) const {
    return dataForKey("daily", date);
}

void GameConfigManager::tryToPullConfigFromServer() {
    // Has to run first: it sets the outcome flags used below and clears the finished items.
    if (!isLastPullFinished()) {
        TLOG_INFO("last pulling hasn't finished...");
        return;
    }
    if (lastPullIsMainConfig_) {
        // A failed main pull leaves the time unchanged, so the main file is due again on a
        // following tick instead of a full interval later.
        if (succeedToPull_) {
            setLastTimeToPullMainConfig(RunLoop::main().wallTime());
        }
        pullSubConfigsFromServer();
    } else if (timeUpToPullMainConfig()) {
        pullMainConfigFromServer();
    }
    checkForReload();
}

bool GameConfigManager::timeUpToPullMainConfig() const {
    // Strictly greater: with a last pull at 1000, 1060 is not yet due and 1061 is.
    return RunLoop::main().wallTime() - lastTimeToPullMainConfig() > kMainConfigInterval;
}

void GameConfigManager::pullMainConfigFromServer() {
    // Logged for information; the main file is requested all the same.
    if (hasNewMainConfig()) {
        TLOG_INFO("new main config exists when try to pull main config...");
    }
    if (auto puller = AFConfigPuller::instance()) {
        puller->get(kMainConfigName, false, true);
    }
    lastPullIsMainConfig_ = true;
}

void GameConfigManager::pullSubConfigsFromServer() {
    // Reset before the early return below, so a main file that can't be read sends the next tick
    // back to the time check.
    lastPullIsMainConfig_ = false;
    auto mainConfig = newMainConfigData();
    if (!mainConfig) {
        TLOG_INFO("fail to read new main config when try to pull sub configs...");
        return;
    }
    bool requested = false;
    for (const auto& [key, file] : configFiles(*mainConfig)) {
        const std::string& name = file.string();
        std::string found;
        // A file present under its name, live or backup, isn't fetched again, so changed content
        // reaches devices through a new file name in the main file.
        if (FileSystem::fileExists(AFConfigPuller::itemPath(name))) {
            found = AFConfigPuller::itemPath(name);
        } else if (FileSystem::fileExists(AFConfigPuller::itemBakPath(name))) {
            found = AFConfigPuller::itemBakPath(name);
        }
        if (found.empty()) {
            if (auto puller = AFConfigPuller::instance()) {
                puller->get(name, true, true);
            }
            requested = true;
        } else if (key == "image") {
            // Only a download that started keeps the round open; otherwise the new main file could
            // never be swapped in.
            requested = pullImageForConfig(found) > 0 || requested;
        }
    }
    // With nothing to download, no item will set hasSubConfigToPull_ on a later tick. Setting both
    // flags here lets checkForReload() swap in a main file that differs from the live one within
    // the same tick.
    if (!requested && hasNewSubConfigsAndGotReady()) {
        succeedToPull_ = true;
        hasSubConfigToPull_ = true;
    }
}

int GameConfigManager::pullImageForConfig(const std::string& path) {
    const auto list = BaseSharedObject::parseJsonFromEncryptedFileWithPath(path);
    // Anything but an array counts as no images, so it doesn't hold the round open.
    if (!list || !list->isArray()) {
        return 0;
    }
    auto puller = AFImagePuller::instance();
    int started = 0;
    for (const auto& entry : list->array()) {
        const std::string name = entry.asString();
        if (name.empty() || FileSystem::fileExists(AFImagePuller::itemPath(storedImageName(name)))) {
            continue;
        }
        // An image the puller already holds is neither requested nor counted again.
        if (puller && !puller->item(name)) {
            puller->get(name, true);
            ++started;
        }
    }
    return started;
}

bool GameConfigManager::isLastPullFinished() {
    // Both flags start afresh on each call and are then adjusted from the pullers' items.
    succeedToPull_ = true;
    hasSubConfigToPull_ = false;
    if (auto puller = AFConfigPuller::instance()) {
        for (const auto& item : puller->items()) {
            if (item->name() != kMainConfigName) {
                hasSubConfigToPull_ = true;
            }
            // Returning before clear() keeps the items, so the next tick can look at them again.
            if (!item->prepared() && !item->failed()) {
                return false;
            }
            if (item->failed()) {
                succeedToPull_ = false;
            }
        }
        // Emptied so that any item checkForReload() finds afterwards belongs to a request made in
        // the current tick.
        puller->clear();
    }
    if (waitAllImagesPulledBeforeNewRound_) {
        if (auto puller = AFImagePuller::instance()) {
            for (const auto& item : puller->items()) {
                // Image downloads count as sub-configurations, so a round that fetched just images
                // can still end in a reload.
                hasSubConfigToPull_ = true;
                if (!item->prepared() && !item->failed()) {
                    return false;
                }
                if (item->failed()) {
                    succeedToPull_ = false;
                }
            }
            puller->clear();
        }
    }
    return true;
}

void GameConfigManager::checkForReload() {
    auto configPuller = AFConfigPuller::instance();
    // Items here mean that downloads have just been requested; the swap waits for a later tick.
    if (configPuller && !configPuller->items().empty()) {
        return;
    }
    auto imagePuller = AFImagePuller::instance();
    if (waitAllImagesPulledBeforeNewRound_ && imagePuller && !imagePuller->items().empty()) {
        return;
    }
    if (hasNewMainConfig() && succeedToPull_ && hasSubConfigToPull_) {
        if (configPuller) {
            // The swap comes before reload(), which reads the main file under its live name and
            // would otherwise load the old list.
            configPuller->replace(kMainConfigName);
        }
        reload();
    }
}

bool GameConfigManager::hasNewMainConfig() const {
    return FileSystem::fileExists(AFConfigPuller::itemNewPath(kMainConfigName));
}

std::optional<Value> GameConfigManager::newMainConfigData() const {
    return BaseSharedObject::parseJsonFromEncryptedFileWithPath(AFConfigPuller::itemNewPath(kMainConfigName));
}

bool GameConfigManager::hasNewSubConfigsAndGotReady() const {
    const auto live = decryptedText(AFConfigPuller::itemPath(kMainConfigName));
    const auto fresh = decryptedText(AFConfigPuller::itemNewPath(kMainConfigName));
    // Compares decrypted text. A side that can't be read counts as a difference, so a device
    // without a live main file still takes the new one.
    return !live || !fresh || *live != *fresh;
}

#pragma once
// The one process-wide object of the game set's small persistent state: sound and music switches, the
// guide flag, the number of games played, best scores and other per-game integers, all kept in user
// defaults. It holds the delegate through which scenes reach their host controller and the Game Center
// leaderboard prefix, and it is the keeper of the layout resources, the configuration reading and the
// material environment.
//
// The first object constructed is the shared one for the whole process, whatever class later asks:
// subclasses construct their own object and pass it to init(), which answers the shared one.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/PropertyList.h"
#include "platform/core/Value.h"

class BaseGameViewControllerDelegate;
class UIView;
class UIViewController;
class UserDefaults;

inline constexpr const char* kBaseSharedSoundSwitchKey = "SOUND_SWITCH";
inline constexpr const char* kBaseSharedMusicSwitchKey = "MUSIC_SWITCH";
inline constexpr const char* kBaseSharedGuideKey = "GUIDE";
inline constexpr const char* kBaseSharedGamePlayedCountKey = "GAME_PLAYED_COUNT";
inline constexpr const char* kBaseSharedEnvironmentBuiltKey = "ENVIRONMENT_BUILT";
inline constexpr const char* kBaseSharedLastDisplaySceneKey = "lastDisPlayScene";

class BaseSharedObject : public std::enable_shared_from_this<BaseSharedObject> {
public:
    BaseSharedObject();
    virtual ~BaseSharedObject();
    BaseSharedObject(const BaseSharedObject&) = delete;
    BaseSharedObject& operator=(const BaseSharedObject&) = delete;

    // The shared object, made as a BaseSharedObject when none exists yet.
    static std::shared_ptr<BaseSharedObject> instance();
    // First object wins: when a shared object exists the candidate is dropped and the shared one answered;
    // otherwise the candidate is set up (defaults store, empty version, leaderboard prefix from the app
    // delegate) and becomes the shared object.
    static std::shared_ptr<BaseSharedObject> init(const std::shared_ptr<BaseSharedObject>& candidate);
    // The shared object or nullptr, without making one.
    static std::shared_ptr<BaseSharedObject> existingInstance();
    // The registered defaults of the keys above (harmless to repeat).
    static void registerDefaults();

    // Flushes the defaults store to disk.
    bool synchronize();

    // --- Switches and counters, read from and written to the defaults store on every call.
    bool soundEnabled();
    void setSoundEnabled(bool enabled);
    bool musicEnabled();
    void setMusicEnabled(bool enabled);
    bool guided();
    void setGuided(bool guided);
    // Store the opposite and answer the new value.
    bool changeSoundSwitch();
    bool changeMusicSwitch();
    std::int64_t gamePlayedCount();
    void setGamePlayedCount(std::int64_t count);
    bool environmentBuilt();
    void setEnvironmentBuilt(bool built);
    // An integer under key + "_" + subKey; 0 when nothing is stored.
    std::int64_t valueForKey(const std::string& key, const std::string& subKey);
    void setValue(std::int64_t value, const std::string& key, const std::string& subKey);
    // The same with the sub-key "score"; callers keep the maximum themselves.
    std::int64_t scoreForKey(const std::string& name);
    void setScore(std::int64_t score, const std::string& name);
    std::optional<std::string> lastDisplayScene();
    void setLastDisplayScene(const std::optional<std::string>& name);

    // --- Layout resources: property lists of the main bundle, loaded once per cache name.
    // "resource.plist".
    std::optional<Value> resources();
    // name + "_resource.plist", cached under the name.
    std::optional<Value> resources(const std::string& name);
    std::optional<Value> resources(const std::string& cacheName, const std::string& file);

    // --- Configuration files (encrypted JSON in the configuration folder).
    static std::optional<Value> loadConfigData(const std::string& name);
    // The file, else its ".bak" copy, else none (logged).
    static std::optional<std::string> pathForConfig(const std::string& name);
    static std::optional<Value> parseJsonFromEncryptedFileWithPath(const std::string& path);
    // What a configuration may hold: the encrypted files read here, and the downloads the configuration
    // puller checks before it stores them. Either is read whole, and counted as it is read, so a document of
    // tiny elements is refused before it costs many times its bytes.
    static constexpr PropertyList::Limits kConfigLimits{PropertyList::kMaxFileSize,
                                                        PropertyList::kMaxElements};
    static constexpr PropertyList::Limits kDownloadedConfigLimits{std::size_t(32) << 20,
                                                                  PropertyList::kMaxElements};
    // JSON text to a value; none for no text, an empty dictionary for text that is not JSON or is past the
    // limits (logged with an excerpt of the text).
    static std::optional<Value> parseJsonString(const std::optional<std::string>& text,
                                                PropertyList::Limits limits = kConfigLimits);
    // Pretty-printed JSON; none when the value can't be written or its reader would refuse it.
    static std::optional<std::string> jsonString(const Value& object,
                                                 PropertyList::Limits limits = kConfigLimits);
    static std::string configNameWithKey(const std::string& key, const std::string& suffix);
    // The first view controller up the view's responder chain.
    static std::shared_ptr<UIViewController> controllerForView(const std::shared_ptr<UIView>& view);

    // --- Material environment: the bundle's encrypted resources copied into the data folders once per
    // environment version.
    bool createMaterialEnvironment();
    // The copy; false when a folder can't be made or a copy fails.
    bool doCreateMaterialEnvironment();
    // Replaces the destination by a copy of the source.
    static bool copyItemAtPath(const std::string& source, const std::string& destination);

    // --- Plain accessors.
    UserDefaults& defaults() const { return *defaults_; }
    void setDefaults(UserDefaults& defaults) { defaults_ = &defaults; }
    std::shared_ptr<BaseGameViewControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<BaseGameViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::string& environmentVersion() const { return environmentVersion_; }
    void setEnvironmentVersion(std::string version) { environmentVersion_ = std::move(version); }
    const std::optional<std::string>& leaderboardIDPrefix() const { return leaderboardIDPrefix_; }
    void setLeaderboardIDPrefix(std::optional<std::string> prefix) {
        leaderboardIDPrefix_ = std::move(prefix);
    }
    std::size_t cachedResourceCount() const { return resourceDatas_.size(); }

    // Forgets the shared object (tests only).
    static void resetForTesting();

private:
    UserDefaults* defaults_;
    std::map<std::string, Value> resourceDatas_;
    std::shared_ptr<BaseGameViewControllerDelegate> delegate_;
    std::string environmentVersion_;
    std::optional<std::string> leaderboardIDPrefix_;
};

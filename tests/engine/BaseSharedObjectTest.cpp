// The shared settings object: first construction wins, registered defaults, scores, layout resources,
// configuration reading and the material environment.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/BaseGameViewControllerDelegate.h"
#include "engine/BaseSharedObject.h"
#include "foundation/FolderConstants.h"
#include "foundation/UIImage+Encryption.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/core/PasswordCryptor.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/SoundFixtures.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using SoundFixtures::TempFolder;

namespace {

// Adds nothing to the base: its distinct type alone lets a dynamic cast tell which candidate
// became the shared object.
class GameSharedObject : public BaseSharedObject {};

// Every callback is empty because the tests only compare the pointer the shared object hands back;
// none of them expects a call.
struct StubHost : BaseGameViewControllerDelegate {
    void showMoreGame() override {}
    void showLeaderboards() override {}
    void showAchievements() override {}
    void onRate() override {}
    void onShare(const std::shared_ptr<UIImage>&, const std::string&) override {}
    void onFeedback() override {}
    void backToHome() override {}
    void turnOnBackgroundMusic() override {}
    void turnOffBackgroundMusic() override {}
};

// The shared object, the main bundle and the preferences live as long as the process, so each test
// clears them on both sides and can't inherit a switch, a score or a bundle path from the one
// before.
class BaseSharedObjectTest : public ::testing::Test {
protected:
    // The shared object is dropped before the preferences are wiped, so no instance built on old
    // values is left. The base directory goes too, since the build tests check which files and
    // folders exist. The error code overload keeps a folder that isn't there from throwing.
    void SetUp() override {
        BaseSharedObject::resetForTesting();
        freshDefaults();
        std::error_code ec;
        fs::remove_all(FolderConstants::baseDirectory(), ec);
    }
    // The bundle path has to be put back here: tests point it at a TempFolder local to their body,
    // which is already destroyed when this runs.
    void TearDown() override {
        BaseSharedObject::resetForTesting();
        Bundle::mainBundle().resetForTesting();
        freshDefaults();
    }
    // Both steps are needed, in this order. The reset alone only forgets what is in memory, as the
    // restart test relies on, so the file is removed first and leaves nothing to read back.
    static void freshDefaults() {
        auto& defaults = UserDefaults::standardUserDefaults();
        std::error_code ec;
        fs::remove(defaults.filePath(), ec);
        defaults.resetForTesting();
    }
};

} // namespace

// Nothing is stored yet, so the two true switches can only come from registered defaults. Note the
// two kinds of "nothing": a last scene never set is nullopt, while an environment version never
// set is an empty string.
TEST_F(BaseSharedObjectTest, FreshInstallReadsTheRegisteredDefaults) {
    auto shared = BaseSharedObject::instance();
    EXPECT_TRUE(shared->soundEnabled());
    EXPECT_TRUE(shared->musicEnabled());
    EXPECT_FALSE(shared->guided());
    EXPECT_EQ(shared->gamePlayedCount(), 0);
    EXPECT_EQ(shared->scoreForKey("DaroriraRava"), 0);
    EXPECT_FALSE(shared->environmentBuilt());
    EXPECT_EQ(shared->lastDisplayScene(), std::nullopt);
    EXPECT_EQ(shared->environmentVersion(), "");
}

TEST_F(BaseSharedObjectTest, SwitchesFlipAndScoresLiveUnderNameAndScore) {
    auto shared = BaseSharedObject::instance();
    // The change calls return the new state, not the old one: sound starts on, so the first flip
    // answers false and the second true. The result is also written to the preferences at once,
    // which the next check reads directly.
    EXPECT_FALSE(shared->changeSoundSwitch());
    EXPECT_TRUE(shared->changeSoundSwitch());
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("SOUND_SWITCH"));
    EXPECT_FALSE(shared->changeMusicSwitch());
    EXPECT_FALSE(shared->musicEnabled());

    // Name and field are joined with an underscore to make the stored key, here "DaroriraRava" and
    // "score" to "DaroriraRava_score". scoreForKey reads that same entry, so a change to the key
    // format would lose existing scores.
    shared->setValue(7, "DaroriraRava", "score");
    EXPECT_EQ(shared->scoreForKey("DaroriraRava"), 7);
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("DaroriraRava_score"), 7);
    // The same pair the other way round: setScore writes the entry that valueForKey finds under
    // the field "score", and the "+" in the name comes through unchanged.
    shared->setScore(12, "RuvevoDavar+");
    EXPECT_EQ(shared->valueForKey("RuvevoDavar+", "score"), 12);
    // Nothing keeps a maximum here.
    shared->setScore(3, "RuvevoDavar+");
    // 12 followed by 3 reads as 3: the last write wins, so a caller who wants a best score has to
    // compare before storing.
    EXPECT_EQ(shared->scoreForKey("RuvevoDavar+"), 3);
}

TEST_F(BaseSharedObjectTest, SettingsSurviveARestartOfTheProcess) {
    {
        // The inner block lets go of the test's own pointer before the reset, so the old object
        // isn't kept alive into the simulated restart.
        auto shared = BaseSharedObject::instance();
        shared->setSoundEnabled(false);
        shared->setMusicEnabled(false);
        shared->setGamePlayedCount(41);
        shared->setScore(99, "ZaruVere");
        shared->setLastDisplayScene(std::string("ZaruVereScene"));
        // The save has to succeed here, because after the resets below the file is the only place
        // the values can come from.
        EXPECT_TRUE(shared->synchronize());
    }
    // A new process: memory gone, the preferences file stays.
    BaseSharedObject::resetForTesting();
    // Resetting the shared object alone would prove little: the preferences would still answer
    // from memory and the file would never be read.
    UserDefaults::standardUserDefaults().resetForTesting();
    auto shared = BaseSharedObject::instance();
    EXPECT_FALSE(shared->soundEnabled());
    EXPECT_FALSE(shared->musicEnabled());
    EXPECT_EQ(shared->gamePlayedCount(), 41);
    EXPECT_EQ(shared->scoreForKey("ZaruVere"), 99);
    EXPECT_EQ(shared->lastDisplayScene(), "ZaruVereScene");
}

// init takes a candidate and returns whichever object is the shared one, so callers must use the
// result and not the object they passed in.
TEST_F(BaseSharedObjectTest, TheFirstObjectConstructedIsTheSharedOneWhateverClassAsks) {
    LogCapture log(true);
    // The slot is empty after SetUp, so this candidate is taken. The capture is opened first
    // because the missing leaderboard prefix is warned about during this call.
    auto game = BaseSharedObject::init(std::make_shared<GameSharedObject>());
    ASSERT_TRUE(std::dynamic_pointer_cast<GameSharedObject>(game));
    EXPECT_TRUE(log.contains("Please assign leaderboard id in AppDelegate...", LogFlagWarning));
    EXPECT_EQ(game->leaderboardIDPrefix(), std::nullopt);

    auto host = std::make_shared<StubHost>();
    game->setDelegate(host);
    // The second candidate is ignored although it is of the base class. The delegate set on the
    // first object is still there afterwards, so a late init replaces neither the object nor its
    // state.
    auto later = BaseSharedObject::init(std::make_shared<BaseSharedObject>());
    EXPECT_EQ(later, game);
    EXPECT_EQ(BaseSharedObject::instance(), game);
    EXPECT_EQ(BaseSharedObject::instance()->delegate(), host);
    game->setDelegate(nullptr);
}

// A name is turned into the file "<name>_resource.plist" in the bundle, and a call without a name
// reads plain "resource.plist". Lists that were found are cached; misses are not.
TEST_F(BaseSharedObjectTest, LayoutListsAreReadOncePerNameAndMissingOnesAgainEachTime) {
    TempFolder bundle;
    const Value list(ValueDictionary{{"title", Value(ValueDictionary{{"rect", "10,20,30,40"}})}});
    ASSERT_TRUE(PropertyList::writeXMLFile(
        FileSystem::joinPath(bundle.path(), "gameset-over-v2_resource.plist"), list));
    Bundle::mainBundle().setBundlePath(bundle.path());
    auto shared = BaseSharedObject::instance();

    EXPECT_EQ(shared->resources("gameset-over-v2"), list);
    // Gone from disk, still answered from the cache.
    fs::remove(FileSystem::joinPath(bundle.path(), "gameset-over-v2_resource.plist"));
    EXPECT_EQ(shared->resources("gameset-over-v2"), list);

    // Asked twice on purpose: had the first miss been remembered, the file written next would not
    // be seen by the third call.
    EXPECT_EQ(shared->resources("menu"), std::nullopt);
    EXPECT_EQ(shared->resources("menu"), std::nullopt);
    ASSERT_TRUE(PropertyList::writeXMLFile(FileSystem::joinPath(bundle.path(), "menu_resource.plist"), list));
    EXPECT_EQ(shared->resources("menu"), list) << "a missing list is looked for again";

    ASSERT_TRUE(PropertyList::writeXMLFile(FileSystem::joinPath(bundle.path(), "resource.plist"), list));
    EXPECT_EQ(shared->resources(), list);
    // The three entries are "gameset-over-v2", "menu" and the list without a name. The two misses
    // for "menu" added nothing to the count.
    EXPECT_EQ(shared->cachedResourceCount(), 3u);
}

TEST_F(BaseSharedObjectTest, ParsingJsonText) {
    struct Row {
        const char* name;
        std::optional<std::string> text;
        // Only missing text gives nullopt. Text that is present but can't be used gives an empty
        // dictionary, so a caller that tests for a value alone doesn't notice a failed parse.
        std::optional<Value> expected;
        // Null means that no error at all may be logged for the row.
        const char* logged;
    };
    // A bare 5 is valid JSON as a document of its own, yet it is treated like "abc": the top level
    // has to be an object or an array.
    const Row rows[] = {
        {"no text", std::nullopt, std::nullopt, "[ParseJsonString] Nil input..."},
        {"not JSON", std::string("abc"), Value(ValueDictionary{}),
         "[ParseJsonString] Nil result for input[abc]: "},
        {"a bare number", std::string("5"), Value(ValueDictionary{}),
         "[ParseJsonString] Nil result for input[5]: "},
        {"an object", std::string(R"({"a": 1})"), Value(ValueDictionary{{"a", 1}}), nullptr},
        {"an array", std::string("[1, \"b\"]"), Value(ValueArray{1, "b"}), nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One capture per row, so that an error logged for an earlier row can't satisfy or spoil
        // the checks of a later one.
        LogCapture log(true);
        EXPECT_EQ(BaseSharedObject::parseJsonString(row.text), row.expected);
        if (row.logged) {
            EXPECT_TRUE(log.contains(row.logged, LogFlagError));
        } else {
            // With an empty search text errors are counted whatever their wording.
            EXPECT_EQ(log.count({}, LogFlagError), 0);
        }
    }
    // The indented form must still be readable by the same parser, so the text goes round once and
    // is compared as a value, not character by character.
    const Value object(ValueDictionary{{"k", ValueArray{1, 2}}});
    auto text = BaseSharedObject::jsonString(object);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find('\n'), std::string::npos) << "pretty-printed";
    EXPECT_EQ(BaseSharedObject::parseJsonString(text), object);
    EXPECT_EQ(BaseSharedObject::configNameWithKey("main", "conf"), "main_conf");
}

// Configurations are read as they are parsed, held to the limits of their kind: 16 MB of tiny elements
// is refused before it costs many times its bytes, a download may be larger than a stored file, and a
// refused document is logged as a short excerpt.
TEST_F(BaseSharedObjectTest, ConfigurationsAreHeldToTheLimitsOfTheirKind) {
    // The text starts at two bytes and grows by two until it reaches kMaxFileSize - 2, so with the
    // closing bracket it never exceeds kMaxFileSize. Its length therefore isn't what gets it
    // refused; holding about one element for every two bytes is.
    std::string zeros = "[0";
    while (zeros.size() < PropertyList::kMaxFileSize - 2)
        zeros += ",0";
    zeros += "]";
    // The opposite case: 20 << 20 is 20,971,520 characters in a single string, so there is hardly
    // any structure but too many bytes for a stored file. Only the download limits let it through.
    const std::string large = "{\"a\": \"" + std::string(20 << 20, 'x') + "\"}";
    struct Row {
        const char* name;
        // A reference, so the rows don't copy strings of 16 and 20 MB. Both strings must outlive
        // the table.
        const std::string& text;
        PropertyList::Limits limits;
        bool read;
    };
    const Row rows[] = {
        {"16 MB of zeros", zeros, BaseSharedObject::kConfigLimits, false},
        {"16 MB of zeros downloaded", zeros, BaseSharedObject::kDownloadedConfigLimits, false},
        {"20 MB of text", large, BaseSharedObject::kConfigLimits, false},
        {"20 MB of text downloaded", large, BaseSharedObject::kDownloadedConfigLimits, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log(true);
        auto value = BaseSharedObject::parseJsonString(row.text, row.limits);
        ASSERT_TRUE(value);
        // A refused document comes back as an empty dictionary of size 0, and the large object has
        // exactly one key, so size 1 means it was read. The zeros would give millions of elements
        // if they were let through.
        EXPECT_EQ(value->size() == 1, row.read);
        EXPECT_EQ(log.count({}, LogFlagError), row.read ? 0 : 1);
        for (const auto& line : log.messages())
            EXPECT_LT(line.size(), 400u) << "an excerpt, not the document";
    }
    LogCapture log(true);
    // The writer fails with nullopt and one logged error, so a caller has to check the result
    // before storing it.
    EXPECT_EQ(BaseSharedObject::jsonString(Value(ValueArray(PropertyList::kMaxElements, Value(0)))),
              std::nullopt)
        << "written only as its reader takes it";
    EXPECT_EQ(log.count({}, LogFlagError), 1);
}

TEST_F(BaseSharedObjectTest, ConfigurationsAreReadFromTheFileElseItsBackup) {
    const std::string folder = FolderConstants::configDirectory();
    ASSERT_TRUE(FileSystem::createDirectories(folder));
    // Stored configurations are encrypted with the key that images use, so the test has to write
    // them in that form for loadConfigData to read them.
    auto encrypted = [](const std::string& json) {
        return PasswordCryptor::encrypt(Data(json.begin(), json.end()), UIImageEncryption::encryptKey());
    };
    // Only the backup exists at first, and the "from" field tells which of the two files gave the
    // answer.
    ASSERT_TRUE(
        FileSystem::writeFileAtomically(folder + "/main.conf.bak", encrypted(R"({"from": "backup"})")));
    EXPECT_EQ(BaseSharedObject::loadConfigData("main.conf"), Value(ValueDictionary{{"from", "backup"}}));
    // Now both exist and the main file wins, so the backup is a fallback and is not merged in.
    ASSERT_TRUE(FileSystem::writeFileAtomically(folder + "/main.conf", encrypted(R"({"from": "file"})")));
    EXPECT_EQ(BaseSharedObject::loadConfigData("main.conf"), Value(ValueDictionary{{"from", "file"}}));

    LogCapture log(true);
    EXPECT_EQ(BaseSharedObject::loadConfigData("absent.conf"), std::nullopt);
    EXPECT_TRUE(log.hasMessage("Config<absent.conf> not exists...", LogFlagError));
    // Joined to the folder, this name would lead to its parent. It is refused with no path rather
    // than reduced to "main.conf".
    EXPECT_EQ(BaseSharedObject::pathForConfig("../main.conf"), std::nullopt) << "names stay in the folder";

    // A file that does not decrypt gives no text, which the parser reports as nil input.
    ASSERT_TRUE(FileSystem::writeFileAtomically(folder + "/plain.conf", std::string("{}")));
    // Drops the errors logged for absent.conf, so the next check sees only what plain.conf causes.
    log.clear();
    // The content "{}" would parse to an empty dictionary if it were read as it stands. Getting
    // nullopt shows that unencrypted text isn't accepted as a configuration.
    EXPECT_EQ(BaseSharedObject::loadConfigData("plain.conf"), std::nullopt);
    EXPECT_TRUE(log.hasMessage("[ParseJsonString] Nil input...", LogFlagError));
}

TEST_F(BaseSharedObjectTest, TheMaterialEnvironmentIsCopiedOncePerVersion) {
    TempFolder bundle;
    ASSERT_TRUE(FileSystem::createDirectories(bundle.path() + "/Material"));
    // The extension picks the target: .png goes to the image folder and .conf to the config
    // folder, while any other kind, here .txt, is left in the bundle.
    bundle.write("Material/a.png", std::string("new image"));
    bundle.write("Material/b.conf", std::string("config"));
    bundle.write("Material/c.txt", std::string("skipped"));
    Bundle::mainBundle().setBundlePath(bundle.path());
    const std::string images = FolderConstants::imageDirectory();
    const std::string configs = FolderConstants::configDirectory();
    ASSERT_TRUE(FileSystem::createDirectories(images));
    // An older file of the same name is put in the way to show that a build overwrites what it
    // finds.
    ASSERT_TRUE(FileSystem::writeFileAtomically(images + "/a.png", std::string("stale")));

    auto shared = BaseSharedObject::instance();
    LogCapture log(true);
    EXPECT_TRUE(shared->createMaterialEnvironment());
    EXPECT_TRUE(log.hasMessage("Setup environment success...", LogFlagInfo));
    EXPECT_EQ(FileSystem::readTextFile(images + "/a.png"), "new image");
    // The test made only the image folder beforehand, so this file also shows that the build
    // creates a folder that is missing.
    EXPECT_EQ(FileSystem::readTextFile(configs + "/b.conf"), "config");
    EXPECT_FALSE(FileSystem::fileExists(images + "/c.txt"));
    EXPECT_FALSE(FileSystem::fileExists(configs + "/c.txt"));
    // The flag's key is "ENVIRONMENT_BUILT" followed by the environment version. The version is
    // empty here, which leaves the bare name.
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("ENVIRONMENT_BUILT"));

    // Built: the disk is not touched again.
    fs::remove(images + "/a.png");
    // True means "built", not "copied just now". The image removed above stays away, so a file
    // lost after the build isn't restored while the version is the same.
    EXPECT_TRUE(shared->createMaterialEnvironment());
    EXPECT_FALSE(FileSystem::fileExists(images + "/a.png"));

    // Another environment version builds again.
    shared->setEnvironmentVersion("2");
    // Version "2" asks for the key "ENVIRONMENT_BUILT2", which isn't set yet, so everything is
    // copied again and the first version's flag is no obstacle.
    EXPECT_TRUE(shared->createMaterialEnvironment());
    EXPECT_TRUE(FileSystem::fileExists(images + "/a.png"));
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("ENVIRONMENT_BUILT2"));
}

TEST_F(BaseSharedObjectTest, AFailedCopyLeavesTheEnvironmentUnbuiltSoTheNextLaunchRetries) {
    TempFolder bundle;
    ASSERT_TRUE(FileSystem::createDirectories(bundle.path() + "/Material"));
    bundle.write("Material/a.png", std::string("image"));
    // An entry that can't be copied as a file.
    ASSERT_TRUE(FileSystem::createDirectories(bundle.path() + "/Material/b.conf"));
    Bundle::mainBundle().setBundlePath(bundle.path());
    const std::string configs = FolderConstants::configDirectory();

    auto shared = BaseSharedObject::instance();
    LogCapture log(true);
    // One failing entry makes the whole result false and leaves the flag unset, but the loop
    // doesn't stop at it: a.png is copied all the same.
    EXPECT_FALSE(shared->createMaterialEnvironment());
    EXPECT_FALSE(log.hasMessage("Setup environment success..."));
    EXPECT_TRUE(log.contains("b.conf", LogFlagError));
    EXPECT_TRUE(log.contains("Could not copy item from path"));
    EXPECT_FALSE(shared->environmentBuilt());
    EXPECT_TRUE(FileSystem::fileExists(FolderConstants::imageDirectory() + "/a.png"))
        << "the others are copied";

    // The directory is empty, so a plain remove is enough, and a real file can then take its name.
    fs::remove(bundle.path() + "/Material/b.conf");
    bundle.write("Material/b.conf", std::string("config"));
    // The same object is asked again without a reset. It keeps no memory of the failure; the unset
    // flag alone makes it build once more, over the a.png copied before.
    EXPECT_TRUE(shared->createMaterialEnvironment()) << "the retry succeeds once the obstacle is gone";
    EXPECT_EQ(FileSystem::readTextFile(configs + "/b.conf"), "config");
    EXPECT_TRUE(shared->environmentBuilt());
}

// A copy killed before its rename left "<name>.copying" in a folder the copies fill: the next build removes
// those plain files, and keeps links (and what they point at) and names that only look alike. Its own copies
// leave no temporary behind.
TEST_F(BaseSharedObjectTest, TheBuildRemovesWhatKilledCopiesLeft) {
    TempFolder bundle;
    ASSERT_TRUE(FileSystem::createDirectories(bundle.path() + "/Material"));
    bundle.write("Material/a.png", std::string("image"));
    bundle.write("Material/b.conf", std::string("config"));
    bundle.write("outside.png", std::string("not the app's"));
    Bundle::mainBundle().setBundlePath(bundle.path());
    const std::string images = FolderConstants::imageDirectory();
    const std::string configs = FolderConstants::configDirectory();
    ASSERT_TRUE(FileSystem::createDirectories(images));
    ASSERT_TRUE(FileSystem::createDirectories(configs));
    struct Case {
        std::string path;
        // Whether the path must still exist after the build.
        bool stays;
    };
    // To count as a leftover, a name must end in ".copying" and have something before that ending.
    // ".copying" alone has nothing before it, "a.png.copying.bak" ends differently, and
    // "a.copying.png" has the word in the middle, so all three stay.
    const Case cases[] = {
        {images + "/a.png.copying", false},
        {images + "/gone.png.copying", false}, // of a file the bundle no longer has
        {configs + "/b.conf.copying", false},
        {images + "/.copying", true},
        {images + "/a.png.copying.bak", true},
        {images + "/a.copying.png", true},
        {FolderConstants::baseDirectory() + "/a.png.copying", true}, // no copy writes there
    };
    for (const auto& c : cases)
        ASSERT_TRUE(FileSystem::writeFileAtomically(c.path, std::string("half")));
    // The link's name fits the pattern of a leftover, so only its being a link keeps it.
    const std::string link = images + "/link.png.copying";
    // It points outside the folders the copies fill, so removing or writing through it would show
    // in outside.png, whose text is checked below.
    fs::create_symlink(bundle.path() + "/outside.png", link);

    EXPECT_TRUE(BaseSharedObject::instance()->createMaterialEnvironment());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fs::exists(c.path), c.stays);
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(FileSystem::readTextFile(bundle.path() + "/outside.png"), "not the app's");
    EXPECT_EQ(FileSystem::readTextFile(images + "/a.png"), "image");
    // Lists whole folders instead of looking for one name, because only the ".tmp-" part of a
    // temporary's name is known here.
    for (const std::string& folder : {images, configs}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        }
    }
}

TEST_F(BaseSharedObjectTest, AFolderThatCannotBeMadeStopsTheBuildBeforeAnyCopy) {
    TempFolder bundle;
    ASSERT_TRUE(FileSystem::createDirectories(bundle.path() + "/Material"));
    bundle.write("Material/a.png", std::string("image"));
    Bundle::mainBundle().setBundlePath(bundle.path());
    // A file where the image folder should be.
    ASSERT_TRUE(FileSystem::createDirectories(FolderConstants::baseDirectory()));
    // A regular file already holds the path, so creating a directory there has to fail.
    ASSERT_TRUE(FileSystem::writeFileAtomically(FolderConstants::imageDirectory(), std::string("file")));

    LogCapture log(true);
    auto shared = BaseSharedObject::instance();
    EXPECT_FALSE(shared->createMaterialEnvironment());
    EXPECT_TRUE(
        log.contains("Fail to create directory[" + FolderConstants::imageDirectory() + "]", LogFlagError));
    // The image folder comes first and its failure ends the build, so the config folder isn't even
    // created. With the flag still unset, a later call starts over.
    EXPECT_FALSE(FileSystem::fileExists(FolderConstants::configDirectory()));
    EXPECT_FALSE(shared->environmentBuilt());
}

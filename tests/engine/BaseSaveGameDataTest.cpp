// Saved game data: a subclass's fields round the trip through the digest-guarded file; every damaged,
// short, edited or refused file gives a fresh object; saving is atomic; a scene saves on resign and
// terminate.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include "engine/BaseSaveGameData.h"
#include "engine/BaseSharedObject.h"
#include "engine/TavikScene.h"
#include "foundation/FolderConstants.h"
#include "platform/core/Crypto.h"
#include "platform/core/FileSystem.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/PropertyList.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

// Has one field each of integer, text, boolean and floating-point type, so that each kind passes
// through the archive.
class RunGameData : public BaseSaveGameData {
public:
    std::int64_t score_ = 7; // a value `init` gives, kept when the archive lacks it
    std::string title_;
    bool sound_ = false;
    double speed_ = 0;

    // Ties each storage name to its member. The names are the keys in the saved file, so changing
    // one makes older files load as if that field were missing. The order here is the order in
    // which the fields are visited.
    std::vector<Field> ownFields() const override {
        return {field("_score", &RunGameData::score_), field("_title", &RunGameData::title_),
                field("_sound", &RunGameData::sound_), field("_speed", &RunGameData::speed_)};
    }
};

// The digest is hex text of 32 characters, not 16 raw bytes; the tests that cut it off a file
// count on that length.
std::string digestOf(const Data& bytes) {
    return Crypto::md5Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Bytes with a matching digest after them, as a saved file holds.
Data signedFile(Data archive) {
    const std::string digest = digestOf(archive);
    archive.insert(archive.end(), digest.begin(), digest.end());
    return archive;
}

class BaseSaveGameDataTest : public ::testing::Test {
protected:
    // This resets the folder constants alone, so a test that touches other shared state has to
    // reset it itself.
    void TearDown() override { FolderConstants::resetForTesting(); }

    // Each value differs from the one a new object starts with, such as 1234 against 7, so a fresh
    // object cannot pass for a loaded one. The title takes several bytes per character in UTF-8,
    // which also tests text beyond ASCII.
    std::shared_ptr<RunGameData> savedRun() {
        auto data = BaseSaveGameData::instanceWithDisplaySceneName<RunGameData>("RunScene");
        data->score_ = 1234, data->title_ = "第三关", data->sound_ = true, data->speed_ = 2.5;
        EXPECT_TRUE(data->saveGameData());
        return data;
    }
};

} // namespace

TEST_F(BaseSaveGameDataTest, SavedFieldsLoadBackWithTheFileFoundAndThePathSet) {
    const std::string path = BaseSaveGameData::getFilePathWithDisplaySceneName("RunScene");
    EXPECT_EQ(path, FileSystem::joinPath(FolderConstants::configDirectory(), "RunScene"));
    EXPECT_TRUE(FileSystem::isDirectory(FolderConstants::configDirectory()));

    auto fresh = BaseSaveGameData::instanceWithDisplaySceneName<RunGameData>("RunScene");
    // Without a file the object keeps its starting values and reports that it does not exist, but
    // its path is already set, so it can be saved.
    EXPECT_FALSE(fresh->isExist());
    EXPECT_EQ(fresh->filePath(), path);
    EXPECT_EQ(fresh->score_, 7);

    savedRun();
    auto loaded = BaseSaveGameData::loadInstanceWithPath<RunGameData>(path);
    EXPECT_TRUE(loaded->isExist());
    EXPECT_EQ(loaded->filePath(), path);
    EXPECT_EQ(loaded->score_, 1234);
    EXPECT_EQ(loaded->title_, "第三关");
    EXPECT_TRUE(loaded->sound_);
    EXPECT_EQ(loaded->speed_, 2.5);
}

TEST_F(BaseSaveGameDataTest, TheArchiveHoldsOnlyTheSubclasssOwnFieldsUnderStorageNames) {
    auto data = savedRun();
    std::vector<std::string> visited;
    data->doMethodInEveryPropertyIvar(
        [&](const std::string& type, const std::string& name) { visited.push_back(type + " " + name); });
    // The types are Objective-C encodings: q for a 64-bit integer, B for a boolean and d for a
    // double.
    EXPECT_EQ(visited,
              (std::vector<std::string>{"q _score", "@\"NSString\" _title", "B _sound", "d _speed"}));

    Data bytes = *FileSystem::readFile(data->filePath());
    // The file is the archive followed by its digest, so the last 32 bytes are split off and the
    // rest must hash to them.
    const std::string digest(bytes.end() - 32, bytes.end());
    bytes.resize(bytes.size() - 32);
    EXPECT_EQ(digest, digestOf(bytes));
    auto coder = KeyedUnarchiver::fromData(bytes);
    ASSERT_TRUE(coder);
    const Value& root = coder->decodeObject("archiverObject");
    ASSERT_TRUE(root.isDictionary());
    std::vector<std::string> keys;
    for (const auto& [key, value] : root.dictionary())
        keys.push_back(key);
    // Sorted by key, unlike the visiting order above, in which _title comes second.
    EXPECT_EQ(keys, (std::vector<std::string>{"_score", "_sound", "_speed", "_title"}));
}

TEST_F(BaseSaveGameDataTest, ChangingAnySingleByteGivesAFreshObject) {
    auto data = savedRun();
    const Data original = *FileSystem::readFile(data->filePath());
    ASSERT_GT(original.size(), 32u);
    LogCapture quiet(true);
    // Runs over the digest as well as the archive, since damage to either must make the two
    // disagree. Flipping the lowest and then the highest bit makes two damaged files per byte.
    for (std::size_t i = 0; i < original.size(); ++i) {
        for (std::uint8_t flip : {0x01, 0x80}) {
            Data changed = original;
            changed[i] ^= flip;
            ASSERT_TRUE(FileSystem::writeFileAtomically(data->filePath(), changed));
            auto loaded = BaseSaveGameData::loadInstanceWithPath<RunGameData>(data->filePath());
            ASSERT_FALSE(loaded->isExist()) << "byte " << i << " flipped by " << int(flip);
            ASSERT_EQ(loaded->score_, 7);
            ASSERT_EQ(loaded->filePath(), data->filePath());
        }
    }
}

// The cases go from no file at all, through files that fail at the digest, to correctly signed
// ones. The signed ones matter because they get past the digest check and so test the decoding
// steps behind it.
TEST_F(BaseSaveGameDataTest, FilesThatAreNoSavedGameGiveFreshObjects) {
    KeyedArchiver withoutRoot;
    withoutRoot.encodeInteger(5, "somethingElse");
    KeyedArchiver wrongKind;
    // Text under _score, which is an integer field, so the class itself has to refuse the object.
    wrongKind.encodeObject(Value(ValueDictionary{{"_score", Value("many")}}), "archiverObject");
    KeyedArchiver rootNotAnObject;
    // The right key, but it holds a plain number where an encoded object is expected.
    rootNotAnObject.encodeInteger(3, "archiverObject");
    const std::string emptyDigest = Crypto::md5Hex("");
    const struct {
        const char* name;
        std::optional<Data> bytes; // nullopt: no file at all
    } cases[] = {
        {"missing", std::nullopt},
        {"empty", Data{}},
        {"shorter than a digest", Data(31, '0')},
        {"a digest of nothing", Data(emptyDigest.begin(), emptyDigest.end())},
        {"signed bytes that are no archive", signedFile(Data{'h', 'e', 'l', 'l', 'o'})},
        {"an archive without the object", signedFile(withoutRoot.finishEncoding())},
        {"an archive the class refuses", signedFile(wrongKind.finishEncoding())},
        {"a root that is no object", signedFile(rootNotAnObject.finishEncoding())},
    };
    const std::string path = BaseSaveGameData::getFilePathWithDisplaySceneName("Broken");
    LogCapture quiet(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a file that is not there is no error for the filesystem library, so this also
        // works before the first case has written one.
        fs::remove(path);
        if (c.bytes) {
            ASSERT_TRUE(FileSystem::writeFileAtomically(path, *c.bytes));
        }
        auto loaded = BaseSaveGameData::loadInstanceWithPath<RunGameData>(path);
        EXPECT_FALSE(loaded->isExist());
        EXPECT_EQ(loaded->filePath(), path);
        EXPECT_EQ(loaded->score_, 7);
        EXPECT_EQ(loaded->title_, "");
    }
}

TEST_F(BaseSaveGameDataTest, MissingFieldsKeepNumbersAndClearTexts) {
    KeyedArchiver onlySpeed;
    // A correctly signed archive with a single field. The object counts as existing, takes its
    // speed from the file and keeps 7 as its score.
    onlySpeed.encodeObject(Value(ValueDictionary{{"_speed", Value(4.0)}}), "archiverObject");
    const std::string path = BaseSaveGameData::getFilePathWithDisplaySceneName("Partial");
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, signedFile(onlySpeed.finishEncoding())));
    auto loaded = BaseSaveGameData::loadInstanceWithPath<RunGameData>(path);
    EXPECT_TRUE(loaded->isExist());
    EXPECT_EQ(loaded->speed_, 4.0);
    EXPECT_EQ(loaded->score_, 7);
    EXPECT_EQ(loaded->title_, "");
}

TEST_F(BaseSaveGameDataTest, AFailedSaveAnswersNoAndKeepsTheOldFile) {
    auto data = savedRun();
    const Data before = *FileSystem::readFile(data->filePath());
    data->score_ = 99;
    {
        // Writes beyond a few bytes are refused (the tests may run as the superuser, whom folder
        // permissions do not stop).
        LogCapture quiet(true);
        // The default action of this signal ends the process. Ignored, it lets the oversized write
        // fail with an ordinary error that saveGameData can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit original{};
        getrlimit(RLIMIT_FSIZE, &original);
        rlimit tiny = original;
        // Lowers the soft limit alone. The hard limit stays as it was, so even an ordinary user
        // may raise the soft one again.
        tiny.rlim_cur = 16;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        const bool saved = data->saveGameData();
        // Restored before the check, so that neither the test's own output nor later files run
        // into the 16-byte limit.
        setrlimit(RLIMIT_FSIZE, &original);
        EXPECT_FALSE(saved);
    }
    EXPECT_EQ(*FileSystem::readFile(data->filePath()), before);
    // The file must still hold 1234 and not the 99 set before the failed save.
    EXPECT_EQ(BaseSaveGameData::loadInstanceWithPath<RunGameData>(data->filePath())->score_, 1234);

    // A file standing where the folder should be.
    const std::string blocker = FileSystem::joinPath(FolderConstants::configDirectory(), "blocker");
    ASSERT_TRUE(FileSystem::writeFileAtomically(blocker, std::string("x")));
    data->setFilePath(FileSystem::joinPath(blocker, "RunScene"));
    LogCapture quiet(true);
    EXPECT_FALSE(data->saveGameData());
}

// The archive is held to the property-list limit when saved, and the digest after it does not push the
// file past what loading reads: a game saved at the limit loads back; one byte more is not saved.
TEST_F(BaseSaveGameDataTest, AGameSavedAtTheLimitLoadsBackAndOnePastItIsNotSaved) {
    auto data = savedRun();
    // A trial save to measure the bytes around the title. The figure is reused for a far longer
    // title, so this one has to be long enough that the archive's own overhead no longer changes
    // with the length.
    data->title_ = std::string(70'000, 'x');
    ASSERT_TRUE(data->saveGameData());
    // The file around the title: the archive's own bytes and the digest.
    const std::size_t around = FileSystem::readFile(data->filePath())->size() - data->title_.size();
    const std::size_t digest = 32;

    // The limit applies to the archive without its digest. If around were 432, the overhead would
    // be 400 and the title the limit less 400 bytes: the archive then lands exactly on the limit
    // and the file is 32 bytes larger.
    data->title_ = std::string(PropertyList::kMaxFileSize - (around - digest), 'x');
    ASSERT_TRUE(data->saveGameData());
    EXPECT_EQ(fs::file_size(data->filePath()), PropertyList::kMaxFileSize + digest);
    EXPECT_EQ(BaseSaveGameData::loadInstanceWithPath<RunGameData>(data->filePath())->title_, data->title_);

    const std::string atTheLimit = data->title_;
    data->title_ += 'x';
    LogCapture log(true);
    EXPECT_FALSE(data->saveGameData());
    // The refused save must leave the previous file in place, title and all.
    EXPECT_EQ(BaseSaveGameData::loadInstanceWithPath<RunGameData>(data->filePath())->title_, atTheLimit);
}

TEST_F(BaseSaveGameDataTest, RemovingLogsWhetherTheFileWasDeleted) {
    auto data = savedRun();
    LogCapture log(true);
    data->removeGameData();
    EXPECT_FALSE(FileSystem::fileExists(data->filePath()));
    // The second removal finds no file, which is what produces the second message below, the one
    // for a failed deletion.
    data->removeGameData();
    // Flushed so that both lines are in the capture before it is read.
    Log::flush();
    EXPECT_EQ(log.messages(LogFlagInfo),
              (std::vector<std::string>{"***************文件删除成功*****************",
                                        "***************文件删除失败*****************"}));
    EXPECT_FALSE(data->isExist());
}

namespace {

// Keeps its score apart from the game data, so a saved score shows that the update hook ran before
// the file was written.
class RunScene : public TavikScene {
public:
    std::int64_t score = 0;
    void updateGameDataBeforeAppTerminateOrResignActive() override {
        // The cast gives null when there is no game data or it is of another class, and the score
        // is then left uncopied.
        if (auto data = std::dynamic_pointer_cast<RunGameData>(gameData())) data->score_ = score;
    }
};

} // namespace

TEST_F(BaseSaveGameDataTest, ASceneWritesItsGameOnResignAndTerminateAndRemovesIt) {
    LogCapture quiet(true);
    auto scene = std::make_shared<RunScene>();
    ASSERT_TRUE(scene->initWithSize({320, 480}));
    scene->setDisplaySceneName("RunScene");
    scene->setGameData(BaseSaveGameData::instanceWithDisplaySceneName<RunGameData>("RunScene"));
    const std::string path = scene->gameData()->filePath();

    // Calls both events through one loop by member pointer; virtual dispatch still applies. The
    // scores differ, so the file left by the resign cannot satisfy the check after the terminate.
    const struct {
        const char* event;
        void (TavikScene::*call)();
        std::int64_t score;
    } events[] = {{"resign", &TavikScene::appWillResignActive, 11},
                  {"terminate", &TavikScene::appWillTerminate, 22}};
    for (const auto& e : events) {
        SCOPED_TRACE(e.event);
        scene->score = e.score;
        ((*scene).*e.call)();
        auto loaded = BaseSaveGameData::loadInstanceWithPath<RunGameData>(path);
        EXPECT_TRUE(loaded->isExist());
        EXPECT_EQ(loaded->score_, e.score);
    }

    // Drops the scene's object as well as the file, so a path needed afterwards has to be taken
    // beforehand, as above.
    scene->removeGameData();
    EXPECT_EQ(scene->gameData(), nullptr);
    EXPECT_FALSE(FileSystem::fileExists(path));
    // The scene events leave shared state behind that this fixture's TearDown does not reset.
    BaseSharedObject::resetForTesting();
    TavikScene::resetForTesting();
}

/*
 * Exercises UserDefaults through its whole life: lookups over registered and device values, typed
 * conversion, the preferences file and its limits, damaged files, and concurrent changes. Most
 * tests use the shared standard object inside a temporary data directory, which the fixture resets
 * before and after each one. Restarts are played by constructing further UserDefaults objects, or
 * by dropping the shared object's memory and reading again. What was saved is judged from the file
 * itself, and LogCapture counts the error lines.
 */
#include "platform/core/UserDefaults.h"

#include "LibXML2Reading.h"
#include "TempSandbox.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/PropertyList.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// Gives each test a new data directory and the shared defaults with an empty memory. The members
// are built before SetUp and destroyed after TearDown, so both resets run while the sandbox
// directory is in place.
class UserDefaultsTest : public ::testing::Test {
protected:
    // The standard object outlives the test, so without this reset, values, registered defaults or
    // a domain name from an earlier test could show through.
    void SetUp() override { defaults.resetForTesting(); }
    void TearDown() override { defaults.resetForTesting(); }

    // What the file holds now, read as a fresh process would.
    ValueDictionary onDisk() {
        // Asking for filePath first matters: pending changes are in the file by the time it
        // returns, so no synchronize is needed before this read. A file that cannot be read gives
        // an empty dictionary.
        auto value = PropertyList::readFile(defaults.filePath());
        return value ? value->dictionary() : ValueDictionary{};
    }

    TempSandbox sandbox;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
};

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerButAreNeverWritten) {
    defaults.registerDefaults({{"sound", true}, {"level", 3}});
    EXPECT_TRUE(defaults.boolForKey("sound"));
    EXPECT_EQ(defaults.integerForKey("level"), 3);
    EXPECT_TRUE(defaults.objectForKey("missing").isNull());

    defaults.setInteger("level", 7);
    EXPECT_EQ(defaults.integerForKey("level"), 7);
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(onDisk(), (ValueDictionary{{"level", 7}}));

    defaults.removeObjectForKey("level");
    EXPECT_EQ(defaults.integerForKey("level"), 3); // back to the registered value
    // The file is empty although level still answers 3: the removal took away the app's own 7, and
    // the registered 3 lives in memory alone.
    EXPECT_TRUE(onDisk().empty());

    auto all = defaults.dictionaryRepresentation();
    EXPECT_EQ(all, (ValueDictionary{{"level", 3}, {"sound", true}}));
}

TEST_F(UserDefaultsTest, TheDevicesLanguagesAnswerUnderTheAppsOwnAndTheRegistered) {
    // The lookups below climb three layers in order, each hiding the one before: the device's
    // zh-Hans, the registered ar, then the app's own en.
    DeviceProfile::setCurrent(DeviceProfile::current().withLanguage("zh-Hans"));
    EXPECT_EQ(defaults.objectForKey("AppleLanguages").at(0), Value("zh-Hans"));
    defaults.registerDefaults({{"AppleLanguages", Value(ValueArray{Value("ar")})}});
    EXPECT_EQ(defaults.objectForKey("AppleLanguages").at(0), Value("ar"));
    defaults.setObject("AppleLanguages", Value(ValueArray{Value("en")}));
    EXPECT_EQ(defaults.objectForKey("AppleLanguages").at(0), Value("en"));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(onDisk().count("AppleLanguages"), 1u) << "only the app's own value is written";
    // The device profile is not part of what TearDown resets, so the test puts it back itself;
    // otherwise zh-Hans would stay for the tests that follow.
    DeviceProfile::resetForTesting();
}

TEST_F(UserDefaultsTest, TypedGettersConvertAsThePlatformDoes) {
    struct Case {
        Value stored;
        bool asBool;
        std::int64_t asInteger;
        double asDouble;
        // Empty where the stored kind has no text form, as for null, arrays and data.
        std::optional<std::string> asString;
    };
    // Text is converted by two separate rules: YES is true yet gives 0 as a number, while 12.5
    // gives the integer 12 and the real 12.5. Reals lose their fraction as integers, so 2.75 gives
    // 2.
    const Case cases[] = {
        {Value(), false, 0, 0, std::nullopt},
        {true, true, 1, 1, "1"},
        {42, true, 42, 42, "42"},
        {2.75, true, 2, 2.75, "2.75"},
        {"YES", true, 0, 0, "YES"},
        {"12.5", true, 12, 12.5, "12.5"},
        {"no", false, 0, 0, "no"},
        {ValueArray{1}, false, 0, 0, std::nullopt},
        {Data{1, 2}, false, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.description());
        // Every row overwrites the same key, so a getter that kept an earlier row's answer would
        // fail on the next one.
        defaults.setObject("key", c.stored);
        EXPECT_EQ(defaults.boolForKey("key"), c.asBool);
        EXPECT_EQ(defaults.integerForKey("key"), c.asInteger);
        EXPECT_DOUBLE_EQ(defaults.doubleForKey("key"), c.asDouble);
        EXPECT_FLOAT_EQ(defaults.floatForKey("key"), float(c.asDouble));
        EXPECT_EQ(defaults.stringForKey("key"), c.asString);
    }
    defaults.setObject("list", ValueArray{1, "two"});
    defaults.setObject("map", ValueDictionary{{"a", 1}});
    defaults.setObject("bytes", Data{9, 8});
    EXPECT_EQ(defaults.arrayForKey("list"), (ValueArray{1, "two"}));
    EXPECT_EQ(defaults.dictionaryForKey("map"), (ValueDictionary{{"a", 1}}));
    EXPECT_EQ(defaults.dataForKey("bytes"), (Data{9, 8}));
    // The container getters do not convert: a value of another kind gives an empty result, just as
    // a missing key does.
    EXPECT_FALSE(defaults.arrayForKey("map"));
    EXPECT_FALSE(defaults.dictionaryForKey("list"));
    EXPECT_FALSE(defaults.dataForKey("missing"));
}

TEST_F(UserDefaultsTest, ValuesSurviveARestartInLibraryPreferences) {
    defaults.setBool("music", false);
    // Too large for 32 bits, so a narrowing anywhere on the way to the file and back would show.
    defaults.setInteger("best", 1234567890123);
    defaults.setFloat("volume", 0.75f);
    defaults.setDouble("ratio", 1.0 / 3);
    defaults.setObject("name", "Tavik");
    defaults.setObject("when", Date{1'500'000'000});
    defaults.setObject("games", ValueArray{14, "ZivarOz"});
    defaults.setObject("nested", ValueDictionary{{"inner", ValueDictionary{{"x", 1.5}}}});
    defaults.setObject("blob", Data{0, 255, 7});

    std::string expectedPath = sandbox.path() + "/Library/Preferences/com.tavik.gameset.plist";
    EXPECT_EQ(defaults.filePath(), expectedPath);
    auto text = FileSystem::readTextFile(expectedPath);
    ASSERT_TRUE(text);
    // A search backwards from position 0 can match only at the start, so this asks whether the
    // file begins with the XML declaration.
    EXPECT_EQ(text->rfind("<?xml", 0), 0u);

    // No synchronize: a restart still finds everything.
    UserDefaults restarted;
    EXPECT_FALSE(restarted.boolForKey("music"));
    // boolForKey would also answer false for a stored 0 or a missing key; this proves that the
    // value came back as a boolean.
    EXPECT_TRUE(restarted.objectForKey("music").isBool());
    EXPECT_EQ(restarted.integerForKey("best"), 1234567890123);
    EXPECT_FLOAT_EQ(restarted.floatForKey("volume"), 0.75f);
    EXPECT_DOUBLE_EQ(restarted.doubleForKey("ratio"), 1.0 / 3);
    EXPECT_EQ(restarted.stringForKey("name"), "Tavik");
    EXPECT_EQ(restarted.objectForKey("when").date().secondsSince1970, 1'500'000'000);
    EXPECT_EQ(restarted.arrayForKey("games"), (ValueArray{14, "ZivarOz"}));
    EXPECT_DOUBLE_EQ(restarted.objectForKey("nested")["inner"]["x"].asDouble(), 1.5);
    EXPECT_EQ(restarted.dataForKey("blob"), (Data{0, 255, 7}));

    // No temporary files are left beside the target.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.path() + "/Library/Preferences")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(UserDefaultsTest, LoadsLazilyAndResetForgetsMemoryOnly) {
    // Placed on disk while the object holds nothing in memory, so the first lookup has to fetch it
    // from the file.
    ASSERT_TRUE(PropertyList::writeXMLFile(defaults.filePath(), Value(ValueDictionary{{"stored", 5}})));
    EXPECT_EQ(defaults.integerForKey("stored"), 5);

    defaults.registerDefaults({{"registered", 1}});
    // A change on disk behind the object's back is not seen until the memory state is dropped.
    ASSERT_TRUE(PropertyList::writeXMLFile(defaults.filePath(), Value(ValueDictionary{{"stored", 6}})));
    EXPECT_EQ(defaults.integerForKey("stored"), 5);
    defaults.resetForTesting();
    EXPECT_EQ(defaults.integerForKey("stored"), 6);
    // Registered defaults are part of the memory state: unlike stored, they have no file to come
    // back from and must be registered again.
    EXPECT_TRUE(defaults.objectForKey("registered").isNull());
}

TEST_F(UserDefaultsTest, DomainNameChoosesTheFile) {
    LogCapture log(true);
    defaults.setDomainName("com.example.other");
    defaults.setInteger("x", 1);
    // The path asked for holds every change made before the question.
    EXPECT_EQ(defaults.filePath(), sandbox.path() + "/Library/Preferences/com.example.other.plist");
    EXPECT_TRUE(FileSystem::fileExists(defaults.filePath()));
    // Each of these names is refused with one error line and leaves the earlier domain in force,
    // which makes four lines for the four names.
    for (const char* bad : {"", "../escape", "a/b", ".hidden"}) {
        defaults.setDomainName(bad);
        EXPECT_EQ(defaults.domainName(), "com.example.other") << bad;
    }
    EXPECT_EQ(log.count("cannot name a preferences file", LogFlagError), 4);
    defaults.setDomainName("com.tavik.gameset");
    // x was saved under the other domain; switching back must not carry values from one file's
    // domain into the next.
    EXPECT_TRUE(defaults.objectForKey("x").isNull());
}

TEST_F(UserDefaultsTest, BadValuesAndUnreadableFilesAreLogged) {
    LogCapture log(true);
    // A property list has no null, so one hole makes the whole array unacceptable: nothing is
    // stored under the key, not even the two good numbers.
    defaults.setObject("holes", ValueArray{1, Value(), 3});
    EXPECT_TRUE(defaults.objectForKey("holes").isNull());
    EXPECT_TRUE(log.contains("non-property-list", LogFlagError));

    ASSERT_TRUE(FileSystem::writeFileAtomically(defaults.filePath(), std::string("not a plist")));
    // Drops the memory so that the next lookup has to read the damaged text just written.
    defaults.resetForTesting();
    EXPECT_TRUE(defaults.objectForKey("anything").isNull());
    EXPECT_TRUE(log.contains("not a property-list dictionary", LogFlagError));
    // A damaged file does not block later changes: the domain starts empty, and the new file holds
    // this entry alone.
    defaults.setInteger("fresh", 1);
    EXPECT_EQ(onDisk(), (ValueDictionary{{"fresh", 1}}));
}

// A file that cannot be read is kept beside the fresh one, with one error line; a named pipe in its place
// is refused at once instead of blocking the reader.
TEST_F(UserDefaultsTest, AnUnreadableFileIsSetAsideBeforeAFreshOneIsWritten) {
    struct Case {
        const char* name;
        // Puts the unreadable thing at the given path.
        std::function<void(const std::string&)> make;
        // The bytes the set-aside copy must hold; empty where the test checks only that the copy
        // exists.
        std::optional<std::string> keptBytes;
    };
    const std::vector<Case> cases = {
        {"garbage",
         [](const std::string& p) { FileSystem::writeFileAtomically(p, std::string("not a plist")); },
         "not a plist"},
        {"array", [](const std::string& p) { PropertyList::writeXMLFile(p, Value(ValueArray{1})); },
         std::nullopt},
        {"named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked for before anything is planted, because the question itself can write pending
        // changes and would otherwise replace the planted file.
        const std::string path = defaults.filePath();
        std::filesystem::remove(path);
        // Clears the copy left by the previous row, so the one found later must come from this
        // row.
        std::filesystem::remove(path + ".damaged");
        c.make(path);
        defaults.resetForTesting();
        // Must be in place before the lookup below, since that lookup reads the file and logs the
        // damage.
        LogCapture log(true);
        EXPECT_TRUE(defaults.objectForKey("anything").isNull());
        EXPECT_EQ(log.count("kept as", LogFlagError), 1);
        if (c.name == std::string("named pipe")) {
            EXPECT_EQ(log.count({}, LogFlagError), 1);
        }
        // symlink_status looks at the directory entry itself, so the check also suits the named
        // pipe, which is never opened for reading here.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path + ".damaged")));
        if (c.keptBytes) {
            EXPECT_EQ(FileSystem::readTextFile(path + ".damaged"), *c.keptBytes);
        }
        defaults.setInteger("fresh", 1);
        EXPECT_EQ(onDisk(), (ValueDictionary{{"fresh", 1}}));
    }
}

// Preferences are read as XML readers read them, references in every element's text included; a reference
// to a character XML does not allow makes the file damaged, set aside as any unreadable file is. Whatever was
// read, the file written back is XML that libxml2 reads: text that XML cannot hold is refused when set.
TEST_F(UserDefaultsTest, PreferencesAreReadAsXMLReadersReadThemAndWrittenBackAsXML) {
    // Each round adds two references, one numeric for A and one named for the ampersand, so the
    // 100 rounds must decode to A& repeated 100 times, 200 characters in all.
    std::string run;
    for (int i = 0; i < 100; ++i)
        run += "&#x41;&amp;";
    struct Case {
        const char* name;
        std::string entry;
        std::optional<Value> best; // empty: the file is damaged
    };
    // The references have to be resolved before the element's text is interpreted: &#x31;&#x32;
    // becomes 12, and &#x51;UJD becomes QUJD, the Base64 form of ABC. The last two rows name code
    // points outside XML's character range.
    const Case cases[] = {
        {"an integer", "<integer>&#x31;&#x32;</integer>", Value(12)},
        {"data", "<data>&#x51;UJD</data>", Value(Data{'A', 'B', 'C'})},
        {"a long run of references", "<string>" + run + "</string>", Value([] {
             std::string s;
             for (int i = 0; i < 100; ++i)
                 s += "A&";
             return s;
         }())},
        {"a surrogate", "<string>&#xD800;</string>", std::nullopt},
        {"U+FFFF", "<string>&#xFFFF;</string>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = defaults.filePath();
        std::filesystem::remove(path + ".damaged");
        const std::string file = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>best</key>" +
                                 c.entry + "</dict></plist>";
        ASSERT_TRUE(FileSystem::writeFileAtomically(path, file));
        defaults.resetForTesting();
        LogCapture log(true);
        // For a damaged file the expected answer is null, as for a key that was never stored.
        EXPECT_EQ(defaults.objectForKey("best"), c.best.value_or(Value()));
        EXPECT_EQ(log.count("kept as", LogFlagError), c.best ? 0 : 1);
        // An intact file leaves no copy, so reading it gives nothing; a damaged one must be kept
        // byte for byte.
        EXPECT_EQ(FileSystem::readTextFile(path + ".damaged"),
                  c.best ? std::nullopt : std::optional<std::string>(file));

        // XML text may not contain ]]> as it stands, so the writer has to escape it, and the value
        // must come back unchanged.
        defaults.setObject("name", Value("a]]>b"));
        defaults.setObject("bad", Value("a\x01z"));
        // Keys are held to the same rule as values: this one ends in an encoded surrogate. With
        // the control character above it makes the two refusals counted next.
        defaults.setObject("bad\xED\xA0\x80", Value(1));
        EXPECT_EQ(log.count("preferences file cannot hold", LogFlagError), 2);
        ASSERT_TRUE(defaults.synchronize());
        const auto written = FileSystem::readTextFile(path);
        ASSERT_TRUE(written);
        EXPECT_EQ(libxml2ReadingError(*written), "") << *written;
        // Neither refused entry may appear; best is there only if the planted file could be read.
        ValueDictionary expected{{"name", Value("a]]>b")}};
        if (c.best) expected["best"] = *c.best;
        EXPECT_EQ(onDisk(), expected);
    }
}

TEST_F(UserDefaultsTest, SynchronizeReportsAFileItCannotWrite) {
    LogCapture log(true);
    // A plain file takes the place of the Preferences directory, so no preferences file can be
    // created beneath it.
    std::filesystem::remove_all(sandbox.path() + "/Library/Preferences");
    ASSERT_TRUE(FileSystem::writeFileAtomically(sandbox.path() + "/Library/Preferences", std::string("x")));
    defaults.setInteger("x", 1);
    EXPECT_EQ(defaults.integerForKey("x"), 1); // kept in memory
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_TRUE(log.contains("UserDefaults", LogFlagError));
}

// Preferences near the limit whose XML, written again, would pass it: compact XML (indented when written)
// and the platform's binary form (809 KB of binary is 1.11 MB as XML). They are written in binary, so a new
// best score survives two more launches, and nothing is logged.
TEST_F(UserDefaultsTest, PreferencesThatOutgrowXMLAreWrittenInBinaryAndKeepTheBestScore) {
    // Compact XML just under the reader's limit: 1,000 entries of text, beside the best score.
    std::string xml =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>best</key><integer>4321</integer>";
    const std::string closing = "</dict></plist>";
    const std::size_t entries = 1000;
    // Leaves 1024 bytes spare below the limit, after the opening, the best score and the closing
    // tags.
    const std::size_t room = UserDefaults::kMaxFileSize - 1024 - xml.size() - closing.size();
    // Each entry gets an equal share of the room, less its 34 characters of key and tags. Counting
    // from 10000 keeps each key at six characters, k10000 to k10999, so the entries are all the
    // same size.
    const std::size_t textSize = room / entries - std::string("<key>k10000</key><string></string>").size();
    for (std::size_t i = 0; i < entries; ++i)
        xml += "<key>k" + std::to_string(10000 + i) + "</key><string>" + std::string(textSize, 'x') +
               "</string>";
    xml += closing;
    // Base64 writes 3 bytes as 4 characters, so the 809,000 bytes of photo need 1,078,668
    // characters in XML before any markup or line breaks.
    const Data binary = PropertyList::toBinary(
        Value(ValueDictionary{{"best", 4321}, {"photo", Data(809'000, std::uint8_t(7))}}));
    // Guards the premise of the binary row: its content must really be too large for the limit
    // once it is turned into XML.
    ASSERT_GT(PropertyList::toXML(PropertyList::fromData(binary).value_or(Value()), {1 << 30}).size(),
              UserDefaults::kMaxFileSize);
    struct Case {
        const char* name;
        Data file;
    };
    const Case cases[] = {{"compact XML", Data(xml.begin(), xml.end())}, {"binary", binary}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The planted file itself has to be within the limit, or it would be turned away on
        // reading and the rewrite never reached.
        ASSERT_LE(c.file.size(), UserDefaults::kMaxFileSize);
        defaults.resetForTesting();
        ASSERT_TRUE(FileSystem::createDirectories(std::filesystem::path(defaults.filePath()).parent_path()));
        ASSERT_TRUE(FileSystem::writeFileAtomically(defaults.filePath(), c.file));
        // Taken before the launches, as the reference for what must survive them.
        const ValueDictionary before = onDisk();

        LogCapture log(true);
        // The score the next launch should find: 4321 from the planted file, then 5000, which the
        // first launch wrote as it ended.
        std::int64_t kept = 4321;
        for (std::int64_t best : {5000, 6000}) {
            UserDefaults launch;
            EXPECT_EQ(launch.integerForKey("best"), kept);
            launch.setInteger("best", best); // written when the launch ends, with no synchronize
            kept = best;
        }
        UserDefaults launchedAgain;
        EXPECT_EQ(launchedAgain.integerForKey("best"), 6000);
        ValueDictionary rest = launchedAgain.dictionaryRepresentation();
        // best was meant to change, so it is set back to its old value and the comparison covers
        // all the other entries.
        rest["best"] = before.at("best");
        EXPECT_EQ(rest, before) << "nothing else lost";
        // The first eight bytes of a binary property list are bplist00, so this shows which form
        // the last write chose.
        EXPECT_EQ(FileSystem::readTextFile(defaults.filePath(), UserDefaults::kMaxFileSize)->substr(0, 8),
                  "bplist00");
        EXPECT_EQ(log.count({}, LogFlagError), 0) << ::testing::PrintToString(log.messages());
    }
}

// A domain past the limits in any form is not written: the file keeps what it held, and one line says so
// however many changes follow, until the domain fits again.
TEST_F(UserDefaultsTest, PreferencesPastEveryLimitAreNotWrittenAndSaySoOnce) {
    defaults.setInteger("best", 4321);
    ASSERT_TRUE(defaults.synchronize());

    LogCapture log(true);
    // The array's items alone use up kMaxElements, so with the rest of the domain beside them the
    // limit is passed.
    defaults.setObject("many", Value(ValueArray(UserDefaults::kMaxElements, Value(1))));
    for (int best = 5000; best < 5020; ++best)
        defaults.setInteger("best", best);
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(log.count("not written", LogFlagError), 1) << ::testing::PrintToString(log.messages());
    EXPECT_EQ(log.count({}, LogFlagError), 1);
    // The last file that fitted stays whole: the twenty newer scores exist in memory only.
    EXPECT_EQ(onDisk(), (ValueDictionary{{"best", 4321}}));

    defaults.removeObjectForKey("many");
    ASSERT_TRUE(defaults.synchronize());
    // 5019 is the last score set while nothing could be written; memory kept it, and it reaches
    // the file as soon as the domain fits.
    EXPECT_EQ(onDisk(), (ValueDictionary{{"best", 5019}}));
    // The successful write in between ends the silence, so this second overflow is logged again,
    // bringing the total to two.
    defaults.setObject("many", Value(ValueArray(UserDefaults::kMaxElements, Value(1))));
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(log.count("not written", LogFlagError), 2) << "said again once it fitted in between";
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
    constexpr int kThreads = 4, kKeys = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run. Key numbers
        // are t * 25 + k, which gives each thread a range of its own, 0 to 99 overall, so no write
        // may replace another.
        threads.emplace_back([&, t] {
            for (int k = 0; k < kKeys; ++k)
                defaults.setInteger("k" + std::to_string(t * kKeys + k), k);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(defaults.dictionaryRepresentation().size(), size_t(kThreads * kKeys));
    // Checked apart from memory: an older state of the domain written after a newer one would
    // leave fewer than 100 keys in the file.
    EXPECT_EQ(onDisk().size(), size_t(kThreads * kKeys));
}

} // namespace

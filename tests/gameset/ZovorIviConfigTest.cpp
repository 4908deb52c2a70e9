// ZovorIvi's level file: the rings read from a level (broken entries skipped or made harmless, each with its
// logged reason), a file that is no array, and the bundle's own levels.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "gameset/games/ZovorIvi/ZovorIviConfig.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

namespace {

// The tests hand-build level values, read them through ZovorIviConfig and compare both the rings
// and the errors logged on the way; the last one puts the bundle's own levels through the same
// reader. ring() leaves a key out when its value is null, which is how the missing-key cases are
// made, and keeps the type it is given, so 8 and 8.0 are different cases. A LogCapture has to
// exist before the read it watches, because the errors are logged during that read.
Value ring(Value segments, Value black, Value duration) {
    Value entry{ValueDictionary{}};
    if (!segments.isNull()) entry.set("numOfSegment", std::move(segments));
    if (!black.isNull()) entry.set("blackSegment", std::move(black));
    if (!duration.isNull()) entry.set("duration", std::move(duration));
    return entry;
}

struct RingCase {
    const char* name;
    Value entry;
    // The ring read, or nothing when it is skipped.
    std::optional<ZovorIviRing> expected;
    // A logged error that says why, or nothing when none is due.
    const char* error;
};

TEST(ZovorIviConfigTest, EachRingOfALevelIsReadOrSkippedWithItsReason) {
    const Value none;
    // A bad segment count drops the whole ring, while a bad black segment becomes -1 and a bad
    // duration becomes 0, which leaves the ring standing still. Black must lie from 0 to the count
    // less one, so 8 of 8 is already outside. Durations pass through single precision: floats near
    // 0.1 are about 7e-9 apart, so the extra 1e-9 is lost and 0.1F comes out. Zero segments, or a
    // zero or negative duration, are accepted without an error; an endless or far too quick
    // duration is logged.
    const std::vector<RingCase> cases = {
        {"plain", ring(Value(8), Value(3), Value(2.5)), ZovorIviRing{0, 8, 3, 2.5}, nullptr},
        {"whole seconds", ring(Value(6), Value(0), Value(4)), ZovorIviRing{0, 6, 0, 4}, nullptr},
        {"single precision", ring(Value(6), Value(0), Value(0.1 + 1e-9)), ZovorIviRing{0, 6, 0, double(0.1F)},
         nullptr},
        {"not a dictionary", Value(ValueArray{Value(8)}), std::nullopt, "is not a dictionary"},
        {"no segment count", ring(none, Value(0), Value(2.0)), std::nullopt, "integer numOfSegment"},
        {"a real segment count", ring(Value(8.0), Value(0), Value(2.0)), std::nullopt,
         "integer numOfSegment"},
        {"a text segment count", ring(Value("8"), Value(0), Value(2.0)), std::nullopt,
         "integer numOfSegment"},
        {"no segments", ring(Value(0), Value(0), Value(2.0)), std::nullopt, nullptr},
        {"too many segments", ring(Value(100000), Value(0), Value(2.0)), std::nullopt, "above 360"},
        {"black past the ring", ring(Value(8), Value(8), Value(2.0)), ZovorIviRing{0, 8, -1, 2}, nullptr},
        {"black below the ring", ring(Value(8), Value(-1), Value(2.0)), ZovorIviRing{0, 8, -1, 2}, nullptr},
        {"no black", ring(Value(8), none, Value(2.0)), ZovorIviRing{0, 8, -1, 2}, nullptr},
        {"no duration", ring(Value(8), Value(1), none), ZovorIviRing{0, 8, 1, 0}, nullptr},
        {"zero duration", ring(Value(8), Value(1), Value(0.0)), ZovorIviRing{0, 8, 1, 0}, nullptr},
        {"negative duration", ring(Value(8), Value(1), Value(-3.0)), ZovorIviRing{0, 8, 1, 0}, nullptr},
        {"text duration", ring(Value(8), Value(1), Value("2")), ZovorIviRing{0, 8, 1, 0}, nullptr},
        {"endless duration", ring(Value(8), Value(1), Value(std::numeric_limits<double>::infinity())),
         ZovorIviRing{0, 8, 1, 0}, "stands still"},
        {"too quick", ring(Value(8), Value(1), Value(1e-9)), ZovorIviRing{0, 8, 1, 0}, "stands still"},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that an error logged by an earlier case cannot satisfy
        // or spoil this one.
        LogCapture log(true);
        // The level holds just this entry, which is why the expected rings all have index 0.
        const auto rings = ZovorIviConfig::ringsOfLevel(Value(ValueArray{c.entry}));
        if (c.expected) {
            // Must stop the test here when it fails, since front() on an empty list is undefined.
            ASSERT_EQ(rings.size(), 1u);
            EXPECT_EQ(rings.front(), *c.expected);
        } else {
            EXPECT_TRUE(rings.empty());
        }
        // A case without an error text demands that no error was logged, so a ring that is quietly
        // skipped or corrected must stay quiet.
        if (c.error)
            EXPECT_TRUE(log.contains(c.error, LogFlagError));
        else
            EXPECT_EQ(log.count({}, LogFlagError), 0);
    }
}

TEST(ZovorIviConfigTest, ARingKeepsItsPlaceWhenRingsBeforeItAreSkipped) {
    LogCapture log(true);
    // Two kinds of skipping come before the good ring: an entry of the wrong type and a ring with
    // no segments. The result has one element, yet its index is 2, the place in the level and not
    // in the result.
    const auto rings = ZovorIviConfig::ringsOfLevel(Value(ValueArray{
        Value("broken"), ring(Value(0), Value(0), Value(1.0)), ring(Value(10), Value(2), Value(3.0))}));
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings.front().index, 2u) << "its radii and its direction stay those of the third ring";
}

TEST(ZovorIviConfigTest, ALevelOrAFileThatIsNoArrayHasNoRingsOrNoLevels) {
    LogCapture log(true);
    EXPECT_TRUE(ZovorIviConfig::ringsOfLevel(Value(ValueDictionary{})).empty());
    EXPECT_TRUE(log.contains("not an array of rings", LogFlagError));
    EXPECT_FALSE(ZovorIviConfig::levelDataFromFile(Value(ValueDictionary{})));
    EXPECT_TRUE(log.contains("no array of levels", LogFlagError));
    // An empty array is still a valid file: it gives level data that holds no levels, unlike the
    // dictionary above, which gives none at all.
    ASSERT_TRUE(ZovorIviConfig::levelDataFromFile(Value(ValueArray{})));
}

TEST(ZovorIviConfigTest, TheBundlesLevelsGoFromOneSlowRingToSeveralQuickOnesWithOneBlackSegmentEach) {
    // The path must be set before levelData() is first called, because the levels are read once
    // and kept.
    Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
    LogCapture log(true);
    const Value* levels = ZovorIviConfig::levelData();
    ASSERT_TRUE(levels);
    // Compares addresses, so a second read into a new object would fail even with equal contents.
    EXPECT_EQ(levels, ZovorIviConfig::levelData()) << "read once";
    ASSERT_GE(ZovorIviConfig::totalLevel(), 30);
    std::size_t mostRings = 0;
    for (std::size_t k = 0; k < levels->size(); ++k) {
        SCOPED_TRACE(k);
        const Value& level = levels->array()[k];
        const auto rings = ZovorIviConfig::ringsOfLevel(level);
        // A skipped ring would make the result shorter than the level, so equal sizes prove that
        // none was dropped.
        ASSERT_EQ(rings.size(), level.size()) << "every ring is read";
        ASSERT_FALSE(rings.empty());
        for (const ZovorIviRing& r : rings) {
            // Together these two checks show that no ring fell back to the substitutes -1 and 0
            // that the reader uses for bad values.
            EXPECT_GE(r.blackSegment, 0);
            EXPECT_GT(r.duration, 0);
        }
        mostRings = std::max(mostRings, rings.size());
    }
    const auto first = ZovorIviConfig::ringsOfLevel(levels->array().front());
    const auto last = ZovorIviConfig::ringsOfLevel(levels->array().back());
    EXPECT_EQ(first.size(), 1u);
    EXPECT_GT(last.size(), 3u);
    // The duration is the time of a turn, so smaller is quicker: if the first level's ring took 8
    // s, the last level's inner ring would have to take less than 4 s.
    EXPECT_LT(last.front().duration, first.front().duration / 2) << "the inner ring turns twice as fast";
    // The capture began before the file was read, so this covers the reading of the file as well
    // as of each ring.
    EXPECT_EQ(log.count({}, LogFlagError), 0);
    // The main bundle is shared by the whole process, so the path set at the start is taken back
    // for the tests that follow.
    Bundle::mainBundle().resetForTesting();
}

} // namespace

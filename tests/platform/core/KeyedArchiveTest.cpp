/*
 * Round-trips objects and plain values through the keyed archiver and checks both the bytes made
 * and what the reader accepts. Two Coding types serve as samples: each writes its fields under
 * string keys and reads them back by the same keys, with the larger one nesting the smaller. Whole
 * archives go through KeyedArchive, while tests of single keys drive a KeyedArchiver and then
 * build a KeyedUnarchiver from its finished data. The later tests cover size limits and malformed
 * input, where failure shows as empty data or an empty result plus a logged error.
 */
#include "platform/core/KeyedArchive.h"

#include "platform/core/PropertyList.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// An image record: data under "imageData", the flag as a number under "encrypted".
struct ImageRecord : Coding {
    bool encrypted = false;
    Data imageData;

    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeObject(Value(imageData), "imageData");
        coder.encodeBool(encrypted, "encrypted");
    }
    // Returns true whatever the coder holds, so a record that fails to decode in these tests was
    // refused by the unarchiver, not here.
    bool initWithCoder(const KeyedUnarchiver& coder) override {
        imageData = coder.decodeObject("imageData").data();
        encrypted = coder.decodeBool("encrypted");
        return true;
    }
};

// Settings with every scalar kind, an optional string, a nested object and an array of objects.
struct Settings : Coding {
    double interval = 0;
    float ratio = 0;
    std::int64_t count = 0;
    std::optional<std::string> message;
    ImageRecord icon;
    std::vector<ImageRecord> gallery;

    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeDouble(interval, "interval");
        coder.encodeFloat(ratio, "ratio");
        coder.encodeInteger(count, "count");
        // An unset message writes no key at all, which is how the reader tells "not set" from an
        // empty string.
        if (message) coder.encodeString(*message, "message");
        coder.encodeObject(icon, "icon");
        ValueArray items;
        for (const auto& item : gallery)
            items.push_back(KeyedArchiver::encodedValue(item));
        coder.encodeObject(Value(std::move(items)), "gallery");
    }
    // Fields are overwritten in order, so a false return from a nested record leaves the earlier
    // ones already changed. The target is only meaningful after true.
    bool initWithCoder(const KeyedUnarchiver& coder) override {
        interval = coder.decodeDouble("interval");
        ratio = coder.decodeFloat("ratio");
        count = coder.decodeInteger("count");
        message = coder.decodeString("message");
        if (!coder.decodeObject("icon", icon)) return false;
        // Decoding may target an object already filled, as the second read in the nested-objects
        // test does. Without the clear, its two records would be added to the two from the first
        // read, giving four.
        gallery.clear();
        for (const auto& item : coder.decodeObject("gallery").array()) {
            ImageRecord record;
            if (!record.initWithCoder(KeyedUnarchiver::forEncodedValue(item))) return false;
            gallery.push_back(record);
        }
        return true;
    }
};

TEST(KeyedArchiveTest, AnArchivableObjectComesBackWithEveryField) {
    ImageRecord record;
    record.encrypted = true;
    // The trailing zero byte shows that the length is kept and that data does not end at a zero.
    record.imageData = {1, 2, 3, 0};
    Data data = KeyedArchive::archivedDataWithRootObject(record);
    ASSERT_FALSE(data.empty());

    ImageRecord back;
    ASSERT_TRUE(KeyedArchive::unarchiveObjectWithData(data, back));
    EXPECT_TRUE(back.encrypted);
    EXPECT_EQ(back.imageData, record.imageData);
}

TEST(KeyedArchiveTest, NestedObjectsArraysOfObjectsAndAbsentOptionals) {
    Settings s;
    // The numbers probe width and precision: 600.125 is exact in binary, 0.1f is not, and the
    // count lies far outside the 32-bit range. All are compared for exact equality.
    s.interval = 600.125;
    s.ratio = 0.1f;
    s.count = -1234567890123;
    s.icon.imageData = {9};
    s.gallery.resize(2);
    // Only the second record differs from the default, so swapped or merged array elements would
    // show.
    s.gallery[1].encrypted = true;

    Settings back;
    ASSERT_TRUE(KeyedArchive::unarchiveObjectWithData(KeyedArchive::archivedDataWithRootObject(s), back));
    EXPECT_EQ(back.interval, 600.125);
    EXPECT_EQ(back.ratio, 0.1f);
    EXPECT_EQ(back.count, -1234567890123);
    EXPECT_FALSE(back.message);
    EXPECT_EQ(back.icon.imageData, Data{9});
    ASSERT_EQ(back.gallery.size(), 2u);
    EXPECT_FALSE(back.gallery[0].encrypted);
    EXPECT_TRUE(back.gallery[1].encrypted);

    // An empty message is still a set one: its key is written and it must come back as an empty
    // string, not as nullopt. The same target is reused, so the read also replaces what the first
    // one left.
    s.message = "";
    ASSERT_TRUE(KeyedArchive::unarchiveObjectWithData(KeyedArchive::archivedDataWithRootObject(s), back));
    EXPECT_EQ(back.message, std::optional<std::string>(""));
}

TEST(KeyedArchiveTest, TheArchiveIsABinaryPropertyListOfTheKeyedLayout) {
    KeyedArchiver coder;
    coder.encodeInteger(5, "five");
    coder.encodeObject(Value(), "nothing");
    Data data = coder.finishEncoding();
    // Stops the test on short data, because the next line takes the first eight bytes without a
    // check of its own.
    ASSERT_GE(data.size(), 8u);
    EXPECT_EQ(std::string(data.begin(), data.begin() + 8), "bplist00");

    // The list is read with the archive's own null encoding, so the stored null under "nothing"
    // comes back as a null Value.
    auto document = PropertyList::fromData(data, PropertyList::NullEncoding::ArchiveReference);
    ASSERT_TRUE(document);
    // The whole document is compared, so an additional top-level key or a changed version number
    // fails here.
    EXPECT_EQ(*document, Value(ValueDictionary{
                             {"$archiver", Value("NSKeyedArchiver")},
                             {"$version", Value(100000)},
                             {"$top", Value(ValueDictionary{{"five", Value(5)}, {"nothing", Value()}})},
                         }));
}

TEST(KeyedArchiveTest, NullIsKeptAndAbsentKeysReadAsZero) {
    KeyedArchiver coder;
    coder.encodeObject(Value(), "nil");
    coder.encodeObject(Value(ValueArray{Value(), Value("x")}), "list");
    coder.encodeDouble(0.1, "real");
    coder.encodeString("text", "string");
    auto decoder = KeyedUnarchiver::fromData(coder.finishEncoding());
    ASSERT_TRUE(decoder);

    // decodeObject gives null both for a stored null and for an absent key; containsValueForKey is
    // what separates the two.
    EXPECT_TRUE(decoder->containsValueForKey("nil"));
    EXPECT_TRUE(decoder->decodeObject("nil").isNull());
    EXPECT_EQ(decoder->decodeObject("list"), Value(ValueArray{Value(), Value("x")}));
    // The value was stored as a double and is narrowed on reading, so it equals 0.1f rather than
    // 0.1.
    EXPECT_EQ(decoder->decodeFloat("real"), 0.1f);
    // Reading 0.1 as an integer gives 0, the same answer as an absent key, so a zero alone does
    // not prove that a key is missing.
    EXPECT_EQ(decoder->decodeInteger("real"), 0);

    EXPECT_FALSE(decoder->containsValueForKey("absent"));
    EXPECT_TRUE(decoder->decodeObject("absent").isNull());
    EXPECT_FALSE(decoder->decodeBool("absent"));
    EXPECT_EQ(decoder->decodeInteger("absent"), 0);
    EXPECT_EQ(decoder->decodeDouble("absent"), 0);
    EXPECT_FALSE(decoder->decodeString("absent"));

    LogCapture log(true);
    // A value of the wrong kind also reads as zero, but unlike the absent keys above it is checked
    // to leave an error naming the key.
    EXPECT_EQ(decoder->decodeInteger("string"), 0);
    EXPECT_TRUE(log.contains("key[string] is no number", LogFlagError));
    ImageRecord record;
    // Neither text nor a stored null can fill a record: the object overload reports false instead
    // of handing back a default one.
    EXPECT_FALSE(decoder->decodeObject("string", record));
    EXPECT_FALSE(decoder->decodeObject("nil", record));
}

TEST(KeyedArchiveTest, PlainValuesAsTheRootObject) {
    Value root(ValueDictionary{{"trackId", Value(42)}, {"icons", Value(ValueArray{Value("a.png")})}});
    // Without a target object, the call returns an optional Value, empty on failure.
    auto back = KeyedArchive::unarchiveObjectWithData(KeyedArchive::archivedDataWithRootObject(root));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, root);

    LogCapture log(true);
    EXPECT_TRUE(KeyedArchive::archivedDataWithRootObject(Value()).empty());
    EXPECT_TRUE(log.contains("Nil root object", LogFlagError));
    // An archiver finished with no keys still yields data, but nothing is stored as the root, so
    // reading it fails with a different error from the null root above.
    EXPECT_FALSE(KeyedArchive::unarchiveObjectWithData(KeyedArchiver().finishEncoding()));
    EXPECT_TRUE(log.contains("no root object", LogFlagError));
}

// An archive its reader would refuse is never made: at the element budget and at the byte limit the
// archive reads back, one past either it is not made (empty, one logged line).
TEST(KeyedArchiveTest, NoArchiveIsMadeThatTheUnarchiverWouldRefuse) {
    // The archive around the root: the document, "$archiver", "$version" and "$top" with their values,
    // and the "root" key: 8 elements, then the root array itself.
    constexpr std::size_t kAround = 9;
    struct Case {
        const char* name;
        Value root;
        bool made;
    };
    // Leaves 1024 bytes for the archive around the data, so this row stays within the file limit
    // while a full kMaxFileSize of data cannot.
    const std::size_t dataAtLimit = PropertyList::kMaxFileSize - 1024;
    // Counts include the surroundings: kMaxElements - 9 numbers plus the 9 around them make
    // exactly kMaxElements, and one more number goes past it.
    const Case cases[] = {
        {"elements at the budget", Value(ValueArray(PropertyList::kMaxElements - kAround, Value(1))), true},
        {"elements past the budget", Value(ValueArray(PropertyList::kMaxElements - kAround + 1, Value(1))),
         false},
        {"data under the limit", Value(Data(dataAtLimit, 7)), true},
        {"data past the limit", Value(Data(PropertyList::kMaxFileSize, 7)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(true);
        Data archive = KeyedArchive::archivedDataWithRootObject(c.root);
        EXPECT_EQ(!archive.empty(), c.made);
        EXPECT_EQ(log.count("", LogFlagError), c.made ? 0 : 1) << ::testing::PrintToString(log.messages());
        // The result is an optional compared with a Value, so a failed read counts as unequal and
        // fails the check without being dereferenced.
        if (c.made) EXPECT_EQ(KeyedArchive::unarchiveObjectWithData(archive), c.root);
    }
}

TEST(KeyedArchiveTest, AnythingButAnArchiveOfThisLayoutIsRefused) {
    auto binary = [](const Value& v) { return PropertyList::toBinary(v); };
    Value top(ValueDictionary{{"root", Value(1)}});
    // Builds a document with exactly the three expected keys, letting a case alter one part and
    // keep the others valid.
    auto layout = [&](Value archiver, Value version, Value topValue) {
        return Value(ValueDictionary{{"$archiver", archiver}, {"$version", version}, {"$top", topValue}});
    };
    // Archiver, version and top are all valid here; the additional "$objects" key alone must be
    // enough for refusal.
    Value extraKey = layout("NSKeyedArchiver", 100000, top);
    extraKey.set("$objects", Value(ValueArray{Value("$null")}));
    std::string xml = PropertyList::toXML(Value(ValueDictionary{{"root", Value(1)}}));

    const std::vector<std::pair<const char*, Data>> cases = {
        {"empty", {}},
        {"garbage", Data{'x', 'y', 'z'}},
        {"plain property list", Data(xml.begin(), xml.end())},
        {"array root", binary(Value(ValueArray{Value(1)}))},
        {"other archiver", binary(layout("NSArchiver", 100000, top))},
        {"other version", binary(layout("NSKeyedArchiver", 99999, top))},
        {"version as text", binary(layout("NSKeyedArchiver", "100000", top))},
        {"top not a dictionary", binary(layout("NSKeyedArchiver", 100000, Value(ValueArray{})))},
        {"platform archive with objects table", binary(extraKey)},
    };
    for (const auto& [name, data] : cases) {
        LogCapture log(true);
        EXPECT_FALSE(KeyedUnarchiver::fromData(data)) << name;
        EXPECT_FALSE(KeyedArchive::unarchiveObjectWithData(data)) << name;
        ImageRecord record;
        EXPECT_FALSE(KeyedArchive::unarchiveObjectWithData(data, record)) << name;
        // Each case is read in three ways, through the decoder, the plain value and the record,
        // hence at least three errors in total.
        EXPECT_GE(log.count("", LogFlagError), 3) << name;
    }
    // The unaltered layout is accepted, which shows that the refusals above come from the altered
    // part and not from the helpers.
    EXPECT_TRUE(KeyedUnarchiver::fromData(binary(layout("NSKeyedArchiver", 100000, top))));
}

} // namespace

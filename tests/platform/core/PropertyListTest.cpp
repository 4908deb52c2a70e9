/*
 * Exercises property lists in XML, binary, JSON and old-style strings form, mostly by writing a
 * value, reading it back and comparing. Helpers build documents by hand that a writer would not
 * produce, such as cyclic, very deep or heavily shared binary ones, to test what the readers
 * refuse. Refusals are checked twice, by an empty result and by the errors a LogCapture collects,
 * so a capture has to exist before the call it watches. Tests of Limits pair a document exactly at
 * its budget with one just past it. File tests work in the fixture's own temporary folder.
 */
#include "platform/core/PropertyList.h"

#include "LibXML2Reading.h"
#include "platform/core/FileSystem.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

namespace {

namespace fs = std::filesystem;

// Every kind a property list holds, with the numbers that lose precision most easily.
Value sampleValue() {
    // Holds no null, which the XML and binary writers refuse by default; this lets the round-trip
    // tests compare the whole value at once.
    return Value(ValueDictionary{
        {"bool", Value(true)},
        {"false", Value(false)},
        {"int", Value(36002)},
        {"negative", Value(-5)},
        {"min", Value(std::numeric_limits<std::int64_t>::min())},
        {"max", Value(std::numeric_limits<std::int64_t>::max())},
        {"tenth", Value(0.1)},
        {"third", Value(1.0 / 3)},
        {"huge", Value(1e300)},
        {"tiny", Value(std::numeric_limits<double>::denorm_min())},
        {"whole", Value(3.0)},
        {"text", Value("a<b>&\"'\xE4\xB8\xAD")},
        {"empty", Value("")},
        {"data", Value(Data{0, 1, 0xFF, 0x7F})},
        {"date", Value(Date{1500000000})},
        {"before1970", Value(Date{-86400 * 3})},
        {"list", Value(ValueArray{Value(1), Value("two"), Value(ValueArray{}), Value(ValueDictionary{})})},
        {"nested", Value(ValueDictionary{{"k&<", Value("v")}})},
    });
}

// The innermost array is empty, so the document holds `depth` arrays and nothing else.
std::string nestedArrays(int depth) {
    std::string s = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i)
        s += "<array>";
    for (int i = 0; i < depth; ++i)
        s += "</array>";
    return s + "</plist>";
}

// Ends a binary property list whose objects start at `offsets`, the first the top: its offset table of
// four-byte offsets, then the trailer.
void endBinary(Data& d, const std::vector<std::uint32_t>& offsets, std::uint8_t referenceSize) {
    // The table starts where the objects end, so this has to be read before the offsets are
    // appended.
    std::uint32_t table = std::uint32_t(d.size());
    for (auto o : offsets)
        d.insert(d.end(),
                 {std::uint8_t(o >> 24), std::uint8_t(o >> 16), std::uint8_t(o >> 8), std::uint8_t(o)});
    // Counts and positions are big-endian 64-bit fields of which only the low four bytes are
    // filled: the object count ends at byte 15, the table's position at byte 31. Bytes 16 to 23,
    // the index of the top object, stay zero, which makes the first object the top.
    std::uint8_t trailer[32] = {};
    trailer[6] = 4; // offset size
    trailer[7] = referenceSize;
    for (int i = 0; i < 4; ++i)
        trailer[15 - i] = std::uint8_t(std::uint32_t(offsets.size()) >> (8 * i));
    for (int i = 0; i < 4; ++i)
        trailer[31 - i] = std::uint8_t(table >> (8 * i));
    d.insert(d.end(), trailer, trailer + 32);
}

// A binary property list of `depth` arrays, each holding the next; `cyclic` makes the last hold the first.
Data nestedBinary(int depth, bool cyclic = false) {
    // Each array that holds another takes four bytes, a marker and a three-byte reference, so
    // object i starts at 8 + 4 * i. One- or two-byte references could not number the 100,000
    // objects the deepest test needs. `depth` must be at least 1, or there would be no top object.
    Data d = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint32_t> offsets;
    for (int i = 0; i < depth; ++i) {
        offsets.push_back(std::uint32_t(d.size()));
        bool last = i == depth - 1;
        if (last && !cyclic) {
            // 0xA0 is an array of no elements, which ends the chain.
            d.push_back(0xA0);
        } else {
            // In a cyclic list the last array refers to object 0: with depth 3 the references run
            // 0, 1, 2 and back to 0.
            int next = last ? 0 : i + 1;
            d.insert(d.end(), {0xA1, std::uint8_t(next >> 16), std::uint8_t(next >> 8), std::uint8_t(next)});
        }
    }
    endBinary(d, offsets, 3);
    return d;
}

// A binary property list of `levels` arrays, each holding `refs` references to the next, the last
// `refs` references to one string of `leafBytes` letters: a few kilobytes that expand to refs^levels
// copies, as libplist reads it.
Data sharedLevels(int levels, int refs, int leafBytes = 1) {
    Data d = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint32_t> offsets;
    // The low half of the marker, 0xF, says that the count follows as an integer object; 0x11
    // announces a two-byte one. Counts may therefore go up to 65,535.
    auto marker = [&](std::uint8_t kind, int count) {
        d.insert(d.end(),
                 {std::uint8_t(kind << 4 | 0xF), 0x11, std::uint8_t(count >> 8), std::uint8_t(count)});
    };
    for (int level = 0; level < levels; ++level) {
        offsets.push_back(std::uint32_t(d.size()));
        marker(0xA, refs);
        // Every reference of a level names the same next object, and the last level names the
        // string, whose index is `levels`. References are one byte wide, so `levels` can be at
        // most 255.
        d.insert(d.end(), std::size_t(refs), std::uint8_t(level + 1));
    }
    offsets.push_back(std::uint32_t(d.size()));
    marker(0x5, leafBytes);
    d.insert(d.end(), std::size_t(leafBytes), 'x');
    endBinary(d, offsets, 1);
    return d;
}

// `count` copies of `item` joined by `separator`, inside `open` and `close`.
std::string repeated(const std::string& open, const std::string& item, std::size_t count,
                     const std::string& close, const std::string& separator = ",") {
    // The separator goes before each item but the first, so none trails; with a count of 0 the
    // result is just `open` and `close`.
    std::string s = open;
    for (std::size_t i = 0; i < count; ++i)
        s += (i ? separator : "") + item;
    return s + close;
}

std::string xmlOf(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>";
}

// GoogleTest builds a new fixture object for each test, so each test has its own folder and can
// reuse file names such as "w.plist".
class PropertyListTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_ / name; }

    TempDir dir_{"plist-test"};
};

TEST_F(PropertyListTest, XMLRoundTripKeepsEveryKindAndRealsExactly) {
    Value v = sampleValue();
    std::string xml = PropertyList::toXML(v);
    auto back = PropertyList::fromXML(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
    EXPECT_EQ((*back)["third"].asDouble(), 1.0 / 3); // bit for bit
    // 3.0 has no fraction to show that it is a real, so its kind is asked for on its own.
    EXPECT_TRUE((*back)["whole"].isReal());
}

TEST_F(PropertyListTest, XMLOutputIsAStandardPropertyList) {
    std::string xml = PropertyList::toXML(Value(ValueDictionary{{"a&b", Value("x<y")}, {"n", Value(-1)}}));
    // rfind with position 0 looks only at the very start, so the result is 0 just when the text
    // begins this way.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC", 0), 0u);
    EXPECT_NE(xml.find("<plist version=\"1.0\">\n<dict>\n\t<key>a&amp;b</key>\n\t<string>x&lt;y</string>\n"
                       "\t<key>n</key>\n\t<integer>-1</integer>\n</dict>\n</plist>"),
              std::string::npos)
        << xml;
}

TEST_F(PropertyListTest, ReadsAHandWrittenXMLPropertyList) {
    const char* text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<!-- a comment with <array> inside -->
	<key>when</key>
	<date>2001-01-01T00:00:00Z</date>
	<key>blob</key>
	<data>
	AAH/
	</data>
	<key>ratio</key>
	<real>-2.5</real>
	<key>flags</key>
	<array><true/><false/></array>
	<key>entity</key>
	<string>&#x4E2D;&amp;</string>
</dict>
</plist>)";
    auto v = PropertyList::fromXML(text);
    ASSERT_TRUE(v);
    // The first second of 2001 in UTC, counted from 1970.
    EXPECT_EQ((*v)["when"].date().secondsSince1970, 978307200.0);
    // The base64 letters AAH/ stand for 0, 0, 7 and 63, whose 24 bits make the bytes 0, 1 and 255;
    // the line breaks and tabs around them must be skipped.
    EXPECT_EQ((*v)["blob"].data(), (Data{0, 1, 0xFF}));
    EXPECT_EQ((*v)["ratio"], Value(-2.5));
    EXPECT_EQ((*v)["flags"], Value(ValueArray{Value(true), Value(false)}));
    EXPECT_EQ((*v)["entity"].string(), "\xE4\xB8\xAD&");
}

TEST_F(PropertyListTest, BinaryRoundTripKeepsFractionalDatesOnBothSidesOf2001) {
    Value v = sampleValue();
    // Binary property lists count dates from 2001, so each date is shifted by 978307200 seconds:
    // 1500000000.25 is stored as 521692800.25 and -12.75 as -978307212.75. Quarters are exact in a
    // double, so the shift there and back loses nothing and the values can be compared for
    // equality.
    v.set("fraction", Value(Date{1500000000.25}));
    v.set("fractionBefore2001", Value(Date{-12.75}));
    Data bin = PropertyList::toBinary(v);
    // Stops the test before the next line would read past the end of a shorter result.
    ASSERT_GE(bin.size(), 8u);
    EXPECT_EQ(std::string(bin.begin(), bin.begin() + 8), "bplist00");
    auto back = PropertyList::fromData(bin);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
}

TEST_F(PropertyListTest, NullCannotBeWrittenAndTheOldFileStays) {
    LogCapture log(true);
    Value withNull(ValueDictionary{{"a", Value()}});
    // Both writers report refusal by an empty result, not by a partial document.
    EXPECT_EQ(PropertyList::toXML(withNull), "");
    EXPECT_TRUE(PropertyList::toBinary(withNull).empty());
    EXPECT_TRUE(log.contains("null", LogFlagError));

    std::string file = path("keep.plist");
    ASSERT_TRUE(PropertyList::writeXMLFile(file, Value(ValueDictionary{{"a", Value(1)}})));
    // The refused write must not touch the file already there: the old value is read back, and the
    // folder holds that one file alone.
    EXPECT_FALSE(PropertyList::writeXMLFile(file, withNull));
    EXPECT_EQ((*PropertyList::readFile(file))["a"], Value(1));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()),
              1); // no temp left
}

TEST_F(PropertyListTest, ArchiveReferencesCarryNull) {
    Value v(ValueArray{Value(), Value(ValueDictionary{{"n", Value()}})});
    // The reader has to be given the same NullEncoding as the writer. Null is tried both as an
    // array element and as a dictionary value, the two places where it can stand inside a
    // container.
    Data bin = PropertyList::toBinary(v, PropertyList::NullEncoding::ArchiveReference);
    ASSERT_FALSE(bin.empty());
    EXPECT_EQ(PropertyList::fromData(bin, PropertyList::NullEncoding::ArchiveReference), v);
}

TEST_F(PropertyListTest, MalformedInputGivesNothingAndALoggedError) {
    // Half of a real binary list keeps its valid first bytes but loses the trailer at its end,
    // which is needed to find any object.
    Data truncated = PropertyList::toBinary(sampleValue());
    truncated.resize(truncated.size() / 2);
    const std::vector<std::string> inputs = {
        "",
        "hello",
        "<plist><dict><key>a</key>",
        "<plist version=\"1.0\"></plist>",
        "<plist version=\"1.0\"><dict><string>value without key</string></dict></plist>",
        "<plist version=\"1.0\"><array><string>a</array></plist>",
        "<plist version=\"1.0\"><unknown/></plist>",
        "bplist00 garbage that is not binary at all.......................",
        std::string(truncated.begin(), truncated.end()),
    };
    // All inputs go to fromXML, the binary ones too. The capture is made anew for each, so an
    // error logged for one input cannot count for the next.
    for (const auto& input : inputs) {
        LogCapture log(true);
        EXPECT_FALSE(PropertyList::fromXML(input)) << input;
        EXPECT_GE(log.count("", LogFlagError), 1) << input;
    }
}

TEST_F(PropertyListTest, DeepOrCyclicNestingIsRefusedWithoutExhaustingTheStack) {
    LogCapture log(true);
    // Each refusal is paired with a list 100 deep that must be read, which shows that the depth is
    // refused and not the way these documents are built. The cyclic list has only three objects,
    // so neither its size nor its object count gives it away; following its references would never
    // end.
    EXPECT_TRUE(PropertyList::fromXML(nestedArrays(100)));
    EXPECT_FALSE(PropertyList::fromXML(nestedArrays(100000)));
    EXPECT_TRUE(PropertyList::fromData(nestedBinary(100)));
    EXPECT_FALSE(PropertyList::fromData(nestedBinary(100000)));
    EXPECT_FALSE(PropertyList::fromData(nestedBinary(3, true)));
}

TEST_F(PropertyListTest, DictionaryKeysWithNULCharactersAreRefused) {
    // {"a\0b": 5} in binary form: libplist would abort reading that key, so it must never get there.
    auto binary = [](std::uint8_t nulByte) {
        // Object 0 at offset 8 is a dictionary of one pair, whose key is object 1 and value object
        // 2; the key at 11 is a string of three characters, and the value at 15 a one-byte
        // integer.
        Data d = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xD1, 1, 2, 0x53, 'a', nulByte, 'b', 0x10, 5};
        d.insert(d.end(), {8, 11, 15}); // offsets of the three objects
        std::uint8_t trailer[32] = {};
        // One-byte offsets and references, three objects, and the offset table at byte 17, right
        // after the last object.
        trailer[6] = 1;
        trailer[7] = 1;
        trailer[15] = 3;
        trailer[31] = 17;
        d.insert(d.end(), trailer, trailer + 32);
        return d;
    };
    // With a hyphen in place of the NUL the same bytes read well, so the refusal below comes from
    // that one byte and not from a slip in the layout.
    EXPECT_EQ(PropertyList::fromData(binary('-')), Value(ValueDictionary{{"a-b", Value(5)}}));
    LogCapture log(true);
    EXPECT_FALSE(PropertyList::fromData(binary(0)));
    std::string xml = "<plist version=\"1.0\"><dict><key>a";
    // Appended as a character, because a string literal would end at the NUL.
    xml += '\0';
    xml += "b</key><integer>5</integer></dict></plist>";
    EXPECT_FALSE(PropertyList::fromXML(xml));
    // One logged error for the binary form and one for the XML form.
    EXPECT_EQ(log.count("Malformed", LogFlagError), 2);
}

// A document is held to what it becomes once read, not to its bytes: tiny elements and shared objects
// are counted before any value is built, and the one past the limit is refused with one line.
TEST_F(PropertyListTest, DocumentsAreHeldToTheElementsAndBytesTheyExpandTo) {
    using PropertyList::Limits;
    struct Case {
        const char* name;
        std::function<std::optional<Value>(Limits)> read;
        Limits limits;
        bool accepted;
    };
    // The array counts as an element itself, so 999 items make 1000.
    const std::string trues = xmlOf(repeated("<array>", "<true/>", 999, "</array>", ""));
    const std::string zeros = repeated("[", "0", 999, "]");
    const std::string empties = repeated("{\"a\":[", "[]", 998, "]}"); // 1 + 1 + 1 + 998 elements
    // Each reader is wrapped so that it holds its own copy of the document and takes only the
    // limits, which lets one loop run all three formats.
    auto fromBinary = [](Data d) { return [d](Limits l) { return PropertyList::fromData(d, {}, l); }; };
    auto fromXML = [](std::string x) { return [x](Limits l) { return PropertyList::fromXML(x, l); }; };
    auto fromJSON = [](std::string j) { return [j](Limits l) { return PropertyList::fromJSON(j, l); }; };
    // Limits are given as bytes, then elements. The shared text case is 1 + 100 + 100 * 100 =
    // 10,101 elements but 10,000 strings of 1000 bytes: its 10,000,000 bytes of text pass a limit
    // of 1 << 20, though the document itself is only a few kilobytes. For XML and JSON, a byte
    // limit one below the document's length is already too small.
    const Case cases[] = {
        // 3 KB, a billion elements: refused at once, at the default limits.
        {"three shared levels", fromBinary(sharedLevels(3, 1000)), {}, false},
        // 1 + 300 + 300 * 300 + ... = 90,301 + 300 elements, 90,000 bytes of text.
        {"two shared levels", fromBinary(sharedLevels(2, 300)), {}, true},
        {"two shared levels, few elements", fromBinary(sharedLevels(2, 300)), {1 << 20, 90'000}, false},
        {"shared text", fromBinary(sharedLevels(2, 100, 1000)), {}, true},
        {"shared text, few bytes", fromBinary(sharedLevels(2, 100, 1000)), {1 << 20, 100'000}, false},
        {"XML at its budget", fromXML(trues), {1 << 20, 1000}, true},
        {"XML past its budget", fromXML(trues), {1 << 20, 999}, false},
        {"XML past its bytes", fromXML(trues), {trues.size() - 1, 1000}, false},
        {"JSON at its budget", fromJSON(zeros), {1 << 20, 1000}, true},
        {"JSON past its budget", fromJSON(zeros), {1 << 20, 999}, false},
        {"JSON of empty arrays at its budget", fromJSON(empties), {1 << 20, 1001}, true},
        {"JSON of empty arrays past its budget", fromJSON(empties), {1 << 20, 1000}, false},
        {"JSON past its bytes", fromJSON(zeros), {zeros.size() - 1, 1000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(true);
        EXPECT_EQ(c.read(c.limits).has_value(), c.accepted);
        // Exactly one error for a refusal, however many elements lie past the limit, and none for
        // an accepted document.
        EXPECT_EQ(log.count("", LogFlagError), c.accepted ? 0 : 1)
            << ::testing::PrintToString(log.messages());
    }
}

// No writer gives a document its reader refuses: what is written at the limit reads back, one element or
// byte more is not written (one line), and the file keeps what it held.
TEST_F(PropertyListTest, WritersRefuseWhatTheirReadersWouldRefuse) {
    using PropertyList::Limits;
    auto ints = [](std::size_t n) { return Value(ValueArray(n, Value(7))); }; // n + 1 elements
    auto texts = [](std::size_t n) { return Value(ValueArray(n, Value(std::string(100, 'x')))); };
    struct Case {
        const char* name;
        // Gives false both when the writer refuses and when the value read back differs. The log
        // count and the files' contents checked below tell the two apart.
        std::function<bool(const Value&, Limits)> roundTrip; // written, then read back equal
        Value value;
        Limits limits;
        bool written;
    };
    auto xmlFile = [this](const Value& v, Limits l) {
        if (!PropertyList::writeXMLFile(path("w.plist"), v, l)) return false;
        auto bytes = FileSystem::readFile(path("w.plist"));
        // fromData reads XML as well as binary, so the same check serves for writeXMLFile and
        // writeFile.
        return bytes && PropertyList::fromData(*bytes, {}, l) == v;
    };
    auto jsonFile = [this](const Value& v, Limits l) {
        if (!PropertyList::writeJSONFile(path("w.json"), v, l)) return false;
        auto text = FileSystem::readTextFile(path("w.json"));
        return text && PropertyList::fromJSON(*text, l) == v;
    };
    auto binary = [](const Value& v, Limits l) {
        // The in-memory writers have no success flag; an empty result is their refusal.
        Data d = PropertyList::toBinary(v, {}, l);
        return !d.empty() && PropertyList::fromData(d, {}, l) == v;
    };
    auto jsonText = [](const Value& v, Limits l) {
        std::string text = PropertyList::toJSON(v, true, l);
        return !text.empty() && PropertyList::fromJSON(text, l) == v;
    };
    // XML while it fits, else binary.
    auto fittingFile = [this](const Value& v, Limits l) {
        if (!PropertyList::writeFile(path("w.plist"), v, l)) return false;
        auto bytes = FileSystem::readFile(path("w.plist"));
        return bytes && PropertyList::fromData(*bytes, {}, l) == v;
    };
    // In XML 999 integers take 20 bytes of markup each and so pass 10,000 bytes, which makes
    // writeFile turn to binary. At 1000 bytes binary fails as well: 999 references of at least one
    // byte, the 8-byte magic and the 32-byte trailer already need 1039. The element budget has no
    // such way out, as it is the same for both forms. The texts are 100 bytes each, so 100 of them
    // meet the byte limit exactly and 101 pass it.
    const Case cases[] = {
        {"XML at the budget", xmlFile, ints(999), {1 << 20, 1000}, true},
        {"XML past the budget", xmlFile, ints(1000), {1 << 20, 1000}, false},
        {"XML past the bytes", xmlFile, ints(999), {10'000, 1000}, false},
        {"JSON at the budget", jsonFile, ints(999), {1 << 20, 1000}, true},
        {"JSON past the budget", jsonFile, ints(1000), {1 << 20, 1000}, false},
        {"binary at the budget", binary, ints(999), {1 << 20, 1000}, true},
        {"binary past the budget", binary, ints(1000), {1 << 20, 1000}, false},
        // libplist writes equal strings once: the file is small, the text it expands to is not.
        {"binary shared text at the bytes", binary, texts(100), {10'000, 1000}, true},
        {"binary shared text past the bytes", binary, texts(101), {10'000, 1000}, false},
        {"JSON text at the budget", jsonText, ints(999), {1 << 20, 1000}, true},
        {"JSON text past the budget", jsonText, ints(1000), {1 << 20, 1000}, false},
        {"JSON text past the bytes", jsonText, ints(999), {1000, 1000}, false},
        {"fitting file as XML", fittingFile, ints(999), {1 << 20, 1000}, true},
        {"fitting file as binary past XML's bytes", fittingFile, ints(999), {10'000, 1000}, true},
        {"fitting file past binary's bytes", fittingFile, ints(999), {1000, 1000}, false},
        {"fitting file past the budget", fittingFile, ints(1000), {1 << 20, 1000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are put back to "old" for each case, so what an earlier case wrote cannot be
        // taken for a file left alone.
        ASSERT_TRUE(FileSystem::writeFileAtomically(path("w.plist"), std::string("old")));
        ASSERT_TRUE(FileSystem::writeFileAtomically(path("w.json"), std::string("old")));
        LogCapture log(true);
        EXPECT_EQ(c.roundTrip(c.value, c.limits), c.written);
        EXPECT_EQ(log.count("", LogFlagError), c.written ? 0 : 1) << ::testing::PrintToString(log.messages());
        if (!c.written) {
            EXPECT_EQ(FileSystem::readTextFile(path("w.plist")), "old");
            EXPECT_EQ(FileSystem::readTextFile(path("w.json")), "old");
        }
    }
}

// The most references in a row that a text holds, from one piece of markup to the next (an ampersand inside a
// comment or CDATA section is none).
std::size_t longestReferenceRun(std::string_view xml) {
    // Ordinary characters between references do not end a run; only markup does. In "&lt;k&lt;k"
    // the run is therefore 2, not 1.
    std::size_t longest = 0;
    std::size_t run = 0;
    for (std::size_t i = 0; i < xml.size(); ++i) {
        if (xml.compare(i, 4, "<!--") == 0) {
            // When the comment is not closed, find gives npos and min turns it into the text's
            // size, which ends the loop. Otherwise the scan goes on inside the closing "-->",
            // whose characters neither start markup nor count as references.
            i = std::min(xml.find("-->", i + 4), xml.size());
            run = 0;
        } else if (xml.compare(i, 9, "<![CDATA[") == 0) {
            i = std::min(xml.find("]]>", i + 9), xml.size());
            run = 0;
        } else if (xml[i] == '<') {
            run = 0;
        } else if (xml[i] == '&') {
            longest = std::max(longest, ++run);
        }
    }
    return longest;
}

// libplist decodes a text's references in time that grows with their number squared (1 MB of "&amp;" took
// three seconds, 15 MB of "&#x10FFFF;" over a minute); the reader decodes them itself but "&lt;" and "&amp;",
// and cuts long runs of those into parts libplist decodes apart. What is read stays the same wherever the
// runs meet markup, and no run of more than 64 reaches libplist.
TEST_F(PropertyListTest, TextsOfManyCharacterReferencesReadWhole) {
    // In UTF-8 the largest character takes four bytes.
    const std::string max = "\xF4\x8F\xBF\xBF"; // U+10FFFF
    auto times = [](const std::string& s, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i)
            out += s;
        return out;
    };
    struct Case {
        const char* name;
        std::string xml;
        Value expected;
        std::size_t longestRunParsed; // of the references in the text handed to libplist
    };
    // A longest run of 0 means the reader decoded all the references itself; 64 means they were
    // left escaped and cut. In the CDATA case both runs of 70 ampersands are cut, "&amp;" inside
    // the section stays five characters, and the 130 quotes are decoded beforehand. Numbers that
    // name an ampersand or a less-than sign have to stay escaped in some form, since as plain
    // characters they would be read as markup, so they count towards the runs too.
    const Case cases[] = {
        {"a megabyte of ampersands", xmlOf("<string>" + times("&amp;", 200'000) + "</string>"),
         Value(std::string(200'000, '&')), 64},
        {"the largest character", xmlOf("<array><string>" + times("&#x10FFFF;", 1000) + "</string></array>"),
         Value(ValueArray{Value(times(max, 1000))}), 0},
        {"a key and its value",
         xmlOf("<dict><key>" + times("&lt;k", 100) + "</key><string>" + times("a&#65;&gt;", 100) +
               "</string></dict>"),
         Value(ValueDictionary{{times("<k", 100), Value(times("aA>", 100))}}), 64},
        {"runs that meet a comment and a CDATA section",
         xmlOf("<string>" + times("&amp;", 70) + "<!-- & -->" + times("&amp;", 70) + "<![CDATA[&amp;" +
               times("&", 100) + "]]>" + times("&quot;", 130) + "</string>"),
         Value(std::string(140, '&') + "&amp;" + std::string(100, '&') + std::string(130, '"')), 64},
        {"ampersands and less-than signs written as numbers",
         xmlOf("<string>" + times("&#38;&#x3C;x", 100) + "</string>"), Value(times("&<x", 100)), 64},
        {"a run just short of a cut", xmlOf("<string>" + times("&lt;", 64) + "</string>"),
         Value(std::string(64, '<')), 64},
    };
    // Shared with the observer, which holds a copy of the pointer, so the counter lives as long as
    // either of them.
    auto longestRunParsed = std::make_shared<std::size_t>(0);
    PropertyList::setParserTextObserverForTesting(
        [longestRunParsed](std::string_view text) { *longestRunParsed = longestReferenceRun(text); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // fromXML has to run before the next check, as it is this call that makes the observer
        // store the run length. EXPECT lets the loop go on after a failure, so the observer is
        // still removed at the end.
        EXPECT_EQ(PropertyList::fromXML(c.xml), c.expected);
        EXPECT_EQ(*longestRunParsed, c.longestRunParsed);
    }
    // The observer is not tied to the fixture, so without this it would stay set for the tests
    // that follow.
    PropertyList::setParserTextObserverForTesting(nullptr);
    // What the writer escapes reads back.
    const Value text(times("<&>\"'", 50'000));
    EXPECT_EQ(PropertyList::fromXML(PropertyList::toXML(text)), text);
}

// References are read in the text of every element, as XML readers read them (Python's plistlib reads each
// of these the same); one that names a character XML does not allow, or a character itself, makes the
// document unreadable, with one logged line.
TEST_F(PropertyListTest, ReferencesReadInEveryElementsTextAndNoCharacterXMLDoesNotAllow) {
    auto times = [](const std::string& s, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const std::string han = "\xE4\xB8\xAD"; // U+4E2D
    struct Case {
        const char* name;
        std::string body;
        std::optional<Value> expected; // empty: refused
    };
    // Some values show a step of the decoding: 200 references to the letter A are 200 base64
    // digits of value 0, which make 200 * 6 / 8 = 150 zero bytes. The long run of zeros still
    // names 0x41, so the number of digits must not decide, only the value. A number too big for
    // any integer type must be refused and not wrap round to an allowed character. The last cases
    // hold the forbidden characters directly, without a reference, and must fare the same.
    const Case cases[] = {
        {"an integer", "<integer>&#x31;&#x32;</integer>", Value(12)},
        {"a real", "<real>&#x31;.5&#x30;</real>", Value(1.5)},
        {"a date", "<date>&#x32;001-01-01T00:00:0&#48;Z</date>", Value(Date{978307200})},
        {"data", "<data>&#x51;UJD</data>", Value(Data{'A', 'B', 'C'})},
        {"data of 200 references", "<data>" + times("&#65;", 200) + "</data>", Value(Data(150, 0))},
        {"data with a character base64 skips", "<data>QU&lt;JD&#x20;</data>", Value(Data{'A', 'B', 'C'})},
        {"a key", "<dict><key>&#x6B;&amp;</key><integer>&#49;</integer></dict>",
         Value(ValueDictionary{{"k&", Value(1)}})},
        {"a long run in a string", "<string>" + times("&#x4E2D;&lt;", 100) + "</string>",
         Value(times(han + "<", 100))},
        {"the edges of what XML allows",
         "<string>&#9;&#xA;&#xD;&#x10FFFF;&#xFFFD;&#xE000;&#xD7FF;&#x85;</string>",
         Value("\t\n\r\xF4\x8F\xBF\xBF\xEF\xBF\xBD\xEE\x80\x80\xED\x9F\xBF\xC2\x85")},
        {"leading zeros", "<string>&#x0000000000000000000000000000041;</string>", Value("A")},
        {"a high surrogate", "<string>&#xD800;</string>", std::nullopt},
        {"U+FFFF", "<string>&#xFFFF;</string>", std::nullopt},
        {"U+FFFE", "<string>&#65534;</string>", std::nullopt},
        {"a control character", "<string>&#1;</string>", std::nullopt},
        {"NUL", "<string>&#0;</string>", std::nullopt},
        {"past U+10FFFF", "<string>&#x110000;</string>", std::nullopt},
        {"past every integer", "<string>&#99999999999999999999;</string>", std::nullopt},
        {"U+FFFF in data", "<data>&#xFFFF;</data>", std::nullopt},
        {"a surrogate in an integer", "<integer>&#xD800;</integer>", std::nullopt},
        {"a surrogate in a key", "<dict><key>&#xDFFF;</key><true/></dict>", std::nullopt},
        {"U+FFFF between elements", "<array>&#xFFFF;</array>", std::nullopt},
        {"a less-than sign in an integer", "<integer>&lt;</integer>", std::nullopt},
        {"an unknown entity", "<string>&foo;</string>", std::nullopt},
        {"a capital X", "<string>&#X41;</string>", std::nullopt},
        {"no semicolon", "<string>&#65</string>", std::nullopt},
        {"no digits", "<string>&#x;</string>", std::nullopt},
        {"a sign", "<string>&#x-1;</string>", std::nullopt},
        {"a lone ampersand", "<string>a & b</string>", std::nullopt},
        {"a control character written", "<string>a\x01z</string>", std::nullopt},
        {"a surrogate written", "<string>\xED\xA0\x80</string>", std::nullopt},
        {"U+FFFF written", "<string>\xEF\xBF\xBF</string>", std::nullopt},
        {"a byte that is no UTF-8", "<string>\xFF</string>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(true);
        // An empty optional stands for refusal on both sides, so one comparison covers the
        // accepted and the refused cases.
        EXPECT_EQ(PropertyList::fromXML(xmlOf(c.body)), c.expected);
        EXPECT_EQ(log.count("", LogFlagError), c.expected ? 0 : 1)
            << ::testing::PrintToString(log.messages());
        if (c.expected) {
            const std::string written = PropertyList::toXML(*c.expected);
            // libxml2 serves as a second reader, so an error that our own writer and reader share
            // would still show.
            EXPECT_EQ(libxml2ReadingError(written), "") << written;
            EXPECT_EQ(PropertyList::fromXML(written), c.expected);
        }
    }
}

// The writer never writes text XML cannot hold: such a value is refused (libplist wrote any byte as it was,
// which no reader then took), and what it writes libxml2 reads with no error and reads back the same.
TEST_F(PropertyListTest, XMLIsWrittenOnlyWithCharactersXMLAllows) {
    struct Case {
        const char* name;
        Value value;
        bool written;
    };
    // The refused values put the forbidden text at the top level, in an array, in a key and two
    // levels down, so the check has to walk the whole value. 0x7F is allowed where 0x0B beside it
    // is not. Among the accepted ones, "]]>" may not appear unescaped in XML text, and XML readers
    // turn a bare carriage return into a line feed, so both need care from the writer. The NUL
    // case gives its length, as a plain literal would end at the NUL.
    const Case cases[] = {
        {"a control character", Value("a\x01z"), false},
        {"NUL", Value(std::string("a\0z", 3)), false},
        {"a lone surrogate", Value("\xED\xA0\x80"), false},
        {"U+FFFE", Value("\xEF\xBF\xBE"), false},
        {"a byte that is no UTF-8", Value(ValueArray{Value("ok"), Value("\xC3")}), false},
        {"a key", Value(ValueDictionary{{"k\x1F", Value(1)}}), false},
        {"a nested string", Value(ValueDictionary{{"k", Value(ValueArray{Value("\x7F\x0B")})}}), false},
        {"the end of a CDATA section", Value("a]]>b]]]>"), true},
        {"markup characters", Value("<&>\"'"), true},
        {"tab, line feed, carriage return", Value("\t\n\r"), true},
        {"the edges of what XML allows",
         Value("\x7F\xC2\x85\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xF4\x8F\xBF\xBF"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(true);
        // textXMLCannotHold gives an empty result for a value that can be written, so it has to
        // agree with whether toXML writes anything.
        EXPECT_EQ(PropertyList::textXMLCannotHold(c.value).empty(), c.written);
        const std::string xml = PropertyList::toXML(c.value);
        EXPECT_EQ(!xml.empty(), c.written);
        // The two wordings are added up because a refusal logs one or the other, depending on
        // whether the bytes are a forbidden character or no UTF-8 at all.
        EXPECT_EQ(log.count("XML does not allow", LogFlagError) + log.count("no UTF-8", LogFlagError),
                  c.written ? 0 : 1)
            << ::testing::PrintToString(log.messages());
        if (c.written) {
            EXPECT_EQ(libxml2ReadingError(xml), "") << xml;
            EXPECT_EQ(PropertyList::fromXML(xml), c.value);
        }
    }
}

TEST_F(PropertyListTest, JSONKindsMapOntoValues) {
    // "big" is 2^64 - 1, past the largest signed 64-bit integer, so it becomes a real, rounded to
    // the nearest double. "r" has no fraction but is written with a point, and must stay a real.
    auto v = PropertyList::fromJSON(
        R"({"i": 7, "neg": -7, "r": 1.0, "n": null, "b": true, "s": "\u4e2d", "big": 18446744073709551615,
            "a": [1, "x", {}], "o": {"k": []}})");
    ASSERT_TRUE(v);
    EXPECT_TRUE((*v)["i"].isInteger());
    EXPECT_EQ((*v)["neg"].asInt(), -7);
    EXPECT_TRUE((*v)["r"].isReal());
    // Tells a null that is present from a key that is absent.
    EXPECT_TRUE((*v).contains("n"));
    EXPECT_TRUE((*v)["n"].isNull());
    EXPECT_EQ((*v)["b"], Value(true));
    EXPECT_EQ((*v)["s"].string(), "\xE4\xB8\xAD");
    EXPECT_TRUE((*v)["big"].isReal());
    EXPECT_EQ((*v)["big"].asDouble(), 18446744073709551615.0);
    EXPECT_EQ((*v)["a"].size(), 3u);
    EXPECT_TRUE((*v)["o"]["k"].isArray());
}

TEST_F(PropertyListTest, MalformedJSONGivesNothingAndALoggedError) {
    // Three of these are bad UTF-8 rather than bad grammar: a byte that cannot start a character,
    // a lead byte followed by a parenthesis, and an encoded surrogate. "1 2" is a whole document
    // with more text after it.
    const std::vector<std::string> inputs = {
        "", "{", "[1,]", "{'a': 1}", "1 2", "\xFF", "\"\xC3\x28\"", "{\"a\": \"\xED\xA0\x80\"}", "nul",
    };
    for (const auto& input : inputs) {
        LogCapture log(true);
        EXPECT_FALSE(PropertyList::fromJSON(input)) << input;
        EXPECT_TRUE(log.contains("Malformed JSON", LogFlagError)) << input;
    }
    LogCapture log(true);
    // The brackets balance, so only the depth can be the reason for refusal; 100 levels must still
    // be read.
    EXPECT_FALSE(PropertyList::fromJSON(std::string(100000, '[') + std::string(100000, ']')));
    EXPECT_TRUE(PropertyList::fromJSON(std::string(100, '[') + std::string(100, ']')));
}

TEST_F(PropertyListTest, JSONWritingKeepsRealsAndTurnsDataAndDatesIntoText) {
    Value v(ValueDictionary{
        {"third", Value(1.0 / 3)},
        {"data", Value(Data{'M', 'a', 'n', 'y'})},
        {"when", Value(Date{1.5})},
        {"none", Value()},
        {"badText", Value("\xFF")},
    });
    std::string json = PropertyList::toJSON(v);
    // Data becomes base64 and a date its number of seconds since 1970, so neither comes back as
    // its own kind. Null is allowed here, unlike in XML, and the byte that is no UTF-8 is replaced
    // by U+FFFD instead of failing the whole text. A third is written with enough digits to read
    // back as the same double.
    EXPECT_EQ(json, R"({"badText":"�","data":"TWFueQ==","none":null,"third":0.3333333333333333,"when":1.5})");
    EXPECT_EQ((*PropertyList::fromJSON(json))["third"].asDouble(), 1.0 / 3);
    // The second argument asks for line breaks and an indent of two spaces.
    EXPECT_EQ(PropertyList::toJSON(Value(ValueArray{Value(1)}), true), "[\n  1\n]");
}

TEST_F(PropertyListTest, FilesAreWrittenWholeAndReadBack) {
    Value v = sampleValue();
    ASSERT_TRUE(PropertyList::writeXMLFile(path("a.plist"), v));
    EXPECT_EQ(PropertyList::readFile(path("a.plist")), v);

    Value j(ValueDictionary{{"list", Value(ValueArray{Value(1), Value(2.5), Value("x")})}});
    ASSERT_TRUE(PropertyList::writeJSONFile(path("a.json"), j));
    EXPECT_EQ(PropertyList::readJSONFile(path("a.json")), j);

    // Made only now, after the successful writes and reads, so that it sees just the three
    // failures: a missing file, a folder that does not exist and is not created, and XML given to
    // the JSON reader.
    LogCapture log(true);
    EXPECT_FALSE(PropertyList::readFile(path("missing.plist")));
    EXPECT_FALSE(PropertyList::writeXMLFile(path("no-such-folder/a.plist"), v));
    EXPECT_FALSE(PropertyList::readJSONFile(path("a.plist")));
    EXPECT_EQ(log.count("", LogFlagError), 3) << ::testing::PrintToString(log.messages()); // one a failure
}

TEST_F(PropertyListTest, OldStyleStringsTablesWithCommentsEscapesAndEncodings) {
    // The table covers each form of entry: quoted and bare words, a key alone, which is its own
    // value, \U escapes, where D83D and DE00 are two halves that join into the single character
    // U+1F600, and the octal escape 101, which is 65, the letter A.
    std::string text = "/* c */ \"a\" = \"x\\\"y\\n\";\n// line\nplain_key = word.with-dots;\n"
                       "\"u\" = \"\\U2603\\UD83D\\UDE00\";\n\"self\";\n\"o\" = \"\\101\";";
    auto v = PropertyList::fromStrings(Data(text.begin(), text.end()));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->size(), 5u);
    EXPECT_EQ((*v)["a"].string(), "x\"y\n");
    EXPECT_EQ((*v)["plain_key"].string(), "word.with-dots");
    EXPECT_EQ((*v)["u"].string(), "\xE2\x98\x83\xF0\x9F\x98\x80");
    EXPECT_EQ((*v)["self"].string(), "self");
    EXPECT_EQ((*v)["o"].string(), "A");

    // UTF-16 in both byte orders.
    std::u16string wide = u"\"k\" = \"\u4E2D\";";
    // The byte order mark comes first and tells the reader which order follows; U+4E2D is 2D 4E in
    // the first and 4E 2D in the second.
    Data le = {0xFF, 0xFE}, be = {0xFE, 0xFF};
    for (char16_t c : wide) {
        le.insert(le.end(), {std::uint8_t(c & 0xFF), std::uint8_t(c >> 8)});
        be.insert(be.end(), {std::uint8_t(c >> 8), std::uint8_t(c & 0xFF)});
    }
    EXPECT_EQ((*PropertyList::fromStrings(le))["k"].string(), "\xE4\xB8\xAD");
    EXPECT_EQ((*PropertyList::fromStrings(be))["k"].string(), "\xE4\xB8\xAD");

    std::string xml = PropertyList::toXML(Value(ValueDictionary{{"k", Value("v")}}));
    // fromStrings takes an XML property list as well, as long as it is a dictionary of strings.
    EXPECT_EQ((*PropertyList::fromStrings(Data(xml.begin(), xml.end())))["k"].string(), "v");
}

TEST_F(PropertyListTest, MalformedStringsTablesGiveNothing) {
    // The last two inputs are valid property lists, refused only because a strings table must be a
    // dictionary whose values are all strings.
    const std::vector<std::string> inputs = {
        "\"a\" = \"b\"",                                              // no ';'
        "\"a\" \"b\";",                                               // no '='
        "\"a\" = \"b;",                                               // unterminated string
        "/* open comment",                                            // unterminated comment
        "= \"b\";",                                                   // no key
        "\"a\" = \"\\Uzz\";",                                         // bad escape
        PropertyList::toXML(Value(ValueDictionary{{"n", Value(1)}})), // not a string
        PropertyList::toXML(Value(ValueArray{})),                     // not a dictionary
    };
    for (const auto& input : inputs) {
        LogCapture log(true);
        EXPECT_FALSE(PropertyList::fromStrings(Data(input.begin(), input.end()))) << input;
        EXPECT_GE(log.count("", LogFlagError), 1) << input;
    }
    // After the byte order mark a single byte is left, half of a UTF-16 unit.
    Data oddUtf16 = {0xFF, 0xFE, 'a'};
    LogCapture log(true);
    EXPECT_FALSE(PropertyList::fromStrings(oddUtf16));

    // Held to the element budget like any document: a key and its value count two.
    auto table = [](std::size_t entries) {
        std::string text;
        for (std::size_t i = 0; i < entries; ++i)
            text += "k" + std::to_string(i) + ";";
        return Data(text.begin(), text.end());
    };
    EXPECT_TRUE(PropertyList::fromStrings(table(PropertyList::kMaxElements / 2)));
    EXPECT_FALSE(PropertyList::fromStrings(table(PropertyList::kMaxElements / 2 + 1)));
}

} // namespace

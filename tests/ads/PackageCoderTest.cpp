/*
 * Pins down the byte layout of the packets: a 45-byte header followed by a JSON body in ASCII.
 * Encoding turns a request object into JSON, checks it, and only then takes a sequence number and
 * writes the header; decoding checks length and type, skips the header and validates the JSON. The
 * sequence counter is shared state in `PackageCoder`, so it is reset around each test and the
 * first packet is numbered 1000. Refused input gives an empty result and an error line in the log.
 */
#include "ads/PackageCoder.h"
#include "ads/PackageHeader.h"

#include "platform/core/PropertyList.h"
#include "platform/core/Random.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Without the reset in SetUp, the sequence numbers expected below would depend on which tests ran
// before.
class PackageCoderTest : public ::testing::Test {
protected:
    void SetUp() override { PackageCoder::resetForTesting(); }
    void TearDown() override { PackageCoder::resetForTesting(); }

    // Sets all eight fields that the JSON must carry. The vendor number appears twice, as an
    // integer and as a string in the array, and the two forms must stay distinct.
    static ADRequestList request() {
        ADRequestList r;
        r.clientVension = 1;
        r.appID = "1234567890";
        r.vendorID = 987654321;
        r.iPad = true;
        r.hasPaid = false;
        r.clickType = 4;
        r.showType = 2;
        r.validVendorIDs = ValueArray{Value("987654321")};
        return r;
    }

    // A request whose JSON text is exactly `length` bytes, grown through its app identifier.
    static ADRequestList requestOfLength(std::size_t length) {
        ADRequestList r = request();
        r.appID.clear();
        std::size_t base = r.toJSONString().size();
        // `length` must not be below the size of the request with an empty identifier, as the
        // unsigned subtraction would wrap. The digit 7 needs no escaping in JSON, so each one adds
        // exactly one byte.
        r.appID.assign(length - base, '7');
        return r;
    }

    // Widens the bytes to int so they compare with plain number lists and print as numbers in a
    // failure. The range must lie within the data.
    static std::vector<int> bytes(const Data& data, std::size_t offset, std::size_t count) {
        return std::vector<int>(data.begin() + long(offset), data.begin() + long(offset + count));
    }

    // A reply packet: a header of the given fill byte, then the body.
    static Data reply(const std::string& body, std::uint8_t headerFill = 0) {
        // Parentheses matter here: this makes `kLength` copies of the fill byte, where braces
        // would make a list of two bytes.
        Data packet(PackageHeader::kLength, headerFill);
        packet.insert(packet.end(), body.begin(), body.end());
        return packet;
    }
};

} // namespace

TEST_F(PackageCoderTest, HeaderIsWrittenByteForByte) {
    Random::seed(42);
    // Draws the number the encoder is going to use; seeding again with 42 rewinds the generator so
    // that the encoder draws the same one.
    std::uint32_t expectedRandom = Random::next32();
    Random::seed(42);

    // The type needs more than 16 bits on purpose: of 0x12345 just 0x2345 fits into the header.
    auto first = PackageCoder::encodePackage(request(), 0x12345);
    auto second = PackageCoder::encodePackage(request(), 0);
    ASSERT_TRUE(first && second);

    const Data& p = *first;
    std::size_t body = request().toJSONString().size();
    ASSERT_EQ(p.size(), 45 + body);
    // The rows join without a gap from offset 0 to 44, so every header byte is checked. Two of
    // them limit the sample request: its length is expected in the single byte at offset 41, so
    // the body must stay below 256 bytes.
    struct Field {
        std::size_t offset;
        std::vector<int> bytes;
        const char* what;
    } fields[] = {
        {0, {0, 0, int(45 + body) >> 8, int(45 + body) & 0xFF}, "total length, big-endian"},
        {4, {2, 10, 0x00, 0x00, 0x01, 0x00}, "fixed bytes 4 to 9"},
        {10, {0x00, 0x00, 0x03, 0xE8}, "first sequence number 1000"},
        {14, {0x23, 0x45}, "low 16 bits of the type"},
        {16, {0, 0, 0, 0, 0, 0, 0, 0}, "reserved"},
        {24, {0x00, 0x26}, "head length 38"},
        {26,
         {int(expectedRandom >> 24), int(expectedRandom >> 16 & 0xFF), int(expectedRandom >> 8 & 0xFF),
          int(expectedRandom & 0xFF)},
         "random number, big-endian"},
        {30, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}, "reserved, two zero bytes and the byte 4"},
        {41, {int(body), 0, 0, 0}, "body length, little-endian"},
    };
    for (const auto& f : fields)
        EXPECT_EQ(bytes(p, f.offset, f.bytes.size()), f.bytes) << f.what;
    EXPECT_EQ(std::string(p.begin() + 45, p.end()), request().toJSONString());

    // The counter rises by one per packet: 1000 is 0x03E8, so the next is 0x03E9.
    EXPECT_EQ(bytes(*second, 10, 4), (std::vector<int>{0x00, 0x00, 0x03, 0xE9})) << "second packet 1001";
    EXPECT_EQ(bytes(*second, 14, 2), (std::vector<int>{0, 0}));
    EXPECT_EQ(PackageCoder::packageHeadLength(), 38);
}

TEST_F(PackageCoderTest, TwoHundredByteBodyGivesTwoHundredFortyFiveBytes) {
    ADRequestList r = requestOfLength(200);
    ASSERT_EQ(r.toJSONString().size(), 200u);
    auto packet = PackageCoder::encodePackage(r, 0);
    ASSERT_TRUE(packet);
    ASSERT_EQ(packet->size(), 245u);
    // 200 + 45 = 245, which is 0xF5 in the last of four bytes, while the body length 200, 0xC8,
    // stands in the first of its four. The two lengths use opposite byte orders.
    EXPECT_EQ(bytes(*packet, 0, 4), (std::vector<int>{0x00, 0x00, 0x00, 0xF5}));
    EXPECT_EQ(bytes(*packet, 41, 4), (std::vector<int>{0xC8, 0x00, 0x00, 0x00}));

    // Reads the header back through the decoder's own structure, so writing and reading must agree
    // on both byte orders.
    PackageHeader header = PackageHeader::readFrom(packet->data());
    EXPECT_EQ(header.totalLength, 245u);
    EXPECT_EQ(header.bodyLength, 200u);
    EXPECT_EQ(header.sequence, 1000);
}

TEST_F(PackageCoderTest, RequestBodyCarriesEveryFieldUnderItsName) {
    auto packet = PackageCoder::encodePackage(request(), 0);
    ASSERT_TRUE(packet);
    auto json = PropertyList::fromJSON(std::string(packet->begin() + 45, packet->end()));
    ASSERT_TRUE(json);
    // The exact count catches a field that is written in addition to the expected ones.
    EXPECT_EQ(json->size(), 8u);
    EXPECT_EQ((*json)["clientVension"], Value(1));
    EXPECT_EQ((*json)["appID"], Value("1234567890"));
    EXPECT_EQ((*json)["vendorID"], Value(987654321));
    EXPECT_EQ((*json)["iPad"], Value(true));
    EXPECT_EQ((*json)["hasPaid"], Value(false));
    EXPECT_EQ((*json)["clickType"], Value(4));
    EXPECT_EQ((*json)["showType"], Value(2));
    EXPECT_EQ((*json)["validVendorIDs"], Value(ValueArray{Value("987654321")}));

    // Just two fields are set; the others keep their defaults and must still be written, which
    // gives the nine keys below.
    ADNotifyClick click;
    click.clickedAppID = "42";
    click.clickedRank = 3;
    auto report = PackageCoder::encodePackage(click, 1);
    ASSERT_TRUE(report);
    auto clickJSON = PropertyList::fromJSON(std::string(report->begin() + 45, report->end()));
    ASSERT_TRUE(clickJSON);
    EXPECT_EQ(clickJSON->size(), 9u);
    EXPECT_EQ((*clickJSON)["clickedAppID"], Value("42"));
    EXPECT_EQ((*clickJSON)["clickedRank"], Value(3));
}

TEST_F(PackageCoderTest, BodyThatIsNotASCIIOrTooLongIsRefusedWithoutTakingASequenceNumber) {
    LogCapture capture(true);
    ADRequestList accented = request();
    // The accented letter is two UTF-8 bytes, both above 0x7F, so the body is no longer ASCII.
    accented.appID = "caf\xC3\xA9";
    EXPECT_FALSE(PackageCoder::encodePackage(accented, 0));
    EXPECT_TRUE(capture.contains("Encode package fail: body is not ASCII", LogFlagError));

    // One byte over the limit: 1048531 is the buffer of 1048576 bytes less the 45 of the header.
    EXPECT_FALSE(PackageCoder::encodePackage(requestOfLength(PackageHeader::kMaxBodyLength + 1), 0));
    EXPECT_TRUE(capture.contains("exceeds 1048531", LogFlagError));

    // The largest body fills the buffer exactly.
    auto largest = PackageCoder::encodePackage(requestOfLength(PackageHeader::kMaxBodyLength), 0);
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->size(), 1048576u);
    // 1048576 is 0x00100000, so the total length needs the second byte here.
    EXPECT_EQ(bytes(*largest, 0, 4), (std::vector<int>{0x00, 0x10, 0x00, 0x00}));
    EXPECT_EQ(bytes(*largest, 10, 4), (std::vector<int>{0x00, 0x00, 0x03, 0xE8})) << "refusals took none";
}

// Both limits are exclusive: a total must be above 38 and below 1048576, so 39 and 1048575 are the
// outermost accepted values.
TEST_F(PackageCoderTest, ReceiverAcceptsTotalsAboveTheHeadAndBelowTheBuffer) {
    struct Case {
        std::vector<std::uint8_t> head;
        std::uint32_t total;
        bool accepted;
    } cases[] = {
        {{0x00, 0x00, 0x00, 0x26}, 38, false},
        {{0x00, 0x00, 0x00, 0x27}, 39, true},
        {{0x00, 0x0F, 0xFF, 0xFF}, 1048575, true},
        {{0x00, 0x10, 0x00, 0x00}, 1048576, false},
        {{0x00, 0x00, 0x00, 0x00}, 0, false},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF, false},
        {{0x00, 0x00, 0x01}, 0, false}, // too short to hold a length
    };
    for (const auto& c : cases) {
        // A head of fewer than four bytes gives 0, which the range check then refuses, so the
        // caller needs no separate test for a short read.
        std::uint32_t total = PackageHeader::totalLengthOfHead(c.head.data(), c.head.size());
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(PackageHeader::isAcceptedTotalLength(total), c.accepted) << total;
    }
}

TEST_F(PackageCoderTest, DecodesReplies) {
    // The keys `extra` and `x` are unknown and must be ignored. In the raw string `\n` is a JSON
    // escape, so the identifier ends in a real line break, which is kept and not trimmed.
    const std::string good =
        R"({"appShowType":3,"appList":[{"appID":"111\n","extra":1},{"appID":"222"}],"x":[]})";
    // The reply's header is not read: a header of 0xFF bytes decodes the same.
    for (std::uint8_t fill : {0x00, 0xFF}) {
        auto list = PackageCoder::decodePackage(reply(good, fill), 0);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->appShowType, 3u);
        ASSERT_EQ(list->appList.size(), 2u);
        EXPECT_EQ(list->appList[0].appID, "111\n");
        EXPECT_EQ(list->appList[1].appID, "222");
    }
    // The largest value that fits 32 unsigned bits; an empty list is valid as well.
    auto empty = PackageCoder::decodePackage(reply(R"({"appShowType":4294967295,"appList":[]})"), 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->appShowType, 4294967295u);
    EXPECT_TRUE(empty->appList.empty());
}

TEST_F(PackageCoderTest, RefusesRepliesThatDoNotParseOrDoNotFit) {
    // The values sit just outside what is allowed: -1 and 4294967296 on either side of the
    // unsigned 32-bit range, and 44 bytes, one short of a header. A packet of exactly 45 bytes
    // passes the length check and fails later as malformed JSON, because its body is empty.
    struct Case {
        Data packet;
        std::uint32_t type;
        const char* logged;
    } cases[] = {
        {reply(R"({"appList":[]})"), 0,
         "Parse response list fail: data={\"appList\":[]} error=missing key appShowType"},
        {reply(R"({"appShowType":0})"), 0, "missing key appList"},
        {reply(R"({"appShowType":0,"appList":[{"name":"x"}]})"), 0, "missing key appID"},
        {reply(R"({"appShowType":0,"appList":[{"appID":7}]})"), 0, "appID is not a string"},
        {reply(R"({"appShowType":0,"appList":{}})"), 0, "appList is not an array"},
        {reply(R"({"appShowType":-1,"appList":[]})"), 0, "appShowType is not an unsigned 32-bit integer"},
        {reply(R"({"appShowType":4294967296,"appList":[]})"), 0, "appShowType is not"},
        {reply(R"({"appShowType":"1","appList":[]})"), 0, "appShowType is not"},
        {reply(R"([1,2])"), 0, "reply is not an object"},
        {reply(R"({"appShowType":0,)"), 0, "malformed JSON"},
        {reply(""), 0, "malformed JSON"},
        {reply(R"({"appShowType":0,"appList":[]})"), 1, "Invalid response package type: 1"},
        {Data(), 0, "Invalid response package length: 0"},
        {Data(39, 0), 0, "Invalid response package length: 39"},
        {Data(44, 0), 0, "Invalid response package length: 44"},
        {Data(1048576, ' '), 0, "Invalid response package length: 1048576"},
    };
    for (const auto& c : cases) {
        // A new capture per case, so the expected text must come from this packet and not from an
        // earlier one with a similar message.
        LogCapture capture(true);
        EXPECT_FALSE(PackageCoder::decodePackage(c.packet, c.type)) << c.logged;
        EXPECT_TRUE(capture.contains(c.logged, LogFlagError)) << c.logged;
    }
}

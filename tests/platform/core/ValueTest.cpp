/*
 * Pins down how Value converts, compares, prints and gives access to what it holds. Conversions
 * take a fallback for kinds that have no number or text to give, and lookups on the wrong kind
 * answer null or empty, so callers can chain them without testing the kind first. Mutable access
 * is the exception that changes a value: it turns null into a container. Equality is stricter than
 * conversion and keeps integers, reals and booleans apart.
 */
#include "platform/core/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ValueTest, NumbersConvertAmongThemselvesAndOtherTypesGiveTheFallback) {
    struct Case {
        Value value;
        bool b;
        std::int64_t i;
        double d;
    };
    // Integers are cut toward zero, so -2.75 gives -2, while truth looks at the real itself: 0.25
    // is true although its integer is 0. Text is read as far as it forms a number, so 12abc gives
    // 12.
    const Case cases[] = {
        {Value(true), true, 1, 1.0},      {Value(false), false, 0, 0.0},   {Value(-7), true, -7, -7.0},
        {Value(2.75), true, 2, 2.75},     {Value(-2.75), true, -2, -2.75}, {Value(0.25), true, 0, 0.25},
        {Value("12abc"), true, 12, 12.0}, {Value("-3.5"), true, -3, -3.5}, {Value("abc"), false, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.description());
        EXPECT_EQ(c.value.asBool(), c.b);
        EXPECT_EQ(c.value.asInt(), c.i);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.d);
    }
    for (const Value& other :
         {Value(), Value(Data{1}), Value(Date{5}), Value(ValueArray{}), Value(ValueDictionary{})}) {
        // The fallback is true because a plain false could not be told from a failed conversion.
        EXPECT_TRUE(other.asBool(true));
        EXPECT_EQ(other.asInt(9), 9);
        EXPECT_EQ(other.asDouble(1.5), 1.5);
        EXPECT_EQ(other.asString("x"), "x");
    }
}

TEST(ValueTest, StringTruthFollowsThePlatformRule) {
    struct Case {
        const char* text;
        bool expected;
    };
    // The rows fit one rule: leading spaces, a sign and zeros are passed over, then Y, T in either
    // case or a digit from 1 to 9 means true. So 007 is true and -00 false.
    const Case cases[] = {{"YES", true}, {"yes", true}, {"true", true}, {"T", true},
                          {"  7", true}, {"-1", true},  {"+9", true},   {"NO", false},
                          {"0", false},  {"", false},   {"   ", false}, {"-", false},
                          {"n", false},  {"09", true},  {"-00", false}, {"007", true}};
    for (const auto& c : cases)
        EXPECT_EQ(Value(c.text).asBool(), c.expected) << '"' << c.text << '"';
}

TEST(ValueTest, RealsOutsideTheIntegerRangeSaturateAndNaNGivesTheFallback) {
    EXPECT_EQ(Value(1e30).asInt(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Value(-1e30).asInt(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(Value(std::nan("")).asInt(-1), -1);
    // Infinity does not saturate as 1e30 does; it takes the fallback, like NaN.
    EXPECT_EQ(Value(INFINITY).asInt(-1), -1);
}

TEST(ValueTest, TextFormsOfNumbers) {
    // A whole real prints without a decimal point, so its text alone does not tell it from an
    // integer.
    EXPECT_EQ(Value(3.0).asString(), "3");
    EXPECT_EQ(Value(0.1).asString(), "0.1");
    EXPECT_EQ(Value(-42).asString(), "-42");
    EXPECT_EQ(Value(true).asString(), "1");
}

TEST(ValueTest, LookupsOnTheWrongKindGiveNullAndNeverThrow) {
    Value dictionary(ValueDictionary{{"a", Value(1)}});
    EXPECT_EQ(dictionary["a"].asInt(), 1);
    EXPECT_TRUE(dictionary["missing"].isNull());
    EXPECT_TRUE(dictionary.contains("a"));
    EXPECT_FALSE(dictionary.contains("b"));
    EXPECT_TRUE(dictionary.at(0).isNull());

    Value array(ValueArray{Value("x")});
    EXPECT_EQ(array.at(0).string(), "x");
    EXPECT_TRUE(array.at(1).isNull());
    EXPECT_TRUE(array["a"].isNull());
    EXPECT_TRUE(Value(5).string().empty());
    EXPECT_TRUE(Value("s").array().empty());
}

TEST(ValueTest, MutableAccessTurnsNullIntoAContainerAndSizeCountsWhatItHolds) {
    Value v;
    // The value starts as null; set makes it a dictionary before storing the entry.
    v.set("k", Value("v"));
    EXPECT_TRUE(v.isDictionary());
    EXPECT_EQ(v.size(), 1u);

    Value list;
    list.mutableArray().push_back(Value(1));
    list.mutableArray().push_back(Value(2));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(Value(Data{1, 2, 3}).size(), 3u);
    // Size counts array items, dictionary entries and data bytes, but not the characters of a
    // string.
    EXPECT_EQ(Value("abc").size(), 0u);
}

TEST(ValueTest, EqualityKeepsTypesApart) {
    EXPECT_EQ(Value(1), Value(1L));
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(true), Value(1));
    EXPECT_NE(Value(), Value(""));
    EXPECT_EQ(Value(ValueArray{Value("a"), Value()}), Value(ValueArray{Value("a"), Value()}));
}

TEST(ValueTest, DescriptionReadsLikeThePlatformsLogForm) {
    Value v(ValueDictionary{
        {"a", Value(1)},
        {"b", Value(ValueArray{Value("x"), Value()})},
        {"c", Value(Data{1, 2})},
    });
    // Strings appear without quotes, a null inside an array as (null), and data only as its byte
    // count.
    EXPECT_EQ(v.description(), "{a = 1; b = (x, (null)); c = <2 bytes>}");
    EXPECT_EQ(Value().description(), "(null)");
}

} // namespace

/*
 * Reads a property-list value as whatever type the caller asks for, so that a wrong or missing
 * type gives a stand-by result instead of an exception. Each reader first checks the type, which
 * is the index of the variant's alternative, so the enumerators in the header must keep the
 * variant's order. The converting readers translate between numbers and text, while the typed ones
 * hand out references to the stored content or to shared empty constants. Lookups return a shared
 * null on a miss, so chained lookups need no checks between steps.
 */
#include "platform/core/Value.h"

#include <fmt/format.h>

#include <cmath>

namespace {
const std::string kEmptyString;
const Data kEmptyData;
const ValueArray kEmptyArray;
const ValueDictionary kEmptyDictionary;
} // namespace

const Value& Value::null() {
    static const Value value;
    return value;
}

// Only null, data, dates and containers give the fallback; a string without a true form gives
// false even when the fallback is true.
bool Value::asBool(bool fallback) const {
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(v_);
    case Type::Integer:
        return std::get<std::int64_t>(v_) != 0;
    case Type::Real:
        return std::get<double>(v_) != 0;
    case Type::String: {
        // NSString boolValue: after spaces, a sign and leading zeros, "Y", "y", "T", "t" or a non-zero digit.
        const auto& s = std::get<std::string>(v_);
        // For " -007" the scan passes the space, the sign and both zeros and stops at 7: true.
        // "0.5" stops at the point: false, though asDouble reads 0.5.
        auto i = s.find_first_not_of(" \t\n\r");
        if (i == std::string::npos) return false;
        if (s[i] == '+' || s[i] == '-') ++i;
        while (i < s.size() && s[i] == '0')
            ++i;
        if (i >= s.size()) return false;
        char c = s[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default:
        return fallback;
    }
}

std::int64_t Value::asInt(std::int64_t fallback) const {
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(v_) ? 1 : 0;
    case Type::Integer:
        return std::get<std::int64_t>(v_);
    case Type::Real: {
        double d = std::get<double>(v_);
        if (!std::isfinite(d)) return fallback;
        // Converting a double outside the 64-bit range is undefined, so the bounds sit just inside
        // 2^63 (about 9.223e18) and anything past them saturates. Within them the fraction is cut
        // toward zero: -2.7 gives -2.
        if (d >= 9.2e18) return INT64_MAX;
        if (d <= -9.2e18) return INT64_MIN;
        return std::int64_t(d);
    }
    case Type::String: {
        const auto& s = std::get<std::string>(v_);
        char* end = nullptr;
        // Takes the leading number and ignores the rest: "12abc" gives 12, "1e3" gives 1. Text
        // with no number gives 0, not the fallback, and an overflowing one clamps to the nearest
        // limit.
        long long n = std::strtoll(s.c_str(), &end, 10);
        return end == s.c_str() ? 0 : n;
    }
    default:
        return fallback;
    }
}

double Value::asDouble(double fallback) const {
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(v_) ? 1 : 0;
    case Type::Integer:
        return double(std::get<std::int64_t>(v_));
    case Type::Real:
        return std::get<double>(v_);
    case Type::String: {
        const auto& s = std::get<std::string>(v_);
        char* end = nullptr;
        double d = std::strtod(s.c_str(), &end);
        return end == s.c_str() ? 0 : d;
    }
    default:
        return fallback;
    }
}

std::string Value::asString(const std::string& fallback) const {
    switch (type()) {
    case Type::String:
        return std::get<std::string>(v_);
    case Type::Boolean:
        return std::get<bool>(v_) ? "1" : "0";
    case Type::Integer:
        return std::to_string(std::get<std::int64_t>(v_));
    case Type::Real:
        // The shortest digits that read back as the same double: 0.1 gives "0.1".
        return fmt::format("{}", std::get<double>(v_));
    default:
        return fallback;
    }
}

const std::string& Value::string() const {
    return isString() ? std::get<std::string>(v_) : kEmptyString;
}
const Data& Value::data() const {
    return isData() ? std::get<Data>(v_) : kEmptyData;
}
Date Value::date() const {
    return isDate() ? std::get<Date>(v_) : Date{};
}
const ValueArray& Value::array() const {
    return isArray() ? std::get<ValueArray>(v_) : kEmptyArray;
}
const ValueDictionary& Value::dictionary() const {
    return isDictionary() ? std::get<ValueDictionary>(v_) : kEmptyDictionary;
}

ValueArray& Value::mutableArray() {
    // Any other content, not just null, is discarded here; set() on an integer therefore leaves a
    // dictionary holding only the new key.
    if (!isArray()) v_ = ValueArray{};
    return std::get<ValueArray>(v_);
}

ValueDictionary& Value::mutableDictionary() {
    if (!isDictionary()) v_ = ValueDictionary{};
    return std::get<ValueDictionary>(v_);
}

// The reference points into this value's own map, so it must not outlive the value or the entry. A
// stored null looks the same as an absent key; contains tells them apart.
const Value& Value::operator[](const std::string& key) const {
    if (!isDictionary()) return null();
    const auto& d = std::get<ValueDictionary>(v_);
    auto it = d.find(key);
    return it == d.end() ? null() : it->second;
}

bool Value::contains(const std::string& key) const {
    return isDictionary() && std::get<ValueDictionary>(v_).count(key) > 0;
}

const Value& Value::at(std::size_t index) const {
    if (!isArray()) return null();
    const auto& a = std::get<ValueArray>(v_);
    return index < a.size() ? a[index] : null();
}

std::size_t Value::size() const {
    switch (type()) {
    case Type::Array:
        return std::get<ValueArray>(v_).size();
    case Type::Dictionary:
        return std::get<ValueDictionary>(v_).size();
    case Type::Data:
        return std::get<Data>(v_).size();
    default:
        return 0;
    }
}

// Nested values are described recursively, with keys in the map's sorted order: {a = 1; b = (2,
// 3)}. Data shows only its length, and strings stand without quotes.
std::string Value::description() const {
    switch (type()) {
    case Type::Null:
        return "(null)";
    case Type::Data:
        return fmt::format("<{} bytes>", data().size());
    case Type::Date:
        return fmt::format("{}", date().secondsSince1970);
    case Type::Array: {
        std::string out = "(";
        bool first = true;
        for (const auto& item : array()) {
            out += first ? "" : ", ";
            out += item.description();
            first = false;
        }
        return out + ")";
    }
    case Type::Dictionary: {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, item] : dictionary()) {
            out += first ? "" : "; ";
            out += key + " = " + item.description();
            first = false;
        }
        return out + "}";
    }
    default:
        return asString();
    }
}

#pragma once
// The property-list value: null, boolean, integer, real, string, data, date, array or dictionary.
// Read and written as XML property lists and JSON by PropertyList.h.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

class Value;
using ValueArray = std::vector<Value>;
using ValueDictionary = std::map<std::string, Value>;
using Data = std::vector<std::uint8_t>;

// A point in time as seconds since 1970-01-01 00:00:00 UTC.
struct Date {
    double secondsSince1970 = 0;
    bool operator==(const Date&) const = default;
};

class Value {
public:
    enum class Type { Null, Boolean, Integer, Real, String, Data, Date, Array, Dictionary };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(std::int64_t(i)) {}
    Value(long i) : v_(std::int64_t(i)) {}
    Value(long long i) : v_(std::int64_t(i)) {}
    Value(unsigned i) : v_(std::int64_t(i)) {}
    Value(unsigned long i) : v_(std::int64_t(i)) {}
    Value(unsigned long long i) : v_(std::int64_t(i)) {}
    Value(double d) : v_(d) {}
    Value(float f) : v_(double(f)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Data d) : v_(std::move(d)) {}
    Value(Date d) : v_(d) {}
    Value(ValueArray a) : v_(std::move(a)) {}
    Value(ValueDictionary d) : v_(std::move(d)) {}

    Type type() const { return Type(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Boolean; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Numbers convert among themselves (as NSNumber does); other types give the fallback.
    bool asBool(bool fallback = false) const;
    std::int64_t asInt(std::int64_t fallback = 0) const;
    double asDouble(double fallback = 0) const;
    // Strings as they are; numbers in their usual text form; other types give the fallback.
    std::string asString(const std::string& fallback = {}) const;

    // Typed access; an empty static value when the type differs.
    const std::string& string() const;
    const Data& data() const;
    Date date() const;
    const ValueArray& array() const;
    const ValueDictionary& dictionary() const;
    // Mutable access turns a null value into an empty container of that kind.
    ValueArray& mutableArray();
    ValueDictionary& mutableDictionary();

    // Dictionary lookup: a null value when absent or not a dictionary.
    const Value& operator[](const std::string& key) const;
    const Value& operator[](const char* key) const { return (*this)[std::string(key)]; }
    bool contains(const std::string& key) const;
    void set(const std::string& key, Value value) { mutableDictionary()[key] = std::move(value); }
    // Array element: a null value when out of range.
    const Value& at(std::size_t index) const;
    std::size_t size() const; // elements of an array or dictionary, bytes of data, else 0

    // A compact description for log lines, in the platform's style ("(null)" for null).
    std::string description() const;

    bool operator==(const Value& other) const = default;

    static const Value& null();

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, Date, ValueArray,
                 ValueDictionary>
        v_;
};

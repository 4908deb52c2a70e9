#pragma once
// The keyed archiver: values and archivable objects stored under string keys, written as a binary property
// list {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {key: value...}}. An archivable object
// nested inside another is kept as the dictionary of its own keys. Reading refuses any other layout.

#include "platform/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class KeyedArchiver;
class KeyedUnarchiver;

// An object that can be written to and read back from a keyed archive.
class Coding {
public:
    virtual ~Coding() = default;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
    // False when the archive does not make a usable object.
    virtual bool initWithCoder(const KeyedUnarchiver& coder) = 0;
};

class KeyedArchiver {
public:
    // A null value is kept and reads back as null (the archiver's nil).
    void encodeObject(const Value& object, const std::string& key);
    void encodeObject(const Coding& object, const std::string& key);
    void encodeBool(bool value, const std::string& key);
    void encodeInteger(std::int64_t value, const std::string& key);
    void encodeDouble(double value, const std::string& key);
    void encodeFloat(float value, const std::string& key);
    void encodeString(const std::string& value, const std::string& key);

    // The archive's bytes; empty, with a logged error, when they cannot be made.
    Data finishEncoding() const;
    // The keys written so far.
    const ValueDictionary& encodedKeys() const { return keys_; }

    // The value an object is kept as inside an archive (its keys), so that arrays of objects can be encoded.
    static Value encodedValue(const Coding& object);

private:
    ValueDictionary keys_;
};

class KeyedUnarchiver {
public:
    // Nullopt, with a logged error, for anything but a keyed archive of this layout.
    static std::optional<KeyedUnarchiver> fromData(const Data& data);
    // Reads the keys of an object kept inside an archive (see KeyedArchiver::encodedValue).
    static KeyedUnarchiver forEncodedValue(const Value& encoded);

    bool containsValueForKey(const std::string& key) const;
    // Null when absent. The reference lives as long as the unarchiver.
    const Value& decodeObject(const std::string& key) const;
    // Fills `object` from the keys stored under `key`; false when absent or refused by the object.
    bool decodeObject(const std::string& key, Coding& object) const;
    // Numbers convert among themselves; absent keys give false or 0, other types log an error and do too.
    bool decodeBool(const std::string& key) const;
    std::int64_t decodeInteger(const std::string& key) const;
    double decodeDouble(const std::string& key) const;
    float decodeFloat(const std::string& key) const;
    // Nullopt when absent or not a string.
    std::optional<std::string> decodeString(const std::string& key) const;

    const ValueDictionary& keys() const { return keys_; }

private:
    explicit KeyedUnarchiver(ValueDictionary keys) : keys_(std::move(keys)) {}
    const Value* number(const std::string& key) const;

    ValueDictionary keys_;
};

class KeyedArchive {
public:
    // The root is kept under "root". A null root archives nothing: empty data and a logged error.
    static Data archivedDataWithRootObject(const Value& root);
    static Data archivedDataWithRootObject(const Coding& root);
    // Nullopt, with a logged error, when the data is no archive or holds no root.
    static std::optional<Value> unarchiveObjectWithData(const Data& data);
    static bool unarchiveObjectWithData(const Data& data, Coding& root);
};

/*
 * Turns keyed values into property-list bytes and back. An archiver collects values in keys_, and
 * archive wraps them in the three-key document; fromData checks that layout and hands the inner
 * dictionary to an unarchiver. Nested objects recurse through Coding: encodedValue gives each a
 * fresh archiver, and decodeObject opens its dictionary with a fresh unarchiver. KeyedArchive does
 * the same for a single root.
 */
#include "platform/core/KeyedArchive.h"

#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

namespace {

const char* const kArchiverKey = "$archiver";
const char* const kArchiverName = "NSKeyedArchiver";
const char* const kVersionKey = "$version";
constexpr std::int64_t kVersion = 100000;
const char* const kTopKey = "$top";
const char* const kRootKey = "root";

// fromData passes the same null encoding; the two must match for a stored null to read back as
// null.
Data archive(ValueDictionary top) {
    Value document(ValueDictionary{
        {kArchiverKey, Value(kArchiverName)},
        {kVersionKey, Value(kVersion)},
        {kTopKey, Value(std::move(top))},
    });
    // Empty, logged, for an archive that KeyedUnarchiver would refuse as too large.
    return PropertyList::toBinary(document, PropertyList::NullEncoding::ArchiveReference);
}

} // namespace

// A key written twice keeps the later value, in this and the other encode methods.
void KeyedArchiver::encodeObject(const Value& object, const std::string& key) {
    keys_[key] = object;
}

void KeyedArchiver::encodeObject(const Coding& object, const std::string& key) {
    keys_[key] = encodedValue(object);
}

void KeyedArchiver::encodeBool(bool value, const std::string& key) {
    keys_[key] = Value(value);
}

void KeyedArchiver::encodeInteger(std::int64_t value, const std::string& key) {
    keys_[key] = Value(value);
}

void KeyedArchiver::encodeDouble(double value, const std::string& key) {
    keys_[key] = Value(value);
}

void KeyedArchiver::encodeFloat(float value, const std::string& key) {
    keys_[key] = Value(value);
}

void KeyedArchiver::encodeString(const std::string& value, const std::string& key) {
    keys_[key] = Value(value);
}

// Works on a copy of the keys, so encoding can go on afterwards and finish again with more.
Data KeyedArchiver::finishEncoding() const {
    return archive(keys_);
}

// The fresh coder keeps the object's keys apart from its owner's, so both may use the same name.
// An object that writes x = 1 and y = 2, encoded under p, is stored as p: {x: 1, y: 2}.
Value KeyedArchiver::encodedValue(const Coding& object) {
    KeyedArchiver coder;
    object.encodeWithCoder(coder);
    return Value(std::move(coder.keys_));
}

std::optional<KeyedUnarchiver> KeyedUnarchiver::fromData(const Data& data) {
    if (data.empty()) {
        TLOG_ERROR("[KeyedUnarchiver] No data to unarchive");
        return std::nullopt;
    }
    auto document = PropertyList::fromData(data, PropertyList::NullEncoding::ArchiveReference);
    if (!document) {
        TLOG_ERROR("[KeyedUnarchiver] Data is no property list");
        return std::nullopt;
    }
    // Exactly the three keys: archives of any other layout are refused rather than half read.
    const Value& top = (*document)[kTopKey];
    // A document with a fourth key, such as $objects, fails the size test, and one with version
    // 100001 fails the version test.
    if (!document->isDictionary() || document->size() != 3 ||
        (*document)[kArchiverKey].string() != kArchiverName || !(*document)[kVersionKey].isInteger() ||
        (*document)[kVersionKey].asInt() != kVersion || !top.isDictionary()) {
        TLOG_ERROR("[KeyedUnarchiver] Data is no keyed archive");
        return std::nullopt;
    }
    return KeyedUnarchiver(top.dictionary());
}

KeyedUnarchiver KeyedUnarchiver::forEncodedValue(const Value& encoded) {
    return KeyedUnarchiver(encoded.dictionary());
}

// Also true for a key stored as null, which decodeObject alone cannot tell from an absent one.
bool KeyedUnarchiver::containsValueForKey(const std::string& key) const {
    return keys_.count(key) > 0;
}

const Value& KeyedUnarchiver::decodeObject(const std::string& key) const {
    auto it = keys_.find(key);
    return it == keys_.end() ? Value::null() : it->second;
}

bool KeyedUnarchiver::decodeObject(const std::string& key, Coding& object) const {
    auto it = keys_.find(key);
    // Absent and null stay silent, while a value of another type is logged. In these cases
    // initWithCoder is not called and `object` stays as it was.
    if (it == keys_.end() || it->second.isNull()) return false;
    if (!it->second.isDictionary()) {
        TLOG_ERROR("[KeyedUnarchiver] Value for key[{}] is no archived object", key);
        return false;
    }
    return object.initWithCoder(forEncodedValue(it->second));
}

// Shared by the four numeric decoders, which turn nullptr into false or 0. The pointer goes into
// keys_, so it must not outlive the unarchiver.
const Value* KeyedUnarchiver::number(const std::string& key) const {
    auto it = keys_.find(key);
    if (it == keys_.end()) return nullptr;
    if (!it->second.isNumber()) {
        TLOG_ERROR("[KeyedUnarchiver] Value for key[{}] is no number", key);
        return nullptr;
    }
    return &it->second;
}

bool KeyedUnarchiver::decodeBool(const std::string& key) const {
    const Value* v = number(key);
    return v ? v->asBool() : false;
}

std::int64_t KeyedUnarchiver::decodeInteger(const std::string& key) const {
    const Value* v = number(key);
    return v ? v->asInt() : 0;
}

double KeyedUnarchiver::decodeDouble(const std::string& key) const {
    const Value* v = number(key);
    return v ? v->asDouble() : 0;
}

float KeyedUnarchiver::decodeFloat(const std::string& key) const {
    const Value* v = number(key);
    return v ? float(v->asDouble()) : 0.0f;
}

std::optional<std::string> KeyedUnarchiver::decodeString(const std::string& key) const {
    auto it = keys_.find(key);
    if (it == keys_.end() || !it->second.isString()) return std::nullopt;
    return it->second.string();
}

Data KeyedArchive::archivedDataWithRootObject(const Value& root) {
    if (root.isNull()) {
        TLOG_ERROR("[KeyedArchiver] Nil root object");
        return {};
    }
    return archive(ValueDictionary{{kRootKey, root}});
}

Data KeyedArchive::archivedDataWithRootObject(const Coding& root) {
    return archive(ValueDictionary{{kRootKey, KeyedArchiver::encodedValue(root)}});
}

std::optional<Value> KeyedArchive::unarchiveObjectWithData(const Data& data) {
    auto coder = KeyedUnarchiver::fromData(data);
    if (!coder) return std::nullopt;
    // Copied, because the reference would end with the local coder.
    Value root = coder->decodeObject(kRootKey);
    if (root.isNull()) {
        TLOG_ERROR("[KeyedUnarchiver] Archive holds no root object");
        return std::nullopt;
    }
    return root;
}

bool KeyedArchive::unarchiveObjectWithData(const Data& data, Coding& root) {
    auto coder = KeyedUnarchiver::fromData(data);
    if (!coder) return false;
    // Asked separately so that a missing root is logged; decodeObject returns false for it without
    // a word.
    if (!coder->containsValueForKey(kRootKey)) {
        TLOG_ERROR("[KeyedUnarchiver] Archive holds no root object");
        return false;
    }
    return coder->decodeObject(kRootKey, root);
}

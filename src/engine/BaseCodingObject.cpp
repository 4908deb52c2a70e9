/*
 * Archives and restores an object by walking ownFields(), with each field's name as its key;
 * renaming a listed field therefore cuts it off from values stored under the old name.
 */
#include "engine/BaseCodingObject.h"

void BaseCodingObject::doMethodInEveryPropertyIvar(
    const std::function<void(const std::string& type, const std::string& name)>& handler) const {
    for (const auto& f : ownFields())
        handler(f.type, f.name);
}

void BaseCodingObject::encodeWithCoder(KeyedArchiver& coder) const {
    for (const auto& f : ownFields()) {
        const Value value = f.read(*this);
        if (value.isBool()) {
            coder.encodeBool(value.asBool(), f.name);
        } else if (value.isInteger()) {
            coder.encodeInteger(value.asInt(), f.name);
        } else if (value.isReal()) {
            coder.encodeDouble(value.asDouble(), f.name);
        } else {
            coder.encodeObject(value, f.name);
        }
    }
}

bool BaseCodingObject::initWithCoder(const KeyedUnarchiver& coder) {
    for (const auto& f : ownFields()) {
        if (!coder.containsValueForKey(f.name)) {
            if (f.isObject() && !f.write(*this, Value())) return false;
            continue;
        }
        // A refused value ends the loop at once with earlier fields already overwritten, so after
        // false the object is only partly restored.
        if (!f.write(*this, coder.decodeObject(f.name))) return false;
    }
    return true;
}

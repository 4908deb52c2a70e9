#pragma once
// The archiving base of saved objects: stores and restores every field its class lists, under the field's
// storage name ("_score"), with no per-class coding. C++ has no field reflection, so a class lists its own
// fields once, in declaration order, by overriding ownFields():
//
//     std::vector<Field> ownFields() const override {
//         return {field("_score", &MyData::score_), field("_name", &MyData::name_)};
//     }
//
// Only the object's own class's list is visited: fields a base class lists are not archived by a subclass.

#include "platform/core/KeyedArchive.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

class BaseCodingObject : public Coding {
public:
    // One listed field: its storage name, its type description ("q" integer, "i" int, "d" double, "f"
    // float, "B" boolean, "@\"NSString\"" text, "@" any property-list value), and access by value.
    struct Field {
        std::string name;
        std::string type;
        std::function<Value(const BaseCodingObject&)> read;
        // False when the value is of a kind the field cannot hold.
        std::function<bool(BaseCodingObject&, const Value&)> write;

        // Object fields ("@...") are set to nothing when their name is missing from an archive; number
        // fields then keep the value they were made with.
        bool isObject() const { return !type.empty() && type[0] == '@'; }
    };

    // The fields of the object's own class, in declaration order.
    virtual std::vector<Field> ownFields() const { return {}; }

    // Calls the handler with the type description and the name of every field of ownFields().
    void doMethodInEveryPropertyIvar(
        const std::function<void(const std::string& type, const std::string& name)>& handler) const;

    void encodeWithCoder(KeyedArchiver& coder) const override;
    // Sets every listed field from the archive; false (the object refused) when a stored value is of a
    // kind its field cannot hold. Called on a freshly made object.
    bool initWithCoder(const KeyedUnarchiver& coder) override;

protected:
    template <class T> static Field field(std::string name, std::int64_t T::*member) {
        return numberField<T>(std::move(name), "q", member);
    }
    template <class T> static Field field(std::string name, int T::*member) {
        return numberField<T>(std::move(name), "i", member);
    }
    template <class T> static Field field(std::string name, double T::*member) {
        return numberField<T>(std::move(name), "d", member);
    }
    template <class T> static Field field(std::string name, float T::*member) {
        return numberField<T>(std::move(name), "f", member);
    }
    template <class T> static Field field(std::string name, bool T::*member) {
        return numberField<T>(std::move(name), "B", member);
    }
    // Nothing reads back as the empty text.
    template <class T> static Field field(std::string name, std::string T::*member) {
        return {std::move(name), "@\"NSString\"",
                [member](const BaseCodingObject& o) { return Value(static_cast<const T&>(o).*member); },
                [member](BaseCodingObject& o, const Value& v) {
                    if (!v.isNull() && !v.isString()) return false;
                    static_cast<T&>(o).*member = v.asString();
                    return true;
                }};
    }
    template <class T> static Field field(std::string name, Value T::*member) {
        return {std::move(name), "@",
                [member](const BaseCodingObject& o) { return static_cast<const T&>(o).*member; },
                [member](BaseCodingObject& o, const Value& v) {
                    static_cast<T&>(o).*member = v;
                    return true;
                }};
    }

private:
    template <class T, class N> static Field numberField(std::string name, const char* type, N T::*member) {
        return {std::move(name), type,
                [member](const BaseCodingObject& o) { return Value(static_cast<const T&>(o).*member); },
                [member](BaseCodingObject& o, const Value& v) {
                    if (!v.isNumber()) return false;
                    auto& target = static_cast<T&>(o).*member;
                    if constexpr (std::is_same_v<N, bool>) {
                        target = v.asBool();
                    } else if constexpr (std::is_floating_point_v<N>) {
                        // A double beyond the field's range has no reading in it.
                        const double d = v.asDouble();
                        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<N>::max()))
                            return false;
                        target = N(d);
                    } else {
                        target = N(std::clamp<std::int64_t>(v.asInt(), std::numeric_limits<N>::min(),
                                                            std::numeric_limits<N>::max()));
                    }
                    return true;
                }};
    }
};

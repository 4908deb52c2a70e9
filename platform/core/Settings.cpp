/*
 * Answers named settings from two layers: values overridden for this run, then the dictionary in
 * the bundle's settings file, read on the first lookup that needs it. The typed getters convert
 * what lookUp finds, so a number written as text still reads as a number, and they log and give
 * the fallback when nothing fits. An override is parsed by the same parsers, chosen by the type
 * the setting already has. One mutex guards both layers.
 */
#include "platform/core/Settings.h"

#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// std::from_chars takes no leading plus sign, so one is skipped by hand. The whole text must be
// used up: "42" and "+42" give 42, while "42x", " 42", an empty text and a number beyond 64 bits
// give nothing.
std::optional<std::int64_t> parseInteger(const std::string& text) {
    std::int64_t n = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, n);
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return n;
}

std::optional<double> parseReal(const std::string& text) {
    // strtod would skip leading blanks itself, so they are refused first. Comparing the end
    // pointer then refuses trailing text, and the finite check refuses "nan", "inf" and overflows
    // such as "1e999".
    if (text.empty() || std::isspace((unsigned char)text.front())) return std::nullopt;
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<bool> parseBoolean(const std::string& text) {
    std::string t = text;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (t == "1" || t == "yes" || t == "true" || t == "on") return true;
    if (t == "0" || t == "no" || t == "false" || t == "off") return false;
    return std::nullopt;
}

} // namespace

Settings& Settings::shared() {
    static Settings settings;
    return settings;
}

// The caller must hold mutex_, as lookUp and names do.
void Settings::loadIfNeeded() const {
    if (file_) return;
    // Set before reading, so that a missing or unusable file counts as an empty one: it is
    // reported once instead of at every lookup, and callers can dereference file_ without a check.
    file_ = ValueDictionary{};
    std::string path = FileSystem::joinPath(Bundle::mainBundle().bundlePath(), "Settings.plist");
    if (!FileSystem::fileExists(path)) {
        TLOG_ERROR("[Settings] No settings file[{}]", path);
        return;
    }
    auto value = PropertyList::readFile(path);
    if (!value) return; // already logged
    if (!value->isDictionary()) {
        TLOG_ERROR("[Settings] Settings file[{}] is no dictionary", path);
        return;
    }
    file_ = value->dictionary();
}

// Takes mutex_ itself, and std::mutex is not recursive, so no caller may already hold it. An
// overridden name is answered without loading the file.
const Value* Settings::lookUp(const std::string& name) const {
    std::lock_guard lock(mutex_);
    if (auto it = overrides_.find(name); it != overrides_.end()) return &it->second;
    loadIfNeeded();
    if (auto it = file_->find(name); it != file_->end()) return &it->second;
    return nullptr;
}

const Value& Settings::value(const std::string& name) const {
    const Value* v = lookUp(name);
    if (!v) {
        TLOG_ERROR("[Settings] Unknown setting[{}]", name);
        return Value::null();
    }
    return *v;
}

std::string Settings::string(const std::string& name, const std::string& fallback) const {
    const Value* v = lookUp(name);
    if (!v) {
        TLOG_ERROR("[Settings] Unknown setting[{}]", name);
        return fallback;
    }
    if (!v->isString() && !v->isNumber()) {
        TLOG_ERROR("[Settings] Setting[{}] is no string", name);
        return fallback;
    }
    return v->asString(fallback);
}

std::int64_t Settings::integer(const std::string& name, std::int64_t fallback) const {
    const Value* v = lookUp(name);
    if (!v) {
        TLOG_ERROR("[Settings] Unknown setting[{}]", name);
        return fallback;
    }
    if (v->isNumber()) return v->asInt(fallback);
    if (auto n = v->isString() ? parseInteger(v->string()) : std::nullopt) return *n;
    TLOG_ERROR("[Settings] Setting[{}] is no integer", name);
    return fallback;
}

double Settings::real(const std::string& name, double fallback) const {
    const Value* v = lookUp(name);
    if (!v) {
        TLOG_ERROR("[Settings] Unknown setting[{}]", name);
        return fallback;
    }
    if (v->isNumber()) return v->asDouble(fallback);
    if (auto d = v->isString() ? parseReal(v->string()) : std::nullopt) return *d;
    TLOG_ERROR("[Settings] Setting[{}] is no number", name);
    return fallback;
}

bool Settings::boolean(const std::string& name, bool fallback) const {
    const Value* v = lookUp(name);
    if (!v) {
        TLOG_ERROR("[Settings] Unknown setting[{}]", name);
        return fallback;
    }
    if (v->isNumber()) return v->asBool(fallback);
    if (auto b = v->isString() ? parseBoolean(v->string()) : std::nullopt) return *b;
    TLOG_ERROR("[Settings] Setting[{}] is no boolean", name);
    return fallback;
}

bool Settings::contains(const std::string& name) const {
    return lookUp(name) != nullptr;
}

std::vector<std::string> Settings::names() const {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    std::vector<std::string> all;
    for (const auto& [name, v] : *file_)
        all.push_back(name);
    for (const auto& [name, v] : overrides_) {
        // Names in both layers were already taken from the file. With "a" and "c" in the file and
        // "b" and "c" overridden, the list is a, c, b before sorting.
        if (!file_->count(name)) all.push_back(name);
    }
    std::sort(all.begin(), all.end());
    return all;
}

bool Settings::override(const std::string& name, const std::string& valueText) {
    if (name.empty()) {
        TLOG_ERROR("[Settings] Override without a setting name");
        return false;
    }
    const Value* existing = lookUp(name);
    std::optional<Value> v;
    const char* expected = "";
    // An earlier override counts as the existing value, so its type binds the next one. A null
    // `existing` lands in the String case, which is why the array and dictionary cases may
    // dereference it.
    switch (existing ? existing->type() : Value::Type::String) {
    case Value::Type::String:
        v = Value(valueText);
        break;
    case Value::Type::Integer:
        expected = "an integer";
        if (auto n = parseInteger(valueText)) v = Value(*n);
        break;
    case Value::Type::Real:
        expected = "a number";
        if (auto d = parseReal(valueText)) v = Value(*d);
        break;
    case Value::Type::Boolean:
        expected = "a boolean";
        if (auto b = parseBoolean(valueText)) v = Value(*b);
        break;
    case Value::Type::Array:
    case Value::Type::Dictionary: {
        expected = existing->isArray() ? "a JSON array" : "a JSON object";
        auto parsed = PropertyList::fromJSON(valueText);
        if (parsed && parsed->type() == existing->type()) v = std::move(parsed);
        break;
    }
    default:
        expected = "a type that can be overridden";
        break;
    }
    if (!v) {
        TLOG_ERROR("[Settings] Override of setting[{}] refused: the value must be {}", name, expected);
        return false;
    }
    if (!existing) TLOG_WARN("[Settings] Override adds setting[{}], which the settings file lacks", name);
    std::lock_guard lock(mutex_);
    overrides_[name] = std::move(*v);
    return true;
}

// Splits at the first equals sign, so "A=b=c" sets A to "b=c", and "A=" passes on an empty value.
bool Settings::overrideAssignment(const std::string& assignment) {
    auto eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) {
        TLOG_ERROR("[Settings] Override must read NAME=VALUE");
        return false;
    }
    return override(assignment.substr(0, eq), assignment.substr(eq + 1));
}

void Settings::resetForTesting() {
    std::lock_guard lock(mutex_);
    // Back to unset rather than empty, since loadIfNeeded reads only while file_ is unset.
    // Pointers and references from earlier lookups end here.
    file_.reset();
    overrides_.clear();
}

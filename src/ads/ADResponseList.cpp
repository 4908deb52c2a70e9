/*
 * Turns reply text into a typed list in two stages: the text is parsed, then the parsed value is
 * checked key by key. The first failed check writes its reason to error and ends the work, so a
 * caller gets a complete list or nothing.
 */
#include "ads/ADResponseList.h"

#include "platform/core/PropertyList.h"

#include <limits>

std::optional<ADResponseList> ADResponseList::fromJSONString(const std::string& text, std::string& error) {
    auto value = PropertyList::fromJSON(text);
    if (!value) {
        error = "malformed JSON";
        return std::nullopt;
    }
    return fromValue(*value, error);
}

std::optional<ADResponseList> ADResponseList::fromValue(const Value& value, std::string& error) {
    if (!value.isDictionary()) {
        error = "reply is not an object";
        return std::nullopt;
    }
    const Value& showType = value["appShowType"];
    if (!value.contains("appShowType")) {
        error = "missing key appShowType";
        return std::nullopt;
    }
    // An out-of-range number would wrap into an unintended show type: refused instead.
    if (!showType.isInteger() || showType.asInt() < 0 ||
        showType.asInt() > std::int64_t(std::numeric_limits<std::uint32_t>::max())) {
        error = "appShowType is not an unsigned 32-bit integer";
        return std::nullopt;
    }
    if (!value.contains("appList")) {
        error = "missing key appList";
        return std::nullopt;
    }
    const Value& list = value["appList"];
    if (!list.isArray()) {
        error = "appList is not an array";
        return std::nullopt;
    }
    ADResponseList reply;
    // The range check above makes this cast lossless; without it -1 would arrive here as
    // 4294967295.
    reply.appShowType = std::uint32_t(showType.asInt());
    reply.appList.reserve(list.size());
    for (const Value& element : list.array()) {
        // One bad element refuses the whole reply, and the element's parser has already written
        // the reason.
        auto info = ADResponseListInfo::fromValue(element, error);
        if (!info) return std::nullopt;
        reply.appList.push_back(std::move(*info));
    }
    return reply;
}

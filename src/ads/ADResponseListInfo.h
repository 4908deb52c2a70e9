#pragma once
// One promoted app of a cross-promotion reply.

#include "platform/core/Value.h"

#include <optional>
#include <string>

struct ADResponseListInfo {
    std::string appID; // decimal text; the server may end it with a line break

    // From a JSON object with a string "appID"; other keys are ignored. Empty with the reason in error.
    static std::optional<ADResponseListInfo> fromValue(const Value& value, std::string& error);
};

#pragma once
// The app-list reply of the cross-promotion service.

#include "ads/ADResponseListInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ADResponseList {
    std::uint32_t appShowType = 0;           // 0: the controller's own shelf, otherwise a list screen
    std::vector<ADResponseListInfo> appList; // in the server's order

    // Both keys are required and typed; keys the record does not declare are ignored.
    // Empty with the reason in error when the text does not parse.
    static std::optional<ADResponseList> fromJSONString(const std::string& text, std::string& error);
    static std::optional<ADResponseList> fromValue(const Value& value, std::string& error);
};

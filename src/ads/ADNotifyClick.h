#pragma once
// The click report of a promoted app. Defined for the service; this app sends none.

#include <cstdint>
#include <string>

#include "ads/ADClientFields.h"

struct ADNotifyClick : ADClientFields {
    std::string clickedAppID;
    std::int64_t clickedRank = 0; // position in the reply's list

    // The record as a JSON object keyed by the field names.
    Value toValue() const;
    std::string toJSONString() const;
};

#pragma once
// The click report of a promoted app. Defined for the service; this app sends none.

#include <cstdint>
#include <string>

#include "platform/core/Value.h"

struct ADNotifyClick {
    std::int64_t clientVension = 0;
    std::string appID;
    std::int64_t vendorID = 0;
    bool iPad = false;
    bool hasPaid = false;
    std::uint64_t clickType = 0;
    std::uint64_t showType = 0;
    std::string clickedAppID;
    std::int64_t clickedRank = 0; // position in the reply's list

    Value toValue() const;
    std::string toJSONString() const;
};

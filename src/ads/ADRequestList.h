#pragma once
// The app-list request that the cross-promotion client sends as a packet body.

#include "platform/core/Value.h"

#include <cstdint>
#include <string>

struct ADRequestList {
    std::int64_t clientVension = 0; // spelled as the service expects
    std::string appID;
    std::int64_t vendorID = 0;
    bool iPad = false;
    bool hasPaid = false;
    std::uint64_t clickType = 0;
    std::uint64_t showType = 0;
    ValueArray validVendorIDs;

    // The record as a JSON object keyed by the field names.
    Value toValue() const;
    std::string toJSONString() const;
};

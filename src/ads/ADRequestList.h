#pragma once
// The app-list request that the cross-promotion client sends as a packet body.

#include <string>

#include "ads/ADClientFields.h"

struct ADRequestList : ADClientFields {
    ValueArray validVendorIDs;

    // The record as a JSON object keyed by the field names.
    Value toValue() const;
    std::string toJSONString() const;
};

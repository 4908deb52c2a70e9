#pragma once
// What every packet body of the cross-promotion service begins with: who asks (version, app, vendor,
// device kind, paid or not) and how its ads are clicked and shown.

#include <cstdint>
#include <string>

#include "platform/core/Value.h"

struct ADClientFields {
    std::int64_t clientVension = 0; // spelled as the service expects
    std::string appID;
    std::int64_t vendorID = 0;
    bool iPad = false;
    bool hasPaid = false;
    std::uint64_t clickType = 0;
    std::uint64_t showType = 0;

    // These fields keyed by their names, for a body to add its own to.
    ValueDictionary fields() const;
};

/*
 * Adds the vendor IDs to the inherited client fields and serialises the result as one JSON object.
 */
#include "ads/ADRequestList.h"

#include "platform/core/PropertyList.h"

Value ADRequestList::toValue() const {
    ValueDictionary d = fields();
    d["validVendorIDs"] = validVendorIDs;
    return Value(std::move(d));
}

std::string ADRequestList::toJSONString() const {
    return PropertyList::toJSON(toValue());
}

#include "ads/ADRequestList.h"

#include "platform/core/PropertyList.h"

Value ADRequestList::toValue() const {
    ValueDictionary d;
    d["clientVension"] = clientVension;
    d["appID"] = appID;
    d["vendorID"] = vendorID;
    d["iPad"] = iPad;
    d["hasPaid"] = hasPaid;
    d["clickType"] = clickType;
    d["showType"] = showType;
    d["validVendorIDs"] = validVendorIDs;
    return Value(std::move(d));
}

std::string ADRequestList::toJSONString() const {
    return PropertyList::toJSON(toValue());
}

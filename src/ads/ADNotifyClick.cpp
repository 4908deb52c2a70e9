#include "ads/ADNotifyClick.h"

#include "platform/core/PropertyList.h"

Value ADNotifyClick::toValue() const {
    ValueDictionary d;
    d["clientVension"] = clientVension;
    d["appID"] = appID;
    d["vendorID"] = vendorID;
    d["iPad"] = iPad;
    d["hasPaid"] = hasPaid;
    d["clickType"] = clickType;
    d["showType"] = showType;
    d["clickedAppID"] = clickedAppID;
    d["clickedRank"] = clickedRank;
    return Value(std::move(d));
}

std::string ADNotifyClick::toJSONString() const {
    return PropertyList::toJSON(toValue());
}

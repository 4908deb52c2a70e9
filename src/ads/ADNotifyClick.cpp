/*
 * Starts from the inherited client fields, adds the clicked app and its rank, then serialises that
 * dictionary.
 */
#include "ads/ADNotifyClick.h"

#include "platform/core/PropertyList.h"

Value ADNotifyClick::toValue() const {
    ValueDictionary d = fields();
    d["clickedAppID"] = clickedAppID;
    d["clickedRank"] = clickedRank;
    return Value(std::move(d));
}

std::string ADNotifyClick::toJSONString() const {
    return PropertyList::toJSON(toValue());
}

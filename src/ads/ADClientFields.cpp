/*
 * Copies the common request fields into a new dictionary that each caller may extend
 * independently.
 */
#include "ads/ADClientFields.h"

ValueDictionary ADClientFields::fields() const {
    ValueDictionary d;
    d["clientVension"] = clientVension;
    d["appID"] = appID;
    d["vendorID"] = vendorID;
    d["iPad"] = iPad;
    d["hasPaid"] = hasPaid;
    d["clickType"] = clickType;
    d["showType"] = showType;
    return d;
}

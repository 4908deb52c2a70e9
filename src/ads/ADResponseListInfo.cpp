/*
 * Accepts a reply element only if it is an object with a string appID, and otherwise reports which
 * of those conditions failed.
 */
#include "ads/ADResponseListInfo.h"

std::optional<ADResponseListInfo> ADResponseListInfo::fromValue(const Value& value, std::string& error) {
    if (!value.isDictionary()) {
        error = "appList element is not an object";
        return std::nullopt;
    }
    const Value& appID = value["appID"];
    if (!appID.isString()) {
        error = value.contains("appID") ? "appID is not a string" : "missing key appID";
        return std::nullopt;
    }
    return ADResponseListInfo{appID.string()};
}

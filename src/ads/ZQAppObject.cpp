/*
 * Turns one lookup result into an app object and decides whether the app suits the current device.
 * initWithResult copies the fields, reads the release text as a date and then compares the minimum
 * system with the device's, looking at screenshots when the app is not universal. The version and
 * date helpers keep no state, and compare uses the parsed date to put newer apps first.
 */
#include "ads/ZQAppObject.h"

#include "foundation/UIDeviceHardware.h"
#include "platform/core/DeviceProfile.h"
#include "platform/ui/UIDevice.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

std::string upper(std::string s) {
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

bool hasElements(const Value& v) {
    return v.isArray() && !v.array().empty();
}

std::vector<long> versionParts(const std::string& text) {
    std::vector<long> parts;
    std::size_t i = 0;
    // The bound includes text.size(), so an empty text still gives one part, 0, and "9." gives 9
    // and 0. A part without leading digits also reads as 0.
    while (i <= text.size()) {
        std::size_t dot = text.find('.', i);
        if (dot == std::string::npos) dot = text.size();
        parts.push_back(std::strtol(text.substr(i, dot - i).c_str(), nullptr, 10));
        i = dot + 1;
    }
    return parts;
}

} // namespace

int ZQAppObject::compareVersions(const std::string& a, const std::string& b) {
    auto pa = versionParts(a), pb = versionParts(b);
    // The shorter version is padded with zeros, so "9" equals "9.0" and is below "9.0.1".
    const std::size_t n = std::max(pa.size(), pb.size());
    pa.resize(n, 0);
    pb.resize(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
    return 0;
}

std::optional<double> ZQAppObject::dateFromReleaseText(const std::string& text) {
    if (text.size() < 6) return std::nullopt;
    // The last character is dropped whatever it is; for the usual form that is the "Z".
    std::string t = text.substr(0, text.size() - 1);
    std::replace(t.begin(), t.end(), 'T', ' ');
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // The trailing %c detects leftover text: a complete date and time gives exactly 6 conversions,
    // while anything after the seconds makes it 7 and is refused.
    if (std::sscanf(t.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day ymd{year(y), month(unsigned(mo)), day(unsigned(d))};
    if (!ymd.ok() || h > 23 || mi > 59 || s > 60) return std::nullopt;
    // The simulated devices keep UTC; other zones are not modelled by the platform yet.
    const double local = double(sys_days(ymd).time_since_epoch().count()) * 86400 + h * 3600 + mi * 60 + s;
    // For 2016-05-01 10:00:00 this is 16922 days x 86400 + 36000 = 1462096800.
    return local;
}

std::shared_ptr<ZQAppObject> ZQAppObject::initWithResult(const Value& result) {
    if (!result.isDictionary() || result["kind"].asString() != "software") return nullptr;
    auto app = std::make_shared<ZQAppObject>();
    const Value& features = result["features"];
    if (features.isArray())
        for (const Value& f : features.array())
            if (f.asString() == "iosUniversal") app->isUniversal_ = true;
    app->appId_ = result["trackId"].asInt();
    app->bundleId_ = result["bundleId"].asString();
    app->name_ = result["trackName"].asString();
    if (hasElements(result["genres"])) app->genre_ = result["genres"].array().front().asString();
    app->formattedPrice_ = upper(result["formattedPrice"].asString());
    app->iconURL_ = result["artworkUrl100"].asString();
    app->userRatingCount_ = result["userRatingCountForCurrentVersion"].asInt();
    app->userRating_ = double(float(result["averageUserRatingForCurrentVersion"].asDouble()));
    app->minimumOsVersion_ = result["minimumOsVersion"].asString();
    app->currentVersionDate_ = dateFromReleaseText(result["currentVersionReleaseDate"].asString());
    app->userTotalRatingCount_ = result["userRatingCount"].asInt();
    app->userTotalRating_ = double(float(result["averageUserRating"].asDouble()));

    // The order of these tests matters: too high a minimum system rules out even a universal app.
    // After that a pad accepts either kind of screenshot, a phone or pod needs "screenshotUrls",
    // and other devices accept the app.
    if (compareVersions(app->minimumOsVersion_, UIDevice::currentDevice().systemVersion()) > 0) {
        app->isCompatible_ = false;
    } else if (app->isUniversal_) {
        app->isCompatible_ = true;
    } else if (UIDeviceHardware::isPad()) {
        app->isCompatible_ =
            hasElements(result["screenshotUrls"]) || hasElements(result["ipadScreenshotUrls"]);
    } else if (UIDeviceHardware::isPhone() || UIDeviceHardware::isPod()) {
        app->isCompatible_ = hasElements(result["screenshotUrls"]);
    } else {
        app->isCompatible_ = true;
    }
    return app;
}

ZQAppObject::ComparisonResult ZQAppObject::compare(const ZQAppObject& other) const {
    // A missing date counts as 0, the start of 1970, so undated apps sort after those with a later
    // date and equal one another.
    const double mine = currentVersionDate_.value_or(0), theirs = other.currentVersionDate_.value_or(0);
    if (mine > theirs) return ComparisonResult::Ascending;
    if (mine < theirs) return ComparisonResult::Descending;
    return ComparisonResult::Same;
}

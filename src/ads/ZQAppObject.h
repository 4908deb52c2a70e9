#pragma once
// One app of an App Store lookup result, read once from the result dictionary.

#include "platform/core/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZQAppObject {
public:
    enum class ComparisonResult { Ascending = -1, Same = 0, Descending = 1 };

    // Nullptr unless the result's "kind" is "software".
    static std::shared_ptr<ZQAppObject> initWithResult(const Value& result);

    bool isUniversal() const { return isUniversal_; }
    // The app can run on this device: its minimum system is not above ours and it has screenshots for
    // this kind of device (or is universal).
    bool isCompatible() const { return isCompatible_; }
    std::int64_t appId() const { return appId_; }
    const std::string& bundleId() const { return bundleId_; }
    const std::string& name() const { return name_; }
    const std::string& genre() const { return genre_; }
    const std::string& formattedPrice() const { return formattedPrice_; }
    const std::string& iconURL() const { return iconURL_; }
    std::int64_t userRatingCount() const { return userRatingCount_; }
    double userRating() const { return userRating_; }
    const std::string& minimumOsVersion() const { return minimumOsVersion_; }
    // Seconds since 1970; none when the result had no usable date.
    std::optional<double> currentVersionDate() const { return currentVersionDate_; }
    std::int64_t userTotalRatingCount() const { return userTotalRatingCount_; }
    double userTotalRating() const { return userTotalRating_; }

    // Equal apps have the same identifier.
    bool isEqualToAppObject(const ZQAppObject& other) const { return appId_ == other.appId_; }
    std::size_t hash() const { return std::size_t(appId_); }
    // Newest first: ascending when this app's version is later than the other's.
    ComparisonResult compare(const ZQAppObject& other) const;

    // "2016-05-01T10:00:00Z" read as 2016-05-01 10:00:00 in the device's time zone; none for a text
    // shorter than 6 characters or one that does not read.
    static std::optional<double> dateFromReleaseText(const std::string& text);
    // Dotted version texts compared numerically, part by part ("10.0" > "9.3").
    static int compareVersions(const std::string& a, const std::string& b);

private:
    bool isUniversal_ = false;
    bool isCompatible_ = false;
    std::int64_t appId_ = 0;
    std::string bundleId_;
    std::string name_;
    std::string genre_;
    std::string formattedPrice_;
    std::string iconURL_;
    std::int64_t userRatingCount_ = 0;
    double userRating_ = 0;
    std::string minimumOsVersion_;
    std::optional<double> currentVersionDate_;
    std::int64_t userTotalRatingCount_ = 0;
    double userTotalRating_ = 0;
};

#pragma once
// Core Media times: a rational number of seconds (value / timescale) with validity flags, and ranges of them.
// Sums and differences of times with different timescales are taken exactly at the least common multiple of
// the two when it fits a timescale, else rounded to the larger timescale.

#include <cstdint>
#include <string>

using CMTimeValue = std::int64_t;
using CMTimeScale = std::int32_t;
using CMTimeEpoch = std::int64_t;

enum CMTimeFlags : std::uint32_t {
    kCMTimeFlags_Valid = 1u << 0,
    kCMTimeFlags_HasBeenRounded = 1u << 1,
    kCMTimeFlags_PositiveInfinity = 1u << 2,
    kCMTimeFlags_NegativeInfinity = 1u << 3,
    kCMTimeFlags_Indefinite = 1u << 4,
};

struct CMTime {
    CMTimeValue value = 0;
    CMTimeScale timescale = 0;
    std::uint32_t flags = 0;
    CMTimeEpoch epoch = 0;
};

// The largest timescale a sum picks before it rounds instead.
inline constexpr CMTimeScale kCMTimeMaxTimescale = 0x7fffffff;
inline constexpr CMTime kCMTimeZero{0, 1, kCMTimeFlags_Valid, 0};
inline constexpr CMTime kCMTimeInvalid{};

CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale);
// The nearest time at the timescale (seconds must be finite).
CMTime CMTimeMakeWithSeconds(double seconds, CMTimeScale preferredTimescale);
inline bool CMTIME_IS_VALID(CMTime t) {
    return (t.flags & kCMTimeFlags_Valid) != 0;
}
inline bool CMTIME_IS_NUMERIC(CMTime t) {
    return (t.flags & (kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity | kCMTimeFlags_NegativeInfinity |
                       kCMTimeFlags_Indefinite)) == kCMTimeFlags_Valid &&
           t.timescale > 0;
}
double CMTimeGetSeconds(CMTime t); // NaN for a time that is not numeric
CMTime CMTimeAdd(CMTime a, CMTime b);
CMTime CMTimeSubtract(CMTime a, CMTime b);
// The time multiplied by a factor, at its own timescale (rounded).
CMTime CMTimeMultiplyByFloat64(CMTime t, double factor);
// -1, 0 or 1; an invalid time is less than every valid one.
int CMTimeCompare(CMTime a, CMTime b);
CMTime CMTimeMinimum(CMTime a, CMTime b);
CMTime CMTimeMaximum(CMTime a, CMTime b);
// The same time at another timescale, rounded half away from zero.
CMTime CMTimeConvertScale(CMTime t, CMTimeScale newTimescale);
std::string CMTimeDescription(CMTime t); // "3600/600 = 6.000"

inline bool operator==(CMTime a, CMTime b) {
    return CMTimeCompare(a, b) == 0;
}
inline bool operator<(CMTime a, CMTime b) {
    return CMTimeCompare(a, b) < 0;
}
inline bool operator<=(CMTime a, CMTime b) {
    return CMTimeCompare(a, b) <= 0;
}
inline bool operator>(CMTime a, CMTime b) {
    return CMTimeCompare(a, b) > 0;
}
inline bool operator>=(CMTime a, CMTime b) {
    return CMTimeCompare(a, b) >= 0;
}

struct CMTimeRange {
    CMTime start;
    CMTime duration;
};

inline constexpr CMTimeRange kCMTimeRangeZero{kCMTimeZero, kCMTimeZero};

CMTimeRange CMTimeRangeMake(CMTime start, CMTime duration);
CMTimeRange CMTimeRangeFromTimeToTime(CMTime start, CMTime end);
CMTime CMTimeRangeGetEnd(CMTimeRange range);
// start <= t < end.
bool CMTimeRangeContainsTime(CMTimeRange range, CMTime t);
bool CMTimeRangeEqual(CMTimeRange a, CMTimeRange b);
std::string CMTimeRangeDescription(CMTimeRange range);

/*
 * Does arithmetic on rational times, using 128-bit intermediates so that a 64-bit value times a
 * 32-bit timescale cannot overflow. Sums and differences bring both operands to one timescale
 * through the conversion function, and ranges build on those and on the comparison. Failures are
 * not thrown: an invalid time comes back and passes on through later calls.
 */
#include "platform/media/CMTime.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

namespace {

// Works on magnitudes and puts the sign back last, so both signs round alike: -7/2 becomes (7 + 1)
// / 2 = 4, then -4. Quotients too large for the value type are clamped to its maximum magnitude.
// The denominator must not be zero.
CMTimeValue roundedDivision(__int128 numerator, __int128 denominator) {
    // Half away from zero, as the platform rounds.
    bool negative = (numerator < 0) != (denominator < 0);
    __int128 n = numerator < 0 ? -numerator : numerator;
    __int128 d = denominator < 0 ? -denominator : denominator;
    __int128 q = (n + d / 2) / d;
    if (q > std::numeric_limits<CMTimeValue>::max()) q = std::numeric_limits<CMTimeValue>::max();
    return CMTimeValue(negative ? -q : q);
}

// The timescale both times are expressed at for a sum or a difference.
CMTimeScale commonTimescale(CMTimeScale a, CMTimeScale b) {
    // 600 and 44100 meet at 88200, where both are exact. The 64-bit arguments matter, since the
    // multiple of two large timescales can exceed 32 bits.
    std::int64_t lcm = std::lcm(std::int64_t(a), std::int64_t(b));
    return lcm <= kCMTimeMaxTimescale ? CMTimeScale(lcm) : std::max(a, b);
}

// `sign` is 1 to add and -1 to subtract.
CMTime combine(CMTime a, CMTime b, int sign) {
    if (!CMTIME_IS_NUMERIC(a) || !CMTIME_IS_NUMERIC(b)) return kCMTimeInvalid;
    CMTimeScale scale = commonTimescale(a.timescale, b.timescale);
    CMTime x = CMTimeConvertScale(a, scale);
    CMTime y = CMTimeConvertScale(b, scale);
    __int128 sum = __int128(x.value) + sign * __int128(y.value);
    if (sum > std::numeric_limits<CMTimeValue>::max() || sum < std::numeric_limits<CMTimeValue>::min())
        return kCMTimeInvalid;
    CMTime result = CMTimeMake(CMTimeValue(sum), scale);
    // Rounding in either conversion marks the result as inexact too.
    result.flags |= (x.flags | y.flags) & kCMTimeFlags_HasBeenRounded;
    return result;
}

} // namespace

CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale) {
    if (timescale <= 0) return kCMTimeInvalid;
    return CMTime{value, timescale, kCMTimeFlags_Valid, 0};
}

CMTime CMTimeMakeWithSeconds(double seconds, CMTimeScale preferredTimescale) {
    if (!std::isfinite(seconds) || preferredTimescale <= 0) return kCMTimeInvalid;
    double value = std::round(seconds * preferredTimescale);
    // Casting a double beyond the 64-bit range is undefined, so the limit sits just under 2^63,
    // about 9.223e18.
    if (std::fabs(value) >= 9.2e18) return kCMTimeInvalid;
    CMTime t = CMTimeMake(CMTimeValue(value), preferredTimescale);
    // Half a second at timescale 3 is 1.5, stored as 2 and flagged as rounded.
    if (double(t.value) != seconds * preferredTimescale) t.flags |= kCMTimeFlags_HasBeenRounded;
    return t;
}

double CMTimeGetSeconds(CMTime t) {
    if (!CMTIME_IS_NUMERIC(t)) return std::numeric_limits<double>::quiet_NaN();
    return double(t.value) / double(t.timescale);
}

CMTime CMTimeAdd(CMTime a, CMTime b) {
    return combine(a, b, 1);
}

CMTime CMTimeSubtract(CMTime a, CMTime b) {
    return combine(a, b, -1);
}

CMTime CMTimeMultiplyByFloat64(CMTime t, double factor) {
    if (!CMTIME_IS_NUMERIC(t) || !std::isfinite(factor)) return kCMTimeInvalid;
    double value = std::round(double(t.value) * factor);
    if (std::fabs(value) >= 9.2e18) return kCMTimeInvalid;
    return CMTimeMake(CMTimeValue(value), t.timescale);
}

int CMTimeCompare(CMTime a, CMTime b) {
    bool va = CMTIME_IS_NUMERIC(a), vb = CMTIME_IS_NUMERIC(b);
    // Infinite and indefinite times count as non-numeric here: they equal one another and sort
    // below every numeric time.
    if (!va || !vb) return va == vb ? 0 : (va ? 1 : -1);
    // Cross-multiplying compares without rounding: 1/2 against 300/600 gives 600 on both sides.
    // Timescales are positive here, so the order is kept.
    __int128 x = __int128(a.value) * b.timescale;
    __int128 y = __int128(b.value) * a.timescale;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// On a tie `a` is returned. A non-numeric time sorts lowest, so it wins here and loses in the
// maximum.
CMTime CMTimeMinimum(CMTime a, CMTime b) {
    return CMTimeCompare(b, a) < 0 ? b : a;
}

CMTime CMTimeMaximum(CMTime a, CMTime b) {
    return CMTimeCompare(b, a) > 0 ? b : a;
}

CMTime CMTimeConvertScale(CMTime t, CMTimeScale newTimescale) {
    if (!CMTIME_IS_NUMERIC(t) || newTimescale <= 0) return kCMTimeInvalid;
    if (t.timescale == newTimescale) return t;
    __int128 numerator = __int128(t.value) * newTimescale;
    CMTime result = CMTimeMake(roundedDivision(numerator, t.timescale), newTimescale);
    // A remainder means the new timescale cannot hold the time exactly: 1/600 at 1000 is 1000/600,
    // stored as 2.
    if (numerator % t.timescale != 0) result.flags |= kCMTimeFlags_HasBeenRounded;
    return result;
}

std::string CMTimeDescription(CMTime t) {
    if (!CMTIME_IS_NUMERIC(t)) return "INVALID";
    char text[96];
    std::snprintf(text, sizeof text, "%lld/%d = %.3f", static_cast<long long>(t.value), t.timescale,
                  CMTimeGetSeconds(t));
    return text;
}

CMTimeRange CMTimeRangeMake(CMTime start, CMTime duration) {
    return {start, duration};
}

// An end before the start gives a negative duration.
CMTimeRange CMTimeRangeFromTimeToTime(CMTime start, CMTime end) {
    return {start, CMTimeSubtract(end, start)};
}

CMTime CMTimeRangeGetEnd(CMTimeRange range) {
    return CMTimeAdd(range.start, range.duration);
}

// An empty range contains nothing, and a non-numeric start, duration or time gives false.
bool CMTimeRangeContainsTime(CMTimeRange range, CMTime t) {
    return CMTimeCompare(range.start, t) <= 0 && CMTimeCompare(t, CMTimeRangeGetEnd(range)) < 0;
}

// Compares times, not their fields, so a duration of 1/2 matches 300/600.
bool CMTimeRangeEqual(CMTimeRange a, CMTimeRange b) {
    return CMTimeCompare(a.start, b.start) == 0 && CMTimeCompare(a.duration, b.duration) == 0;
}

std::string CMTimeRangeDescription(CMTimeRange range) {
    return "{" + CMTimeDescription(range.start) + ", " + CMTimeDescription(range.duration) + "}";
}

#pragma once
// Date strings of today, in the device's time zone, and a clock string for a duration.

#include <string>

class TimeUtils {
public:
    // "HH:MM:SS" of the interval rounded up to whole seconds; hours may pass 99 ("100:00:00").
    static std::string timeStringForInterval(double seconds);
    // Today as "yyyy-MM-dd" / "yyyy-MM".
    static std::string dateString();
    static std::string monthString();
    // Today's day of the month (1 ... 31) and of the year (1 ... 366).
    static int todayInMonth();
    static int todayInYear();
};

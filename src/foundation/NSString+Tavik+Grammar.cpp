// The image-name grammar of layout records.
#include "foundation/NSString+Tavik.h"

#include "foundation/UIDeviceHardware.h"
#include "platform/core/Log.h"
#include "platform/core/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipSpace(std::string_view s, std::size_t i) {
    while (i < s.size() && isSpace(s[i]))
        ++i;
    return i;
}

// A decimal number at position i (after white space): sign, digits, for a float an optional fraction and
// exponent. The end is where the number stops; npos when there is no digit.
struct Scanned {
    std::size_t end = std::string_view::npos;
    double value = 0;
};

// The power of ten of an unsigned decimal's first significant digit, roughly: above 0 for huge numbers,
// below 0 for tiny ones. Only asked about numbers out of the double range.
long decimalOrder(std::string_view text) {
    const std::size_t exponentAt = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponentAt);
    long exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view e = text.substr(exponentAt + 1);
        const bool negative = !e.empty() && e.front() == '-';
        if (!e.empty() && (e.front() == '+' || e.front() == '-')) e.remove_prefix(1);
        for (char c : e)
            exponent = std::min(exponent * 10 + (c - '0'), 100000L);
        if (negative) exponent = -exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return -1;
    const long order = first < point ? long(point - first) : -long(first - point);
    return order + exponent;
}

Scanned scanNumber(std::string_view s, std::size_t i, bool withFraction) {
    i = skipSpace(s, i);
    const std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && isAsciiDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (withFraction) {
        if (i < s.size() && s[i] == '.') {
            ++i;
            while (i < s.size() && isAsciiDigit(s[i])) {
                ++i;
                ++digits;
            }
        }
        if (digits > 0 && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            std::size_t j = i + 1;
            if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
            if (j < s.size() && isAsciiDigit(s[j])) {
                while (j < s.size() && isAsciiDigit(s[j]))
                    ++j;
                i = j;
            }
        }
    }
    if (digits == 0) return {};
    std::string_view text = s.substr(start, i - start);
    const bool negative = text.front() == '-';
    if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)ptr;
    // Too large a number reads as infinity, too small a one as 0, as the platform's conversion does.
    if (ec == std::errc::result_out_of_range) value = decimalOrder(text) > 0 ? HUGE_VAL : 0;
    return {i, negative ? -value : value};
}

bool isWholeNumber(const std::string& string, bool withFraction) {
    const Scanned scanned = scanNumber(string, 0, withFraction);
    return scanned.end != std::string_view::npos && skipSpace(string, scanned.end) == string.size();
}

std::vector<std::string> split(const std::string& string, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t found = string.find(separator, start);
        if (found == std::string::npos) {
            parts.push_back(string.substr(start));
            return parts;
        }
        parts.push_back(string.substr(start, found - start));
        start = found + 1;
    }
}

std::string describe(const std::vector<std::string>& items) {
    ValueArray array(items.begin(), items.end());
    return Value(std::move(array)).description();
}

// An item passes as a size number when it is one, or when its leading number is above 0 ("7abc").
bool passes(const std::string& item) {
    return NSStringTavik::isPureNumber(item) || NSStringTavik::floatValue(item) > 0;
}

} // namespace

namespace NSStringTavik {

float floatValue(const std::string& string) {
    const Scanned scanned = scanNumber(string, 0, true);
    if (scanned.end == std::string_view::npos) return 0.0f;
    // Past the float range the reading is infinite, as the platform's conversion gives.
    if (std::fabs(scanned.value) > std::numeric_limits<float>::max())
        return scanned.value > 0 ? HUGE_VALF : -HUGE_VALF;
    return float(scanned.value);
}

bool isPureInt(const std::string& string) {
    return isWholeNumber(string, false);
}

bool isPureFloat(const std::string& string) {
    return isWholeNumber(string, true);
}

bool isPureNumber(const std::string& string) {
    return isPureInt(string) || isPureFloat(string);
}

std::optional<std::string> sizeString(const std::string& fileName) {
    std::string text = fileName;
    std::size_t cut = text.find('@');
    if (cut == std::string::npos) cut = text.find(".png");
    if (cut == std::string::npos) cut = text.find(".jpg");
    if (cut != std::string::npos) text.resize(cut);
    const std::size_t underscore = text.find('_');
    if (underscore != std::string::npos) text = text.substr(underscore + 1);

    auto parts = split(text, '#');
    if (parts.size() == 1) return parts[0];
    if (parts.size() == 2) return UIDeviceHardware::isPad() ? parts[1] : parts[0];
    TLOG_ERROR("Can't find size data from [{}] ...", text);
    return std::nullopt;
}

CGRect getRectFromString(const std::string& sizePart) {
    const auto items = split(sizePart, '_');
    if (items.size() < 4) {
        TLOG_ERROR("[UIInfo] getRectFromStringError: string={}, listItems={} count={}", sizePart,
                   describe(items), items.size());
        return CGRectZero;
    }
    // x is not checked: a bad one reads as 0.
    for (std::size_t i = 1; i < 4; ++i) {
        if (!passes(items[i])) {
            TLOG_ERROR("[UIInfo] getRectFromStringError: string={}, listItems[{}]={}", sizePart, i, items[i]);
            return CGRectZero;
        }
    }
    return CGRectMake(floatValue(items[0]), floatValue(items[1]), floatValue(items[2]), floatValue(items[3]));
}

double getAdditionalInfoFromString(const std::string& sizePart, int index) {
    if (index < 0) return 0;
    const auto items = split(sizePart, '_');
    const auto position = std::size_t(index) + 4;
    if (items.size() <= position) return 0;
    const std::string& item = items[position];
    if (isPureNumber(item)) return floatValue(item);
    TLOG_ERROR("[UIInfo] AdditionalInfo: name={}, index={}, info={}, not number", sizePart, index, item);
    return 0;
}

} // namespace NSStringTavik

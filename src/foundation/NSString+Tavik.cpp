/*
 * Examines and edits strings at two levels: bytes for digits, suffixes, line ends and ASCII case,
 * and user-perceived characters for the emoji test. That test decodes UTF-8 to code points,
 * regroups them into UTF-16 sequences and judges the leading units of each. The app-identifier
 * test rests on the numeric comparison, and removal is replacement by nothing. No state is kept
 * between calls, and only removal and replacement change their argument.
 */
#include "foundation/NSString+Tavik.h"

#include "platform/core/Log.h"
#include "platform/core/UTF8.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool hasSuffix(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The code points of the text; a malformed sequence becomes U+FFFD so the walk never stops early.
std::vector<char32_t> decodeUtf8(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const UTF8::CodePoint next = UTF8::decode(s, i);
        out.push_back(next.value);
        // Progress depends on the decoder reporting at least one byte, even for malformed input; a
        // length of 0 would loop forever.
        i += next.length;
    }
    return out;
}

// Code points that attach to the character before them within one user-perceived character.
bool isExtending(char32_t cp) {
    // The keycap mark U+20E3 lies in the 0x20D0 range, so it joins the digit before it. ZWJ
    // (U+200D) is absent because it also pulls in the character after it, which composedSequences
    // handles.
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
           (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
           (cp >= 0xFE20 && cp <= 0xFE2F) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0xE0100 && cp <= 0xE01EF) || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
           (cp >= 0xE0020 && cp <= 0xE007F) || cp == 0x200C;
}

bool isRegionalIndicator(char32_t cp) {
    return cp >= 0x1F1E6 && cp <= 0x1F1FF;
}

// Splits into composed character sequences: a base with its marks, variation selectors and modifiers,
// characters joined by ZWJ, flag pairs and CR LF.
std::vector<std::u16string> composedSequences(const std::string& s) {
    auto cps = decodeUtf8(s);
    std::vector<std::u16string> sequences;
    std::size_t i = 0;
    while (i < cps.size()) {
        std::u16string units;
        char32_t base = cps[i];
        UTF8::appendUTF16(units, base);
        ++i;
        // CR LF and a flag's two regional indicators each stand as one character.
        if (i < cps.size() && ((base == '\r' && cps[i] == '\n') ||
                               (isRegionalIndicator(base) && isRegionalIndicator(cps[i])))) {
            // Taking just one partner keeps neighbouring flags apart: four regional indicators in
            // a row give two sequences.
            UTF8::appendUTF16(units, cps[i++]);
        }
        if (base != '\r' && base != '\n') {
            while (i < cps.size()) {
                if (isExtending(cps[i])) {
                    UTF8::appendUTF16(units, cps[i++]);
                } else if (cps[i] == 0x200D) {
                    UTF8::appendUTF16(units, cps[i++]);
                    // The joined character is taken whatever it is; the loop then goes on, so its
                    // own marks and further joiners stay in the same sequence.
                    if (i < cps.size()) UTF8::appendUTF16(units, cps[i++]);
                } else {
                    break;
                }
            }
        }
        sequences.push_back(std::move(units));
    }
    return sequences;
}

bool sequenceIsEmoji(const std::u16string& units) {
    const char32_t h = units[0];
    if (h >= 0xD800 && h <= 0xDBFF) {
        if (units.size() < 2) return false;
        const char32_t l = units[1];
        // Rebuilds the code point from its surrogate pair: D83D DE00 gives 0x3D * 0x400 + 0x200 +
        // 0x10000 = 0x1F600, which is in range.
        const char32_t cp = ((h - 0xD800) * 0x400) + (l - 0xDC00) + 0x10000;
        return cp >= 0x1D000 && cp <= 0x1F77F;
    }
    if (units.size() >= 2) return units[1] == 0x20E3;
    return (h >= 0x2100 && h <= 0x27FF) || (h >= 0x2B05 && h <= 0x2B07) || (h >= 0x2934 && h <= 0x2935) ||
           (h >= 0x3297 && h <= 0x3299) || h == 0xA9 || h == 0xAE || h == 0x303D || h == 0x3030 ||
           h == 0x2B55 || h == 0x2B1C || h == 0x2B1B || h == 0x2B50;
}

} // namespace

namespace NSStringTavik {

// A result of 0 does not mean identical strings: "img007" and "img7" compare equal, since leading
// zeros are skipped. The two positions move separately because digit runs may differ in length.
int numericCompare(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            std::size_t si = i, sj = j;
            while (si < ei && a[si] == '0')
                ++si;
            while (sj < ej && b[sj] == '0')
                ++sj;
            std::size_t li = ei - si, lj = ej - sj;
            // With leading zeros gone, the longer run is the larger number, so runs of any length
            // compare without conversion or overflow. A run of zeros has length 0 here.
            if (li != lj) return li < lj ? -1 : 1;
            int c = a.compare(si, li, b, sj, lj);
            if (c != 0) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        // Unsigned, so bytes of multi-byte UTF-8 characters sort after ASCII even where char is
        // signed.
        auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

long getIntegerValue(const std::string& string) {
    std::size_t i = 0;
    while (i < string.size() && !isDigit(string[i]))
        ++i;
    long value = 0;
    for (; i < string.size() && isDigit(string[i]); ++i) {
        int digit = string[i] - '0';
        // Tested before multiplying, as signed overflow is undefined. If LONG_MAX ends in 7, a
        // last digit 7 still fits exactly, while 8 lowers the limit by one and saturates.
        if (value > (LONG_MAX - digit) / 10) return LONG_MAX;
        value = value * 10 + digit;
    }
    return value;
}

std::string stringByAppendingImageSuffix(const std::string& string) {
    if (hasSuffix(string, "jpg") || hasSuffix(string, "png")) return string;
    return string + ".png";
}

bool containsEmoji(const std::string& string) {
    return stringContainsEmoji(string);
}

bool stringContainsEmoji(const std::string& string) {
    for (auto& sequence : composedSequences(string))
        if (sequenceIsEmoji(sequence)) return true;
    return false;
}

bool validAppIDString(const std::string& string) {
    // "", "0" and "000" fail. Text need not be numeric: "abc" passes because 'a' is a larger byte
    // than '0'.
    if (numericCompare(string, "0") > 0) return true;
    TLOG_ERROR("AppIDString invalid: string={}", string);
    return false;
}

std::string deleteNewLine(const std::string& string) {
    // The two-byte ending must be tried first, since it also ends in "\n" and would otherwise
    // leave its "\r" behind.
    if (hasSuffix(string, "\r\n")) {
        TLOG_INFO("Delete new line 2");
        return string.substr(0, string.size() - 2);
    }
    if (hasSuffix(string, "\n")) {
        TLOG_INFO("Delete new line 1");
        return string.substr(0, string.size() - 1);
    }
    return string;
}

std::string& getRidOfString(std::string& string, const std::string& target) {
    replaceString(string, target, "");
    return string;
}

void replaceString(std::string& string, const std::string& target, const std::string& replacement) {
    if (target.empty() || string.size() < target.size()) return;
    std::string result;
    result.reserve(string.size());
    // One pass over the unchanged source, so inserted text is never searched again: removing "ab"
    // from "aabb" leaves "ab". The string is assigned only at the end.
    std::size_t i = 0;
    while (i < string.size()) {
        bool match = i + target.size() <= string.size();
        for (std::size_t k = 0; match && k < target.size(); ++k)
            if (asciiLower(string[i + k]) != asciiLower(target[k])) match = false;
        if (match) {
            result += replacement;
            i += target.size();
        } else {
            result += string[i++];
        }
    }
    string = std::move(result);
}

} // namespace NSStringTavik

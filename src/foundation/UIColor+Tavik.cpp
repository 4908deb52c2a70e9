/*
 * Makes colours from packed integers, 0 to 255 components, hex strings, other colours and a random
 * sequence. The sequence has one process-wide state behind a mutex, and each random colour takes
 * four steps of it. Hex strings are trimmed, put in upper case, stripped of a leading '#' and read
 * as three pairs; a wrong length gives white, while an unreadable pair only zeroes its own
 * component.
 */
#include "foundation/UIColor+Tavik.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/NSString+Trimming.h"
#include "platform/core/Log.h"
#include "platform/core/UTF8.h"

namespace {

// The state drand48 starts from when nobody seeds it, so the colours repeat those of the original
// generator; kept apart from the C library's so nothing else in the process shifts the sequence.
struct RandomState {
    std::mutex mutex;
    // The lowest 16 bits come first, as erand48 expects. resetRandomColorForTesting must write the
    // same three values to restart the same sequence.
    unsigned short state[3] = {0x330E, 0xABCD, 0x1234};
};

RandomState& randomState() {
    static RandomState random;
    return random;
}

// Knows upper-case letters only; colorWithHexString converts its input before the pairs are read.
int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Reads the pair as far as it is hexadecimal; nullopt when its first character is not.
std::optional<unsigned> readHexPair(char16_t first, char16_t second) {
    const int hi = hexDigit(first);
    if (hi < 0) return std::nullopt;
    const int lo = hexDigit(second);
    // "4G" reads as 4, not 64, while "G4" has already been refused above.
    return lo < 0 ? unsigned(hi) : unsigned(hi * 16 + lo);
}

float component(unsigned value) {
    return float(value) / 255.0f;
}

} // namespace

namespace UIColorTavik {

UIColor randomColor() {
    auto& random = randomState();
    std::lock_guard lock(random.mutex);
    // Separate statements fix the order red, green, blue, alpha; calls written as arguments could
    // run in any order. The lock spans all four, so threads cannot mix their draws.
    const double r = erand48(random.state);
    const double g = erand48(random.state);
    const double b = erand48(random.state);
    const double a = erand48(random.state);
    return UIColor::colorWithRed(r, g, b, a);
}

void resetRandomColorForTesting() {
    auto& random = randomState();
    std::lock_guard lock(random.mutex);
    random.state[0] = 0x330E;
    random.state[1] = 0xABCD;
    random.state[2] = 0x1234;
}

UIColor rgbColor(std::uint32_t rgb) {
    // 0xFF8000 gives red 1, green 128 / 255 (about 0.502) and blue 0.
    return UIColor::colorWithRed(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                                 (rgb & 0xFF) / 255.0, 1);
}

UIColor colorWithIntegerRed(int red, int green, int blue) {
    return UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, 1);
}

UIColor colorWithHexString(const std::string& hex) {
    const std::string trimmed = NSStringTrimming::stringByTrimmingTrailingWhitespaceAndNewline(
        NSStringTrimming::stringByTrimmingLeadingWhitespaceAndNewline(hex));
    if (!UTF8::isValid(trimmed)) {
        TLOG_WARN("Invalid hex color[{}]: not UTF-8", hex);
        return UIColor::whiteColor();
    }
    std::u16string s = UTF8::toUTF16(trimmed);
    for (auto& c : s)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    // Counts the '#' too: "#FFF" stops here, while "#12345" passes with six characters and fails
    // the exact check below. An empty string gives white without a log line.
    if (s.size() <= 5) {
        if (!s.empty()) TLOG_WARN("Invalid hex color[{}]: too short", hex);
        return UIColor::whiteColor();
    }
    if (s.front() == u'#') s.erase(0, 1);
    if (s.size() != 6) {
        TLOG_WARN("Invalid hex color[{}]: not six digits", hex);
        return UIColor::whiteColor();
    }
    const auto r = readHexPair(s[0], s[1]), g = readHexPair(s[2], s[3]), b = readHexPair(s[4], s[5]);
    // A pair with nothing readable must not leave its component undefined: it reads 0.
    if (!r || !g || !b) TLOG_WARN("Invalid hex color[{}]: not hexadecimal", hex);
    // "12GG34" is logged and gives red 18 / 255, green 0 and blue 52 / 255.
    return UIColor::colorWithRed(component(r.value_or(0)), component(g.value_or(0)), component(b.value_or(0)),
                                 1);
}

UIColor colorWithColor(const UIColor& color, double alpha) {
    return UIColor::colorWithRed(color.red(), color.green(), color.blue(), alpha);
}

UIColor colorWithColorMultiplyAlpha(const UIColor& color, double multiplyAlpha) {
    // Scales the existing alpha instead of replacing it: 0.5 times 0.5 gives 0.25.
    return UIColor::colorWithRed(color.red(), color.green(), color.blue(), color.alpha() * multiplyAlpha);
}

std::vector<UIColor> rainbow() {
    return {UIColor::redColor(),
            UIColor::orangeColor(),
            UIColor::yellowColor(),
            UIColor::greenColor(),
            UIColor::colorWithRed(0, 1, 1, 1),
            UIColor::blueColor(),
            UIColor::purpleColor()};
}

} // namespace UIColorTavik

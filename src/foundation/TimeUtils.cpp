/*
 * Turns the run loop's wall clock into the calendar day of the device's time zone, and formats a
 * duration as a clock string. The date functions go through today(), which looks up the zone's UTC
 * offset for the instant, shifts the seconds by it and splits the result into a date and a day of
 * the year. Offsets come from the system's zone files, parsed at the first use of a name and kept
 * in a mutex-guarded map for the rest of the process.
 */
#include "foundation/TimeUtils.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fmt/core.h>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// A compiled zone file is a few kilobytes; anything far larger is no zone file.
constexpr std::size_t kMaxZoneFileSize = std::size_t(1) << 20;

// The offsets of one time zone from its compiled zone file (TZif): transition times and the UTC offset
// in force after each. Times past the last transition keep its offset.
struct ZoneOffsets {
    // Ascending, with the offset of each entry at the same index of offsetAfter; parseZoneFile
    // refuses a file that would break either rule.
    std::vector<std::int64_t> transitions;
    std::vector<std::int32_t> offsetAfter;
    std::int32_t initialOffset = 0;

    std::int32_t offsetAt(std::int64_t t) const {
        // Finds the first transition later than t, so a time exactly on a transition already has
        // the new offset. With transitions 100 and 200, t = 100 uses offsetAfter[0] and t = 99
        // uses initialOffset.
        auto it = std::upper_bound(transitions.begin(), transitions.end(), t);
        if (it == transitions.begin()) return initialOffset;
        return offsetAfter[std::size_t(it - transitions.begin()) - 1];
    }
};

// A cursor over big-endian fields. The reads and skip do not check the length, so the caller must
// first ask has() for the whole block; the bytes are held by reference and must outlive the
// reader.
class Reader {
public:
    explicit Reader(const Data& bytes) : bytes_(bytes) {}
    // Subtracts rather than adding n to pos_, a sum that could overflow for a huge n.
    bool has(std::size_t n) const { return pos_ <= bytes_.size() && bytes_.size() - pos_ >= n; }
    std::int64_t big(std::size_t n) {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v = (v << 8) | bytes_[pos_++];
        // Sign-extend the 4-byte fields.
        if (n == 4) return std::int32_t(std::uint32_t(v));
        return std::int64_t(v);
    }
    std::uint8_t byte() { return bytes_[pos_++]; }
    void skip(std::size_t n) { pos_ += n; }
    std::size_t position() const { return pos_; }

private:
    const Data& bytes_;
    std::size_t pos_ = 0;
};

struct Counts {
    std::int64_t isut, isstd, leap, time, type, chars;
};

std::optional<Counts> readHeader(Reader& in, char& version) {
    // 4 bytes of magic, 1 of version, 15 skipped and six 4-byte counts make 44.
    if (!in.has(44)) return std::nullopt;
    if (in.byte() != 'T' || in.byte() != 'Z' || in.byte() != 'i' || in.byte() != 'f') return std::nullopt;
    version = char(in.byte());
    in.skip(15);
    // Braces evaluate their items from left to right, so the fields are read in file order; a call
    // with parentheses would not promise that.
    Counts c{in.big(4), in.big(4), in.big(4), in.big(4), in.big(4), in.big(4)};
    // At least one type is required because the initial offset below falls back to offsets[0].
    if (c.isut < 0 || c.isstd < 0 || c.leap < 0 || c.time < 0 || c.type <= 0 || c.chars < 0)
        return std::nullopt;
    return c;
}

std::optional<ZoneOffsets> parseZoneFile(const Data& bytes) {
    Reader in(bytes);
    char version = 0;
    auto counts = readHeader(in, version);
    if (!counts) return std::nullopt;
    std::size_t timeSize = 4;
    if (version >= '2') {
        // Skip the 32-bit block; the 64-bit one after the second header covers all times.
        const Counts& c = *counts;
        // A transition takes 4 bytes of time and 1 of type index. Two transitions, one type and 4
        // name characters give 10 + 6 + 4 = 20 bytes to skip.
        const auto v1 = std::size_t(c.time * 5 + c.type * 6 + c.chars + c.leap * 8 + c.isstd + c.isut);
        if (!in.has(v1)) return std::nullopt;
        in.skip(v1);
        counts = readHeader(in, version);
        if (!counts) return std::nullopt;
        timeSize = 8;
    }
    const Counts& c = *counts;
    // Covers just what is read below: times, indices and types. The blocks after them are not
    // used.
    if (!in.has(std::size_t(c.time * std::int64_t(timeSize + 1) + c.type * 6))) return std::nullopt;
    ZoneOffsets zone;
    zone.transitions.reserve(std::size_t(c.time));
    for (std::int64_t i = 0; i < c.time; ++i)
        zone.transitions.push_back(in.big(timeSize));
    std::vector<std::uint8_t> indices;
    for (std::int64_t i = 0; i < c.time; ++i)
        indices.push_back(in.byte());
    std::vector<std::int32_t> offsets;
    std::vector<bool> dst;
    for (std::int64_t i = 0; i < c.type; ++i) {
        offsets.push_back(std::int32_t(in.big(4)));
        dst.push_back(in.byte() != 0);
        in.skip(1);
    }
    for (auto index : indices) {
        // The index comes from the file and must name one of the types read above.
        if (index >= offsets.size()) return std::nullopt;
        zone.offsetAfter.push_back(offsets[index]);
    }
    if (!std::is_sorted(zone.transitions.begin(), zone.transitions.end())) return std::nullopt;
    // Before the first transition: the first standard-time type, as the zone file's readers do.
    auto firstStandard = std::find(dst.begin(), dst.end(), false);
    zone.initialOffset =
        firstStandard == dst.end() ? offsets[0] : offsets[std::size_t(firstStandard - dst.begin())];
    return zone;
}

bool isZoneName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               ch == '/' || ch == '_' || ch == '-' || ch == '+';
    });
}

// The zone's offsets, read once per name. UTC for a name the system has no zone file for (logged once).
const ZoneOffsets& zoneNamed(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, ZoneOffsets> zones;
    // Held while the file is read too, so two threads cannot both load a name. The returned
    // reference stays valid after unlocking because map nodes do not move and no entry is erased.
    std::lock_guard lock(mutex);
    auto found = zones.find(name);
    if (found != zones.end()) return found->second;
    std::optional<ZoneOffsets> zone;
    if (name != "UTC" && name != "GMT" && !name.empty()) {
        if (isZoneName(name)) {
            if (auto bytes =
                    FileSystem::readFile(FileSystem::joinPath("/usr/share/zoneinfo", name), kMaxZoneFileSize))
                zone = parseZoneFile(*bytes);
        }
        if (!zone) TLOG_WARN("Unknown time zone[{}], using UTC", name);
    }
    return zones.emplace(name, zone.value_or(ZoneOffsets{})).first->second;
}

struct Today {
    std::chrono::year_month_day date;
    int dayOfYear = 1;
};

Today today() {
    using namespace std::chrono;
    const double wall = RunLoop::main().wallTime();
    const auto seconds = std::int64_t(std::floor(std::isfinite(wall) ? wall : 0));
    const std::int64_t local = seconds + zoneNamed(DeviceProfile::current().timeZone).offsetAt(seconds);
    // Rounds the day down for negative times as well: local = -1 gives day -1, 31 December 1969,
    // where plain division would give day 0.
    const sys_days day{days{local >= 0 ? local / 86400 : (local - 86399) / 86400}};
    const year_month_day ymd{day};
    const sys_days newYear{ymd.year() / January / 1};
    return {ymd, int((day - newYear).count()) + 1};
}

} // namespace

std::string TimeUtils::timeStringForInterval(double seconds) {
    double rounded = std::ceil(seconds);
    // Clamping leaves NaN as it is, and converting NaN to an integer is undefined. For ordinary
    // input, 3599.2 rounds up to 3600 and prints "01:00:00".
    if (std::isnan(rounded)) rounded = 0;
    // Whole seconds as the 32-bit integer the format prints.
    const auto s = std::int64_t(std::clamp(rounded, double(INT32_MIN), double(INT32_MAX)));
    return fmt::format("{:02d}:{:02d}:{:02d}", s / 3600, (s % 3600) / 60, s % 60);
}

std::string TimeUtils::dateString() {
    const auto d = today().date;
    return fmt::format("{:04d}-{:02d}-{:02d}", int(d.year()), unsigned(d.month()), unsigned(d.day()));
}

std::string TimeUtils::monthString() {
    const auto d = today().date;
    return fmt::format("{:04d}-{:02d}", int(d.year()), unsigned(d.month()));
}

int TimeUtils::todayInMonth() {
    return int(unsigned(today().date.day()));
}

int TimeUtils::todayInYear() {
    return today().dayOfYear;
}

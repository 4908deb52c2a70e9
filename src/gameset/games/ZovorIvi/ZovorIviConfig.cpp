/*
 * Supplies a ring game with its levels: a property list from the bundle is read once per process,
 * and a single level is turned into checked ring records. levelData guards the shared cache, and
 * totalLevel and clampLevel build on it. ringsOfLevel touches no shared state and works on
 * whatever level it is given. Bad data is dropped or replaced by defaults, so callers must be
 * ready for a null table and for a level without rings.
 */
#include "gameset/games/ZovorIvi/ZovorIviConfig.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

namespace {

std::optional<Value> zovorIviReadLevelFile() {
    auto path = Bundle::mainBundle().pathForResource(ZovorIviConfig::kLevelFileName, "plist");
    if (!path) {
        TLOG_ERROR("[ZovorIviConfig] No level file {}.plist in the bundle", ZovorIviConfig::kLevelFileName);
        return std::nullopt;
    }
    auto file = PropertyList::readFile(*path, ZovorIviConfig::kMaxLevelFileSize);
    if (!file) return std::nullopt; // logged by the reader
    return ZovorIviConfig::levelDataFromFile(*file);
}

} // namespace

// Checks the outermost array only; the levels and rings inside are checked in ringsOfLevel, when a
// level is used.
std::optional<Value> ZovorIviConfig::levelDataFromFile(const Value& file) {
    if (!file.isArray()) {
        TLOG_ERROR("[ZovorIviConfig] The level file holds no array of levels");
        return std::nullopt;
    }
    return file;
}

namespace {

struct ZovorIviLevelCache {
    std::mutex mutex;
    // Kept apart from levels so that a failed read is remembered too: later calls return null at
    // once instead of reading and logging again.
    bool read = false;
    std::optional<Value> levels;
};

ZovorIviLevelCache& zovorIviLevelCache() {
    static ZovorIviLevelCache cache;
    return cache;
}

} // namespace

// The pointer leads into the cache and is used after the lock is released. That works because the
// table does not change once read, until resetForTesting, which leaves earlier pointers dangling.
const Value* ZovorIviConfig::levelData() {
    // Read once, under the lock, by whichever thread asks first.
    auto& cache = zovorIviLevelCache();
    std::lock_guard lock(cache.mutex);
    if (!cache.read) {
        cache.levels = zovorIviReadLevelFile();
        cache.read = true;
    }
    return cache.levels ? &*cache.levels : nullptr;
}

void ZovorIviConfig::resetForTesting() {
    auto& cache = zovorIviLevelCache();
    std::lock_guard lock(cache.mutex);
    cache.read = false;
    cache.levels.reset();
}

std::int64_t ZovorIviConfig::totalLevel() {
    const Value* levels = levelData();
    return levels ? std::int64_t(levels->size()) : 0;
}

std::int64_t ZovorIviConfig::clampLevel(std::int64_t index) {
    const std::int64_t total = totalLevel();
    // An empty table returns the index unchanged, since the clamp below would get an upper bound
    // of -1, under its lower bound. With 50 levels, 57 becomes 49 and -2 becomes 0.
    if (total == 0 || (index >= 0 && index < total)) return index;
    const std::int64_t clamped = std::clamp<std::int64_t>(index, 0, total - 1);
    TLOG_WARN("[ZovorIviConfig] Level index {} is outside 0...{}, playing level index {}", index, total - 1,
              clamped);
    return clamped;
}

std::vector<ZovorIviRing> ZovorIviConfig::ringsOfLevel(const Value& level) {
    std::vector<ZovorIviRing> rings;
    if (!level.isArray()) {
        TLOG_ERROR("[ZovorIviConfig] A level is not an array of rings: it has no rings");
        return rings;
    }
    const ValueArray& entries = level.array();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Value& entry = entries[i];
        if (!entry.isDictionary() || !entry["numOfSegment"].isInteger()) {
            TLOG_ERROR("[ZovorIviConfig] Ring {} is not a dictionary with an integer numOfSegment: skipped",
                       i);
            continue;
        }
        ZovorIviRing ring;
        // The position in the file, not in the result: if entry 1 of three is skipped, the rings
        // carry 0 and 2.
        ring.index = i;
        ring.numOfSegment = entry["numOfSegment"].asInt();
        // A ring with no segments is left out without a log entry, unlike the malformed ones.
        if (ring.numOfSegment < 1) continue;
        if (ring.numOfSegment > kMaxSegments) {
            TLOG_ERROR("[ZovorIviConfig] Ring {} has {} segments, above {}: skipped", i, ring.numOfSegment,
                       kMaxSegments);
            continue;
        }
        const Value& black = entry["blackSegment"];
        // Segments count from 0, so a ring of 8 accepts 0 to 7. Any other value leaves the
        // record's default.
        if (black.isInteger() && black.asInt() >= 0 && black.asInt() < ring.numOfSegment)
            ring.blackSegment = black.asInt();
        const Value& duration = entry["duration"];
        const float seconds = duration.isInteger() || duration.isReal() ? float(duration.asDouble()) : 0.0F;
        // Zero, negative and NaN durations fail both tests and keep the default silently; only a
        // positive value that is too short, or infinite, is logged. The ring is kept in every
        // case.
        if (std::isfinite(seconds) && seconds >= kMinDuration) {
            ring.duration = double(seconds);
        } else if (seconds > 0) {
            TLOG_ERROR("[ZovorIviConfig] Ring {} turns half a turn in {} s, below {} s: it stands still", i,
                       seconds, kMinDuration);
        }
        rings.push_back(ring);
    }
    return rings;
}

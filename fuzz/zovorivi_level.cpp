// ZovorIvi's level file ("zovorIvi_level.plist", bundle input): arbitrary bytes read as the file, every level
// read into rings, and what the scene draws from them checked against the limits it relies on.
#include "gameset/games/ZovorIvi/ZovorIviConfig.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = PropertyList::fromData(Data(data, data + size));
    if (!file) return 0;
    auto levels = ZovorIviConfig::levelDataFromFile(*file);
    if (!levels) return 0;
    for (const Value& level : levels->array()) {
        std::size_t previous = 0;
        bool first = true;
        for (const ZovorIviRing& ring : ZovorIviConfig::ringsOfLevel(level)) {
            const bool drawable = ring.numOfSegment >= 1 && ring.numOfSegment <= ZovorIviConfig::kMaxSegments;
            const bool black = ring.blackSegment >= -1 && ring.blackSegment < ring.numOfSegment;
            const bool turn = ring.duration == 0 ||
                              (std::isfinite(ring.duration) && ring.duration >= ZovorIviConfig::kMinDuration);
            const bool ordered = first || ring.index > previous;
            if (!drawable || !black || !turn || !ordered || ring.index >= level.size()) std::abort();
            previous = ring.index;
            first = false;
        }
    }
    return 0;
}

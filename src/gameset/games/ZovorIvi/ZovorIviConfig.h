#pragma once
// ZovorIvi's levels: the bundle property list "zovorIvi_level", an array whose element k is level k, itself
// an array of rings (ring 0 innermost), each {"numOfSegment": integer n, "blackSegment": integer index of the
// black segment, "duration": seconds per half turn}. Read once per process and never changed.
//
//     const auto rings = ZovorIviConfig::ringsOfLevel(ZovorIviConfig::levelData()->array()[level]);
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Value.h"

// One ring of a level as the scene draws it.
struct ZovorIviRing {
    // The ring's place from the centre (0 innermost): its radii and its turning direction follow it, also
    // when rings before it were skipped.
    std::size_t index = 0;
    std::int64_t numOfSegment = 0;
    // The black segment, or -1 when the ring is all white.
    std::int64_t blackSegment = -1;
    // Seconds per half turn, read in single precision; 0 when the ring stands still.
    double duration = 0;

    bool operator==(const ZovorIviRing&) const = default;
};

class ZovorIviConfig {
public:
    static constexpr const char* kLevelFileName = "zovorIvi_level";
    // The largest level file read: the game's levels are some tens of kilobytes.
    static constexpr std::size_t kMaxLevelFileSize = std::size_t(4) << 20;
    // More segments than this would be thinner than a line: such a ring is taken as a broken entry.
    static constexpr std::int64_t kMaxSegments = 360;
    // A half turn quicker than this (seconds) is no playable speed, and would make the frame clock repeat
    // the turn without end: such a ring stands still.
    static constexpr double kMinDuration = 0.1;

    // The level array, read from the main bundle on the first call (thread-safe); nullptr when the file is
    // missing or is not an array of levels (logged).
    static const Value* levelData();
    // Forgets the levels read, so that the next call reads the bundle of the moment; earlier answers dangle.
    static void resetForTesting();
    // The number of levels; 0 without level data.
    static std::int64_t totalLevel();
    // The index brought into 0 ... totalLevel() - 1, with one warning when it was outside (a stored level
    // from an older level file); unchanged without levels.
    static std::int64_t clampLevel(std::int64_t index);

    // The level array of a decoded file; nullopt (logged) when it is not an array.
    static std::optional<Value> levelDataFromFile(const Value& file);
    // The rings of one level to draw. A ring that is not a dictionary, lacks an integer "numOfSegment" or
    // has more than kMaxSegments is skipped with a logged error; one of fewer than 1 segment is skipped
    // silently (never drawn); a "blackSegment" outside the ring leaves it white; a "duration" that is
    // missing, zero, negative or not a number leaves it still, as one below kMinDuration does (logged).
    static std::vector<ZovorIviRing> ringsOfLevel(const Value& level);
};

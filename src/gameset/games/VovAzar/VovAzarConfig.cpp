/*
 * Turns two constant tables into one keyed Value that data() hands out by reference. The table is
 * built once, on the first call: a timing row becomes a triple under its own key, a scissor row
 * becomes an object in one array, and the countdown length is stored as a plain number.
 */
#include "gameset/games/VovAzar/VovAzarConfig.h"

#include <initializer_list>

#include "gameset/games/TableNumbers.h"

namespace {

// The key has to match the string VovAzarScene::initFromConfig looks up. The field order survives
// vovAzarTriple, so the scene finds minimum, modeZero and otherModes at range indices 0, 1 and 2.
struct VovAzarTiming {
    const char* key;
    double minimum, modeZero, otherModes;
};

const VovAzarTiming kVovAzarTimings[] = {
    {"level_door_duration", 0.75, 1.5, 0.9},        {"level_flow_duration", 2.6, 6, 4},
    {"level_single_duration", 1, 2.5, 1.3},         {"level_inverse_single_duration", 2, 4.5, 2.7},
    {"level_single_sync_duration", 2, 5, 3.5},      {"level_cross_duration", 1.2, 4, 2.25},
    {"level_inverse_cross_duration", 4, 8, 4.5},    {"level_windstick_duration", 1, 3, 1.67},
    {"level_inverse_windstick_duration", 5, 14, 8},
};

// In each row angle0 lies 90 above angle1 and angleRange is at most 90. The narrowest opening is
// therefore 90 - angleRange: 30 degrees for a range of 60, and for 90 the sticks just meet without
// crossing.
struct VovAzarScissors {
    double angle0, angle1, angleRange;
    double minimum, modeZero, otherModes;
};

// Degrees; the two sticks start this far apart and swing through the range towards each other.
const VovAzarScissors kVovAzarScissors[] = {
    {45, -45, 60, 1, 2.5, 2}, {60, -30, 60, 1, 2.5, 2}, {30, -60, 60, 1.2, 2.5, 2},
    {45, -45, 90, 1, 5, 3},   {60, -30, 90, 1.2, 5, 3}, {30, -60, 90, 1.2, 5, 3},
};

constexpr double kVovAzarTimerSeconds = 45;

Value vovAzarTriple(double minimum, double modeZero, double otherModes) {
    return Value(ValueArray{tableNumber(minimum), tableNumber(modeZero), tableNumber(otherModes)});
}

Value buildVovAzarTable() {
    Value table;
    for (const VovAzarTiming& timing : kVovAzarTimings)
        table.set(timing.key, vovAzarTriple(timing.minimum, timing.modeZero, timing.otherModes));
    ValueArray scissors;
    for (const VovAzarScissors& entry : kVovAzarScissors) {
        Value item;
        item.set("angle0", tableNumber(entry.angle0));
        item.set("angle1", tableNumber(entry.angle1));
        item.set("angle_range", tableNumber(entry.angleRange));
        item.set("duration", vovAzarTriple(entry.minimum, entry.modeZero, entry.otherModes));
        scissors.push_back(std::move(item));
    }
    table.set("level_cross_flexible", std::move(scissors));
    table.set("timer_mode", tableNumber(kVovAzarTimerSeconds));
    return table;
}

} // namespace

const Value& VovAzarConfig::data() {
    static const Value table = buildVovAzarTable();
    return table;
}

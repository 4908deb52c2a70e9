/*
 * Builds the tuning as nested values once and hands out a reference to that one constant. data()
 * fills a function-local static on its first call through buildZaruVereData, where zaruVereEntry
 * packs one block of levels and zaruVereList wraps a list of numbers. An entry's three lists are
 * parallel: index i in each describes the same ring.
 */
#include "gameset/games/ZaruVere/ZaruVereConfig.h"

#include <cstdint>
#include <vector>

namespace {

// One list of the level table: integers where the table has whole numbers, doubles where it has fractions.
Value zaruVereList(std::vector<Value> values) {
    return Value(ValueArray(std::move(values)));
}

Value zaruVereEntry(std::int64_t level, std::vector<Value> speed, std::vector<Value> acceleration,
                    std::vector<Value> startAngle) {
    return Value(ValueDictionary{{"level", Value(level)},
                                 {"speed", zaruVereList(std::move(speed))},
                                 {"acceleration", zaruVereList(std::move(acceleration))},
                                 {"start_angle", zaruVereList(std::move(startAngle))}});
}

Value buildZaruVereData() {
    // Lookup takes the first entry whose level is not below the one played, so the order must stay
    // ascending: level 7 uses the entry marked 10. An entry may not hold more rings than
    // circle_angle has arcs, or it is rejected as unusable.
    ValueArray circle{
        zaruVereEntry(5, {120}, {13.5}, {0}),
        zaruVereEntry(10, {180, 120}, {0, 3.6}, {-180, -180}),
        zaruVereEntry(15, {180, 140, 80}, {8, 8, 2}, {-45, -45, -90}),
        zaruVereEntry(20, {220, 180, -89.5}, {2, 2, -0.5}, {-90, 15, -75}),
        zaruVereEntry(25, {220, -188, 93}, {2, -2, 1}, {-45, 45, -45}),
        zaruVereEntry(30, {-240, 180, -90}, {-4, 3, -3}, {-45, -45, 135}),
        zaruVereEntry(35, {-255, -210, -120}, {-5, -5, -5}, {-45, 45, -45}),
        zaruVereEntry(40, {180, 120, 90, 60}, {6, 4, 3, 6}, {-45, 90, -45, 165}),
        zaruVereEntry(45, {180, -120, 150, 90}, {6, -3, 5, 2}, {-45, 45, -75, 165}),
        zaruVereEntry(50, {210, -150, 90, -60}, {5, 0, 0, 0}, {-45, 45, -45, 165}),
        zaruVereEntry(55, {225, -150, -120, 90}, {8, -5, -4, 3}, {-45, 60, -45, 165}),
        zaruVereEntry(60, {240, -150, -120, -90}, {8, -5, -4, -3}, {-45, 45, -45, 165}),
    };
    return Value(ValueDictionary{
        {"ball_shoot_duration", Value(0.3)},
        {"circle_angle", zaruVereList({270, 180, 90, 60, 30})},
        {"circle", Value(std::move(circle))},
    });
}

} // namespace

const Value& ZaruVereConfig::data() {
    static const Value data = buildZaruVereData();
    return data;
}

#pragma once
// The games' built-in tables are kept as the values a property-list file of them would give.
#include <cstdint>
#include <initializer_list>

#include "platform/core/Value.h"

// A whole number as an integer, as a property list keeps it; any other as a real.
inline Value tableNumber(double value) {
    if (value == double(std::int64_t(value))) return Value(std::int64_t(value));
    return Value(value);
}

inline ValueArray tableNumbers(std::initializer_list<double> values) {
    ValueArray array;
    array.reserve(values.size());
    for (double value : values)
        array.push_back(tableNumber(value));
    return array;
}

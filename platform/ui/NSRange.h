#pragma once
// A range of text positions (UTF-16 units, as the platform counts them).

#include <cstddef>

// The location of a range that was not found (the platform's largest signed integer).
inline constexpr std::size_t NSNotFound = static_cast<std::size_t>(-1) >> 1;

struct NSRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const NSRange&) const = default;
};

inline NSRange NSMakeRange(std::size_t location, std::size_t length) {
    return {location, length};
}

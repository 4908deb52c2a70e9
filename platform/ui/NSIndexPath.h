#pragma once
// A row's place in a table: its section and its row within the section.

#include <compare>

struct NSIndexPath {
    long section = 0;
    long row = 0;

    static NSIndexPath indexPathForRow(long row, long inSection) { return {inSection, row}; }
    auto operator<=>(const NSIndexPath&) const = default;
};

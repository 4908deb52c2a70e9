#pragma once
// A fixed-size store of 64-bit integers by row and column, row-major (cell (r, c) at c + r x col). A point
// addresses row = y, column = x, each truncated toward zero. Accesses outside the sizes are ignored (writes)
// or answer -1 (reads).

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <vector>

class IntMatrix {
public:
    // Every cell holds -1.
    IntMatrix(std::int64_t row, std::int64_t col);
    // Every cell holds the value. Negative sizes count as 0.
    IntMatrix(std::int64_t row, std::int64_t col, std::int64_t value);

    std::int64_t row() const { return row_; }
    std::int64_t col() const { return col_; }
    // The sizes are fixed by the initialiser: the setters change what the bounds checks read, never the
    // storage, so a larger size never reaches past it.
    void setRow(std::int64_t row) { row_ = row; }
    void setCol(std::int64_t col) { col_ = col; }

    bool invalidRow(std::int64_t row) const;
    bool invalidCol(std::int64_t col) const;
    bool invalid(CGPoint point) const;

    void setIntValue(std::int64_t value, std::int64_t row, std::int64_t col);
    void setIntValue(std::int64_t value, CGPoint at);
    std::int64_t intValueAtRow(std::int64_t row, std::int64_t col) const;
    std::int64_t intValueAt(CGPoint point) const;

private:
    bool outside(std::int64_t row, std::int64_t col) const;

    std::int64_t row_;
    std::int64_t col_;
    std::int64_t storedRows_;
    std::int64_t storedCols_;
    std::vector<std::int64_t> cells_;
};

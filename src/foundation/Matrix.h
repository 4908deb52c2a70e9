#pragma once
// A fixed-size store of objects by row and column. Every cell holds an object; an empty std::any is the
// null object that marks an empty cell. A point addresses row = y, column = x, each truncated toward zero.
// Accesses outside the sizes are ignored (writes) or answer the null object (reads).

#include "platform/graphics/Geometry.h"

#include <any>
#include <cstdint>
#include <vector>

class Matrix {
public:
    // Every cell holds the null object.
    Matrix(std::int64_t row, std::int64_t col);
    // Every cell holds the value. Negative sizes count as 0.
    Matrix(std::int64_t row, std::int64_t col, const std::any& value);

    static const std::any& null();

    std::int64_t row() const { return row_; }
    std::int64_t col() const { return col_; }
    // The sizes are fixed by the initialiser: the setters change what the bounds checks read, never the
    // storage, so a larger size never reaches past it.
    void setRow(std::int64_t row) { row_ = row; }
    void setCol(std::int64_t col) { col_ = col; }

    bool invalidRow(std::int64_t row) const;
    bool invalidCol(std::int64_t col) const;
    bool invalid(CGPoint point) const;

    void setValue(const std::any& value, std::int64_t row, std::int64_t col);
    void setValue(const std::any& value, CGPoint at);
    const std::any& valueAtRow(std::int64_t row, std::int64_t col) const;
    const std::any& valueAt(CGPoint point) const;

private:
    bool outside(std::int64_t row, std::int64_t col) const;

    std::int64_t row_;
    std::int64_t col_;
    std::int64_t storedRows_;
    std::int64_t storedCols_;
    std::vector<std::vector<std::any>> cells_;
};

/*
 * Keeps the grid in one flat vector and sends point calls through the row and column versions. Two
 * pairs of sizes are in play: the adjustable ones that callers see, and the stored ones that
 * describe the memory. Reads and writes must pass both.
 */
#include "foundation/IntMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

// A point coordinate as an index, truncated toward zero; -1 (never valid) when it is no usable number.
std::int64_t intIndexOf(CGFloat coordinate) {
    // Converting a double beyond the 64-bit range is undefined, so the limit sits just below 2^63.
    // Truncation makes -0.5 index 0, a valid cell.
    if (!std::isfinite(coordinate) || std::fabs(coordinate) >= 9.0e18) return -1;
    return std::int64_t(coordinate);
}

} // namespace

IntMatrix::IntMatrix(std::int64_t row, std::int64_t col) : IntMatrix(row, col, -1) {}

// The stored sizes must be declared before cells_, since members are initialised in declaration
// order and the vector's length uses them.
IntMatrix::IntMatrix(std::int64_t row, std::int64_t col, std::int64_t value)
    : row_(row), col_(col), storedRows_(std::max<std::int64_t>(row, 0)),
      storedCols_(std::max<std::int64_t>(col, 0)), cells_(std::size_t(storedRows_ * storedCols_), value) {}

bool IntMatrix::invalidRow(std::int64_t row) const {
    return row < 0 || row >= row_;
}

bool IntMatrix::invalidCol(std::int64_t col) const {
    return col < 0 || col >= col_;
}

bool IntMatrix::invalid(CGPoint point) const {
    return invalidRow(intIndexOf(point.y)) || invalidCol(intIndexOf(point.x));
}

bool IntMatrix::outside(std::int64_t row, std::int64_t col) const {
    return invalidRow(row) || invalidCol(col) || row >= storedRows_ || col >= storedCols_;
}

void IntMatrix::setIntValue(std::int64_t value, std::int64_t row, std::int64_t col) {
    if (outside(row, col)) return;
    // The stride is the stored width, so setCol never remaps cells: in a 2 x 3 grid (1, 2) stays
    // at 2 + 1 * 3 = 5.
    cells_[std::size_t(col + row * storedCols_)] = value;
}

void IntMatrix::setIntValue(std::int64_t value, CGPoint at) {
    setIntValue(value, intIndexOf(at.y), intIndexOf(at.x));
}

std::int64_t IntMatrix::intValueAtRow(std::int64_t row, std::int64_t col) const {
    // A cell may hold -1 too, so this answer alone does not prove the position was outside.
    if (outside(row, col)) return -1;
    return cells_[std::size_t(col + row * storedCols_)];
}

std::int64_t IntMatrix::intValueAt(CGPoint point) const {
    return intValueAtRow(intIndexOf(point.y), intIndexOf(point.x));
}

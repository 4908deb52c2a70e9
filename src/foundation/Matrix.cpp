/*
 * Stores std::any objects in one vector per row and sends point calls through the row and column
 * versions. Access is checked against both the adjustable sizes and the allocated ones. Reads hand
 * out references, either to a cell or to the one shared null object.
 */
#include "foundation/Matrix.h"

#include <algorithm>
#include <cmath>

namespace {

// A point coordinate as an index, truncated toward zero; -1 (never valid) when it is no usable number.
std::int64_t indexOf(CGFloat coordinate) {
    if (!std::isfinite(coordinate) || std::fabs(coordinate) >= 9.0e18) return -1;
    return std::int64_t(coordinate);
}

} // namespace

Matrix::Matrix(std::int64_t row, std::int64_t col) : Matrix(row, col, null()) {}

// Each cell gets its own copy of the value; if that is a shared pointer, the cells share what it
// points to.
Matrix::Matrix(std::int64_t row, std::int64_t col, const std::any& value)
    : row_(row), col_(col), storedRows_(std::max<std::int64_t>(row, 0)),
      storedCols_(std::max<std::int64_t>(col, 0)),
      cells_(std::size_t(storedRows_), std::vector<std::any>(std::size_t(storedCols_), value)) {}

const std::any& Matrix::null() {
    // The static lives until the program ends, so valueAtRow can return a reference to it even
    // when there is no cell.
    static const std::any nothing;
    return nothing;
}

bool Matrix::invalidRow(std::int64_t row) const {
    return row < 0 || row >= row_;
}

bool Matrix::invalidCol(std::int64_t col) const {
    return col < 0 || col >= col_;
}

// Tests only the adjustable sizes: after setRow grows the row count, a point may pass here and
// still read as null.
bool Matrix::invalid(CGPoint point) const {
    return invalidRow(indexOf(point.y)) || invalidCol(indexOf(point.x));
}

bool Matrix::outside(std::int64_t row, std::int64_t col) const {
    return invalidRow(row) || invalidCol(col) || row >= storedRows_ || col >= storedCols_;
}

// Storing null() empties a cell again.
void Matrix::setValue(const std::any& value, std::int64_t row, std::int64_t col) {
    if (outside(row, col)) return;
    cells_[std::size_t(row)][std::size_t(col)] = value;
}

void Matrix::setValue(const std::any& value, CGPoint at) {
    setValue(value, indexOf(at.y), indexOf(at.x));
}

const std::any& Matrix::valueAtRow(std::int64_t row, std::int64_t col) const {
    if (outside(row, col)) return null();
    // The reference shows later writes to the cell; copy the object to keep the current one.
    return cells_[std::size_t(row)][std::size_t(col)];
}

const std::any& Matrix::valueAt(CGPoint point) const {
    return valueAtRow(indexOf(point.y), indexOf(point.x));
}

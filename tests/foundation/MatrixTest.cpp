/*
 * Exercises two grids that check their bounds, one of integers and one of std::any values. Cells
 * are written and read by row and column or by a CGPoint, and an access outside the grid is
 * dropped on writing. Reading there gives -1 from the integer grid and an empty std::any from the
 * other.
 */
#include "foundation/Matrix.h"
#include "foundation/IntMatrix.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

TEST(IntMatrix, CellsByPointAndIndex) {
    IntMatrix m(2, 3);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m.intValueAtRow(r, c), -1);
    // In a point x is the column and y the row, so {2, 1} is row 1, column 2. Fractions are cut
    // off: {2.9, 1.9} reads the same cell.
    m.setIntValue(7, CGPoint{2, 1});
    EXPECT_EQ(m.intValueAtRow(1, 2), 7);
    EXPECT_EQ(m.intValueAt(CGPoint{2.9, 1.9}), 7);
    EXPECT_EQ(m.intValueAtRow(2, 0), -1);

    IntMatrix filled(2, 2, 4);
    filled.setIntValue(9, 0, 1);
    EXPECT_EQ(filled.intValueAtRow(0, 1), 9);
    EXPECT_EQ(filled.intValueAtRow(1, 1), 4);
}

TEST(IntMatrix, OutsideAccessIsIgnored) {
    IntMatrix m(2, 3, 0);
    struct Case {
        long r, c;
    } outside[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 3}, {100, 100}};
    for (const auto& o : outside) {
        m.setIntValue(5, o.r, o.c);
        EXPECT_EQ(m.intValueAtRow(o.r, o.c), -1);
    }
    // A wrong index could hit a valid neighbour: stored row by row, (0, 3) would be cell (1, 0).
    // So each cell is read again.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m.intValueAtRow(r, c), 0);
    EXPECT_TRUE(m.invalid(CGPoint{3, 0}));
    EXPECT_TRUE(m.invalid(CGPoint{0, -0.0 - 1}));
    EXPECT_FALSE(m.invalid(CGPoint{-0.5, 0})); // truncates to column 0
    // NaN and 1e300 have no integer value, and converting them is undefined in C++, so they must
    // be caught before the cast.
    EXPECT_TRUE(m.invalid(CGPoint{std::nan(""), 0}));
    EXPECT_TRUE(m.invalid(CGPoint{1e300, 0}));

    // Growing the sizes afterwards never reaches past the storage.
    m.setRow(10);
    m.setCol(10);
    m.setIntValue(1, 9, 9);
    EXPECT_EQ(m.intValueAtRow(9, 9), -1);
    // The row check follows the enlarged size, yet the access above is still refused.
    EXPECT_FALSE(m.invalidRow(9));

    IntMatrix empty(-2, 3);
    EXPECT_EQ(empty.intValueAtRow(0, 0), -1);
}

TEST(Matrix, ObjectsAndTheNullObject) {
    Matrix m(2, 2);
    EXPECT_FALSE(m.valueAtRow(0, 0).has_value());
    m.setValue(std::string("a"), CGPoint{1, 0});
    EXPECT_EQ(std::any_cast<std::string>(m.valueAtRow(0, 1)), "a");
    EXPECT_EQ(std::any_cast<std::string>(m.valueAt(CGPoint{1, 0})), "a");
    m.setValue(3, 5, 5);
    EXPECT_FALSE(m.valueAtRow(5, 5).has_value());
    EXPECT_TRUE(m.invalidRow(2));
    EXPECT_TRUE(m.invalidCol(-1));

    Matrix filled(1, 2, 42);
    EXPECT_EQ(std::any_cast<int>(filled.valueAtRow(0, 1)), 42);
    // Storing the null object leaves the cell reading as empty, like one never set.
    filled.setValue(Matrix::null(), 0, 1);
    EXPECT_FALSE(filled.valueAtRow(0, 1).has_value());
}

#pragma once
// A rectangle compared with the one expected, field by field within a tolerance (points; a millionth
// allows for layouts computed at float precision); a failure shows the whole rectangle.

#include <gtest/gtest.h>

#include "platform/graphics/Geometry.h"

inline void expectRect(CGRect actual, CGRect expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance) << NSStringFromCGRect(actual);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance) << NSStringFromCGRect(actual);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance) << NSStringFromCGRect(actual);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance) << NSStringFromCGRect(actual);
}

#pragma once
// A rectangle compared with the one expected, field by field within a tolerance (points; a millionth
// allows for layouts computed at float precision); a failure shows the whole rectangle. A point likewise,
// where a failure says which point it was.

#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/Geometry.h"

inline void expectRect(CGRect actual, CGRect expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance) << NSStringFromCGRect(actual);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance) << NSStringFromCGRect(actual);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance) << NSStringFromCGRect(actual);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance) << NSStringFromCGRect(actual);
}

inline void expectPoint(CGPoint actual, CGPoint expected, const std::string& what = {},
                        double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

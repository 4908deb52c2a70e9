#pragma once
// Golden images: a rendered picture compared with tests/fixtures/golden/<name>.png within a tolerance.
// With TAVIK_UPDATE_GOLDEN=1 in the environment the golden is (re)written from the picture instead. On a
// mismatch the actual picture and a difference map (differing pixels red over a faded copy) are written under
// the build folder's "golden-failures", and the failure message says where. Keep goldens small: scale 1 and
// a small screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>

class UIImage;

struct GoldenTolerance {
    int channel = 8; // largest difference of one colour or alpha channel (0...255) still equal
    double differingFraction = 0.002; // share of pixels allowed to differ by more
};

::testing::AssertionResult matchesGoldenImage(const std::shared_ptr<UIImage>& image, const std::string& name,
                                              GoldenTolerance tolerance = {});

// Where failures are written.
std::string goldenFailureDirectory();

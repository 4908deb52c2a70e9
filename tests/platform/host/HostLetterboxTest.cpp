// Where the picture lies in a window of any shape, and the mouse mapped back through the same transform.
#include "platform/host/HostLetterbox.h"

#include <gtest/gtest.h>

#include "support/RectExpectations.h"

namespace {

TEST(HostLetterbox, FitsCentresAndMapsBack) {
    struct Case {
        const char* name;
        CGSize area;
        CGRect rect;
        double scale;
        bool fills;
    };
    const CGSize phone = CGSizeMake(414, 736);
    // The smaller of the two ratios is the scale. For 700 by 1100, 1100 / 736 = 1.495 is below 700
    // / 414 = 1.691, so the height is filled; 414 * 1.495 = 618.75 is expected as 619 whole
    // pixels, and the 81 left over split into 40 on the left and 41 on the right.
    const Case cases[] = {
        {"the device's own size", {414, 736}, {{0, 0}, {414, 736}}, 1, true},
        {"three times", {1242, 2208}, {{0, 0}, {1242, 2208}}, 3, true},
        {"taller and wider: bars left and right", {700, 1100}, {{40, 0}, {619, 1100}}, 1100.0 / 736, false},
        {"wide: bars left and right", {1000, 736}, {{293, 0}, {414, 736}}, 1, false},
        {"tall: bars above and below", {414, 1000}, {{0, 132}, {414, 736}}, 1, false},
        {"empty window", {0, 0}, CGRectZero, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HostLetterbox box = HostLetterbox::fit(phone, c.area);
        expectRect(box.rect, c.rect);
        EXPECT_NEAR(box.scale, c.scale, 1e-9);
        EXPECT_EQ(box.fills(c.area), c.fills);
        // An empty window has scale 0, through which no point can be mapped back.
        if (box.scale > 0) {
            // The picture's corners map to the screen's.
            const CGPoint topLeft = box.toContent(box.rect.origin);
            EXPECT_NEAR(topLeft.x, 0, 1e-9);
            EXPECT_NEAR(topLeft.y, 0, 1e-9);
            const CGPoint centre =
                box.toContent(CGPointMake(CGRectGetMidX(box.rect), CGRectGetMidY(box.rect)));
            // Half a point of slack allows for the rounded rect: half of 619 at scale 1100 / 736
            // gives 207.08, not 207.
            EXPECT_NEAR(centre.x, 207, 0.5);
            EXPECT_NEAR(centre.y, 368, 0.5);
        }
    }
}

} // namespace

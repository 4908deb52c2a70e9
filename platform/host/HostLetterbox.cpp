/*
 * Computes the scale and the centred whole-unit rectangle that fit a picture into an area, then
 * uses that pair to map points back and to tell whether bars remain.
 */
#include "platform/host/HostLetterbox.h"

#include <algorithm>
#include <cmath>

HostLetterbox HostLetterbox::fit(CGSize content, CGSize area) {
    HostLetterbox box;
    // Written as a negated test so that a NaN size fails it too.
    if (!(content.width > 0 && content.height > 0 && area.width > 0 && area.height > 0)) return box;
    box.scale = std::min(area.width / content.width, area.height / content.height);
    // The long side fills the area exactly; the other is rounded to whole units and centred.
    const CGFloat width = std::min(area.width, std::round(content.width * box.scale));
    const CGFloat height = std::min(area.height, std::round(content.height * box.scale));
    // 414x736 in 700x1100 scales by about 1.495 to 619x1100; the 81 units left over put x at 40.
    box.rect = CGRectMake(std::floor((area.width - width) / 2), std::floor((area.height - height) / 2), width,
                          height);
    return box;
}

CGPoint HostLetterbox::toContent(CGPoint areaPoint) const {
    if (!(scale > 0)) return areaPoint;
    return CGPointMake((areaPoint.x - rect.origin.x) / scale, (areaPoint.y - rect.origin.y) / scale);
}

bool HostLetterbox::fills(CGSize area) const {
    return scale > 0 && rect.origin.x == 0 && rect.origin.y == 0 && rect.size.width == area.width &&
           rect.size.height == area.height;
}

#pragma once
// What the brush panel reports. Every method is optional: the default answers false (not implemented), and
// the panel sends only the reports the receiver implements.

#include <cstdint>

class BrushSettingViewDelegate {
public:
    virtual ~BrushSettingViewDelegate() = default;
    // The brush diameter in backing pixels.
    virtual bool brushSettingViewChangeBrushSize(double /*brushSize*/) { return false; }
    // The distance in points between the finger and the brush centre.
    virtual bool brushSettingViewChangeBrushOffset(double /*brushOffset*/) { return false; }
    // The chosen stamp: 0, 1 or 2, the tapped button's tag.
    virtual bool brushSettingViewChangeBrushShapeIndex(std::int64_t /*brushShapeIndex*/) { return false; }
};

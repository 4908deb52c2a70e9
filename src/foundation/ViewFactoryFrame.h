#pragma once
// The frame a view factory gives a view built from a layout record: the record's screen frame, made
// relative to the parent when asked (the parent sits in screen coordinates); a missing record gives the
// zero frame, so a screen with missing artwork still builds.

#include <memory>

#include "foundation/GeometryMath.h"
#include "foundation/UIInfo.h"
#include "platform/ui/UIView.h"

namespace ViewFactoryFrame {

inline CGRect frameForRecord(const std::shared_ptr<const UIInfo>& info, const std::shared_ptr<UIView>& parent,
                             bool adjustRect) {
    if (!info) return CGRectZero;
    const CGRect rect = info->imageRect();
    if (!adjustRect || !parent) return rect;
    return GeometryMath::subOriginWithSource(parent->frame(), rect);
}

inline void addToParent(const std::shared_ptr<UIView>& parent, const std::shared_ptr<UIView>& view) {
    if (parent && view) parent->addSubview(view);
}

} // namespace ViewFactoryFrame

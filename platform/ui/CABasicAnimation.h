#pragma once
// A layer property animated from one value to another. Key paths understood: "position",
// "position.x", "position.y", "opacity", "bounds", "bounds.size", "backgroundColor", "transform",
// "transform.rotation", "transform.rotation.z", "transform.scale", "transform.scale.x",
// "transform.scale.y", "transform.translation.x", "transform.translation.y"; on a shape layer, "path".

#include <string>
#include <variant>

#include "platform/graphics/CGPath.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/CAAnimation.h"

using CAAnimationValue =
    std::variant<std::monostate, double, CGPoint, CGSize, CGRect, CGAffineTransform, UIColor, CGPath>;

class CABasicAnimation : public CAAnimation {
public:
    static std::shared_ptr<CABasicAnimation> animationWithKeyPath(const std::string& keyPath);

    const std::string& keyPath() const { return keyPath_; }
    void setKeyPath(const std::string& keyPath) { keyPath_ = keyPath; }
    // An empty from value starts at the value shown when the animation is added; an empty to value
    // ends at the layer's own value.
    const CAAnimationValue& fromValue() const { return fromValue_; }
    void setFromValue(CAAnimationValue value) { fromValue_ = std::move(value); }
    const CAAnimationValue& toValue() const { return toValue_; }
    void setToValue(CAAnimationValue value) { toValue_ = std::move(value); }
    // Additive animations add to the layer's value instead of replacing it.
    bool isAdditive() const { return additive_; }
    void setAdditive(bool additive) { additive_ = additive; }

private:
    std::string keyPath_;
    CAAnimationValue fromValue_;
    CAAnimationValue toValue_;
    bool additive_ = false;
};

#pragma once
// A transition of a layer's whole content (fade, push, reveal, move in, or a named effect) from a side.
// The layer keeps it for its duration; the compositor decides how it looks.

#include <memory>
#include <string>

#include "platform/ui/CAAnimation.h"

inline constexpr const char* kCATransitionFade = "fade";
inline constexpr const char* kCATransitionPush = "push";
inline constexpr const char* kCATransitionReveal = "reveal";
inline constexpr const char* kCATransitionMoveIn = "moveIn";
inline constexpr const char* kCATransitionFromLeft = "fromLeft";
inline constexpr const char* kCATransitionFromRight = "fromRight";
inline constexpr const char* kCATransitionFromTop = "fromTop";
inline constexpr const char* kCATransitionFromBottom = "fromBottom";

class CATransition : public CAAnimation {
public:
    static std::shared_ptr<CATransition> animation() { return std::make_shared<CATransition>(); }

    const std::string& type() const { return type_; }
    void setType(const std::string& type) { type_ = type; }
    const std::string& subtype() const { return subtype_; }
    void setSubtype(const std::string& subtype) { subtype_ = subtype; }

private:
    std::string type_ = kCATransitionFade;
    std::string subtype_;
};

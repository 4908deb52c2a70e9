/*
 * Creates transition descriptions: each factory picks a kind and passes the duration to the
 * constructor, and some then overwrite a default colour or direction. Nothing is animated here;
 * SKView reads the finished object when it presents a scene.
 */
#include "platform/sprite/SKTransition.h"

std::shared_ptr<SKTransition> SKTransition::crossFadeWithDuration(double seconds) {
    return std::make_shared<SKTransition>(Kind::CrossFade, seconds);
}

std::shared_ptr<SKTransition> SKTransition::fadeWithDuration(double seconds) {
    return std::make_shared<SKTransition>(Kind::Fade, seconds);
}

std::shared_ptr<SKTransition> SKTransition::fadeWithColor(const UIColor& color, double seconds) {
    auto t = std::make_shared<SKTransition>(Kind::Fade, seconds);
    // Replaces the default black, which fadeWithDuration leaves in place; the kind is Fade in both
    // cases.
    t->color_ = color;
    return t;
}

std::shared_ptr<SKTransition> SKTransition::pushWithDirection(SKTransitionDirection direction,
                                                              double seconds) {
    auto t = std::make_shared<SKTransition>(Kind::Push, seconds);
    // Set after construction because the constructor takes just kind and duration; without this
    // line the direction would stay Left.
    t->direction_ = direction;
    return t;
}

std::shared_ptr<SKTransition> SKTransition::moveInWithDirection(SKTransitionDirection direction,
                                                                double seconds) {
    auto t = std::make_shared<SKTransition>(Kind::MoveIn, seconds);
    t->direction_ = direction;
    return t;
}

std::shared_ptr<SKTransition> SKTransition::revealWithDirection(SKTransitionDirection direction,
                                                                double seconds) {
    auto t = std::make_shared<SKTransition>(Kind::Reveal, seconds);
    t->direction_ = direction;
    return t;
}

// Carries no direction of its own, so direction() reports the default Left.
std::shared_ptr<SKTransition> SKTransition::flipHorizontalWithDuration(double seconds) {
    return std::make_shared<SKTransition>(Kind::Flip, seconds);
}

std::shared_ptr<SKTransition> SKTransition::doorwayWithDuration(double seconds) {
    return std::make_shared<SKTransition>(Kind::Doorway, seconds);
}

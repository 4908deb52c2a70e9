/*
 * Creates a shared animation for one layer property, named by its key path.
 */
#include "platform/ui/CABasicAnimation.h"

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(const std::string& keyPath) {
    auto animation = std::make_shared<CABasicAnimation>();
    animation->setKeyPath(keyPath);
    return animation;
}

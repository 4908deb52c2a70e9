/*
 * Starts several transition groups with one call, passing over null entries in the list.
 */
#include "engine/TKTransitionStyler.h"

#include "engine/TKTransitionGroup.h"

void TKTransitionStyler::enter() {
    for (const auto& group : groups_) {
        if (group) group->enter();
    }
}

void TKTransitionStyler::leave() {
    for (const auto& group : groups_) {
        if (group) group->leave();
    }
}

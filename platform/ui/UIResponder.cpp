/*
 * Passes touches along the chain of responders until an override handles them or nextResponder
 * returns null, where they are dropped; by default a responder refuses focus when asked to take it
 * and agrees to give it up.
 */
#include "platform/ui/UIResponder.h"

void UIResponder::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    if (auto* next = nextResponder()) next->touchesBegan(touches, event);
}

void UIResponder::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    if (auto* next = nextResponder()) next->touchesMoved(touches, event);
}

void UIResponder::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (auto* next = nextResponder()) next->touchesEnded(touches, event);
}

void UIResponder::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    if (auto* next = nextResponder()) next->touchesCancelled(touches, event);
}

bool UIResponder::becomeFirstResponder() {
    return false;
}

bool UIResponder::resignFirstResponder() {
    return true;
}

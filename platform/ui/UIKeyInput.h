#pragma once
// What the host's keyboard types into: the first responder when it takes text (a text field or a text
// view).

#include <string>

class UIKeyInput {
public:
    virtual ~UIKeyInput() = default;
    // False when nothing changed (the input refused it, or it was not editing).
    virtual bool insertText(const std::string& text) = 0;
    virtual bool deleteBackward() = 0;
    virtual void returnKeyPressed() = 0;
};

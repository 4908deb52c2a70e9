#pragma once
// What the erase editor reports in its cancel-and-done mode. Both reports are required, so the compiler
// holds a receiver to them.

#include <memory>

class EraseEditViewController;
class UIImage;

class EraseEditViewControllerDelegate {
public:
    virtual ~EraseEditViewControllerDelegate() = default;
    // The cancel button was tapped.
    virtual void eraseEditViewControllerCanceld(EraseEditViewController& controller) = 0;
    // The done button was tapped: the canvas picture (never null: a missing picture is logged instead).
    virtual void eraseEditViewControllerFinished(EraseEditViewController& controller,
                                                 const std::shared_ptr<UIImage>& image) = 0;
};

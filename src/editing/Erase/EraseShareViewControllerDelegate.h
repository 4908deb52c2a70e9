#pragma once
// What the erase share screen tells its owner: the user left it with the back button.

class EraseShareViewController;

class EraseShareViewControllerDelegate {
public:
    virtual ~EraseShareViewControllerDelegate() = default;
    // Optional: answers whether it is implemented (the default answers false, and the screen pops itself).
    virtual bool eraseShareViewControllerDidFinish(EraseShareViewController& /*controller*/) { return false; }
};

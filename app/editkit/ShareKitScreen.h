#pragma once
// "share": the sample photo with a button that pushes the erase share screen over it, as the erase editor's
// share button does ("share open" pushes it at once). Logs when the share screen is left.

#include <string>
#include <vector>

#include "editing/Erase/EraseShareViewControllerDelegate.h"
#include "platform/ui/UIViewController.h"

class ShareKitScreen : public UIViewController, public EraseShareViewControllerDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    bool eraseShareViewControllerDidFinish(EraseShareViewController& controller) override;

private:
    void openShareScreen();

    bool openAtOnce_ = false;
};

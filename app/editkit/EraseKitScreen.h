#pragma once
// "erase": the erase editor on its own (no delegate: camera and share in its head bar) over the sample
// photo and the default background, pushed as a host pushes it. The back key leaves it.

#include <string>
#include <vector>

#include "platform/ui/UIViewController.h"

class EraseKitScreen : public UIViewController {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void openEditor();

    bool opened_ = false;
};

#pragma once
// "lasso": the lasso screen over the sample photo, pushed as a host pushes it (the shared instance, this
// screen its delegate). The result and the save type are logged, then the host comes back here. "lasso
// cutout" uses the sample with transparent edges.

#include <string>
#include <vector>

#include "editing/Erase/LassoViewControllerDelegate.h"
#include "platform/ui/UIViewController.h"

class LassoKitScreen : public UIViewController, public LassoViewControllerDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void lassoViewControllerDidFinishedWithImage(LassoViewController& controller,
                                                 const std::shared_ptr<UIImage>& image,
                                                 std::int64_t saveType) override;

private:
    void openLassoScreen();

    bool opened_ = false;
    bool cutout_ = false;
};

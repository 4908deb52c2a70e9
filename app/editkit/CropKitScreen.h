#pragma once
// "crop": the crop screen over the sample photo, as the erase editor pushes it after a camera photo
// (free), or at a kept ratio ("crop 4 3"). Logs the cropped size or the cancel, then goes back.

#include <string>
#include <vector>

#include "platform/ui/UICropViewController.h"

class CropKitScreen : public UIViewController, public UICropViewControllerDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void cropViewControllerDidFinishCroppingImage(UICropViewController& controller,
                                                  const std::shared_ptr<UIImage>& croppedImage) override;
    void cropViewControllerDidCancel(UICropViewController& controller) override;

private:
    void openCropScreen();

    CGSize keptSize_ = CGSizeZero;
    bool opened_ = false;
};

#pragma once
// "crop": the crop screen over the sample photo, as the erase editor pushes it after a camera photo
// (free), or at a kept ratio ("crop 4 3"). Logs the cropped size or the cancel, then goes back, where the
// cropped picture shows.

#include <string>
#include <vector>

#include "platform/ui/UICropViewController.h"

class UIImageView;

class CropKitScreen : public UIViewController, public UICropViewControllerDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void cropViewControllerDidFinishCroppingImage(UICropViewController& controller,
                                                  const std::shared_ptr<UIImage>& croppedImage) override;
    void cropViewControllerDidCancel(UICropViewController& controller) override;

    // Shows the last cropped picture; empty until a crop is done.
    const std::shared_ptr<UIImageView>& resultView() const { return result_; }

private:
    void openCropScreen();

    std::shared_ptr<UIImageView> result_;
    CGSize keptSize_ = CGSizeZero;
    bool opened_ = false;
};

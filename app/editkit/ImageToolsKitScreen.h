#pragma once
// "imagetools": the sample photo in an image preview view with a button per image tool (blurs, turns,
// orientations, fit, JPEG under 100 KB, mirror); each result cross-fades in and is logged.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIViewController.h"

class PSImagePreviewView;
class UIImage;
class UILabel;

class ImageToolsKitScreen : public UIViewController {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;

private:
    // Shows a tool's result with a cross-fade and reports it; a null result is reported as such.
    void show(const std::string& tool, const std::shared_ptr<UIImage>& result);

    std::shared_ptr<PSImagePreviewView> preview_;
    std::shared_ptr<UILabel> status_;
    long nextOrientation_ = 1;
};

#pragma once
// The crop screen pushed after a camera photo: it shows the navigation bar while up (and hides it, with the
// toolbar, when it goes), hides the status bar, and can lock the crop rectangle to an image's aspect ratio.

#include "platform/ui/UICropViewController.h"

class TavikPECropViewController : public UICropViewController {
public:
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    // Locks the crop rectangle to the size's ratio (width / height) and hides the toolbar; logged.
    void setKeepedImageSize(CGSize size);
    CGSize keepedImageSize() const { return keepedImageSize_; }

private:
    CGSize keepedImageSize_ = CGSizeZero;
};

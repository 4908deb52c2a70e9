#pragma once
// "zoom": the sample photo in the zoomable image view over the whole screen: double-tap to zoom in, tap with
// two fingers to zoom out, pinch.

#include <string>
#include <vector>

#include "platform/ui/UIViewController.h"

class ScrollImageView;

class ZoomKitScreen : public UIViewController {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;

    const std::shared_ptr<ScrollImageView>& zoomView() const { return zoomView_; }

private:
    std::shared_ptr<ScrollImageView> zoomView_;
};

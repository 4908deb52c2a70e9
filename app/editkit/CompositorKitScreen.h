#pragma once
// "compositor": three placed images (one in memory, one read from a file, one turned) flattened by the image
// compositor on a white canvas; "Flatten" runs it again and logs the result.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIViewController.h"

class PSAssetRenderingInfo;
class UIImageView;

class CompositorKitScreen : public UIViewController {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;

private:
    void flatten();

    std::vector<std::shared_ptr<PSAssetRenderingInfo>> records_;
    std::shared_ptr<UIImageView> result_;
};

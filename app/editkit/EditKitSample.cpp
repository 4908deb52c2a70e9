#include "EditKitSample.h"

#include "ads/TavikAD.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"

namespace EditKitSample {

std::shared_ptr<UIImage> photo() {
    auto image = UIImage::imageNamed("editkit-sample.jpg");
    if (!image) TLOG_ERROR("editkit: the sample photo \"editkit-sample.jpg\" is not in the bundle");
    return image;
}

void addBackButton(UIView& view) {
    auto back = UIButton::buttonWithType(UIButtonType::System);
    back->setFrame(CGRectMake(8, 24, 64, 32));
    back->setTitle("Back", UIControlStateNormal);
    back->addTarget(
        back.get(), [](UIControl&, UIEvent*) { TavikAD::popViewControllerAnimated(true); },
        UIControlEventTouchUpInside);
    view.addSubview(back);
}

} // namespace EditKitSample

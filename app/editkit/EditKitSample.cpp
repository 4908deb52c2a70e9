#include "EditKitSample.h"

#include "ads/TavikAD.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImagePickerController.h"

namespace EditKitSample {

std::shared_ptr<UIImage> photo() {
    auto image = UIImage::imageNamed("editkit-sample.jpg");
    if (!image) TLOG_ERROR("editkit: the sample photo \"editkit-sample.jpg\" is not in the bundle");
    return image;
}

bool stockPhotoLibrary() {
    if (!std::make_shared<UIImagePickerController>()->imagePaths().empty()) return true;
    const std::string folder = UIImagePickerController::libraryFolder();
    const auto sample = Bundle::mainBundle().pathForResource("editkit-sample", "jpg");
    const auto bytes = sample ? FileSystem::readFile(*sample, UIImage::kMaxFileSize) : std::nullopt;
    if (!bytes || !FileSystem::createDirectories(folder) ||
        !FileSystem::writeFileAtomically(FileSystem::joinPath(folder, "editkit-sample.jpg"), *bytes)) {
        TLOG_ERROR("editkit: cannot put the sample photo in the picture folder {}", folder);
        return false;
    }
    TLOG_INFO("editkit: the picture folder {} was empty; the camera takes the sample photo", folder);
    return true;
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

/*
 * Turns a layout record into an image view: it computes the frame, picks a picture or a colour,
 * applies fixed view settings and attaches the view to the parent. The shorter overloads pass
 * false for the flags they lack and end in the four-argument one, so a change there reaches them
 * too.
 */
#include "foundation/UIImageView+Game.h"

#include "foundation/FolderConstants.h"
#include "foundation/LookUp.h"
#include "foundation/UIImage+Encryption.h"
#include "foundation/UIImageView+Tavik.h"
#include "foundation/UIInfo.h"
#include "foundation/UIView+Tavik.h"
#include "foundation/ViewFactoryFrame.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"

namespace UIImageViewGame {

std::shared_ptr<UIImageView> imageViewWithInfo(const std::shared_ptr<const UIInfo>& info,
                                               const std::shared_ptr<UIView>& addToView, bool adjustRect,
                                               bool encrypted) {
    auto imageView = UIImageView::create(ViewFactoryFrame::frameForRecord(info, addToView, adjustRect));
    // The name takes precedence: a record with both a name and a colour does not get its colour,
    // even when no image is found.
    if (info && info->imageName()) {
        const std::string& name = *info->imageName();
        std::shared_ptr<UIImage> image;
        if (encrypted)
            image = UIImageEncryption::encryptedImageNamed(name, FolderConstants::imageDirectory());
        // Each further source is tried only while there is still no image, so an encrypted image
        // that fails to load falls back to the plain ones.
        if (!image) image = UIImage::imageNamed(name);
        if (!image) image = LookUp::imageNamed(name);
        imageView->setImage(image);
    } else if (info && info->color()) {
        imageView->setBackgroundColor(*info->color());
    }
    imageView->setContentMode(UIViewContentMode::ScaleToFill);
    imageView->setTag(UIImageViewTavik::kImageViewTag);
    imageView->setUserInteractionEnabled(true);
    UIViewTavik::setDebugBackgroundColor(imageView);
    ViewFactoryFrame::addToParent(addToView, imageView);
    return imageView;
}

std::shared_ptr<UIImageView> imageViewWithInfo(const std::shared_ptr<const UIInfo>& info,
                                               const std::shared_ptr<UIView>& addToView, bool adjustRect) {
    return imageViewWithInfo(info, addToView, adjustRect, false);
}

std::shared_ptr<UIImageView> imageViewWithInfo(const std::shared_ptr<const UIInfo>& info,
                                               const std::shared_ptr<UIView>& addToView) {
    return imageViewWithInfo(info, addToView, false, false);
}

} // namespace UIImageViewGame

/*
 * Builds an image view from a layout record: frame, bundle image, fixed view settings, then
 * attachment to the parent. Unlike the variant with an encrypted flag, it looks in one place for
 * the picture and ignores the record's colour.
 */
#include "foundation/UIImageView+Tavik.h"

#include "foundation/UIInfo.h"
#include "foundation/UIView+Tavik.h"
#include "foundation/ViewFactoryFrame.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"

namespace UIImageViewTavik {

std::shared_ptr<UIImageView> imageViewWithBGImagePrefix(const std::shared_ptr<const UIInfo>& info,
                                                        const std::shared_ptr<UIView>& addToView,
                                                        bool adjustRect) {
    auto imageView = UIImageView::create(ViewFactoryFrame::frameForRecord(info, addToView, adjustRect));
    // A missing record or name only skips the picture; the view is still made, tagged and added.
    if (info && info->imageName()) imageView->setImage(UIImage::imageNamed(*info->imageName()));
    imageView->setContentMode(UIViewContentMode::ScaleToFill);
    imageView->setTag(kImageViewTag);
    imageView->setUserInteractionEnabled(true);
    UIViewTavik::setDebugBackgroundColor(imageView);
    ViewFactoryFrame::addToParent(addToView, imageView);
    return imageView;
}

} // namespace UIImageViewTavik

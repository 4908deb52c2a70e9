#pragma once
// Image views built from layout records: elements shown over the sprite view, and the editing kit's strip
// items (it lives here, below both, as the engine and the kit each call it).

#include <memory>

class UIImageView;
class UIInfo;
class UIView;

namespace UIImageViewGame {

// Frame = the record's rectangle (less the parent's frame origin when adjustRect). With an image name: the
// decrypted image of the image folder (encrypted), else the bundle image, else the image folder's plain
// one; without one, the record's colour as background. Scale-to-fill, tag 4000, touches on; added to the
// parent. A missing record gives the zero frame.
std::shared_ptr<UIImageView> imageViewWithInfo(const std::shared_ptr<const UIInfo>& info,
                                               const std::shared_ptr<UIView>& addToView, bool adjustRect,
                                               bool encrypted);
std::shared_ptr<UIImageView> imageViewWithInfo(const std::shared_ptr<const UIInfo>& info,
                                               const std::shared_ptr<UIView>& addToView, bool adjustRect);
std::shared_ptr<UIImageView> imageViewWithInfo(const std::shared_ptr<const UIInfo>& info,
                                               const std::shared_ptr<UIView>& addToView);

} // namespace UIImageViewGame

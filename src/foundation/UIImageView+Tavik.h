#pragma once
// Image views built from layout records.

#include <memory>

class UIView;
class UIImageView;
class UIInfo;

namespace UIImageViewTavik {

inline constexpr int kImageViewTag = 4000;

// The record's frame (relative to the parent when adjustRect), the record's bundle image stretched over
// it, tag 4000, touches on; added to the parent.
std::shared_ptr<UIImageView> imageViewWithBGImagePrefix(const std::shared_ptr<const UIInfo>& info,
                                                        const std::shared_ptr<UIView>& addToView,
                                                        bool adjustRect = true);

} // namespace UIImageViewTavik

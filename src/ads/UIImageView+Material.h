#pragma once
// Remote material images on image views, through a local file cache under TavikData/TavikImageView
// ("normal" for plain files, "encrypted" for files in the resource container). One download per view at
// a time; an optional progress HUD; without the HUD a fade-in, and a token compared with the view's tag
// so a reused view does not show an image meant for another item.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"

class UIImage;
class UIImageView;
class UIImageViewMaterialDelegate;

namespace UIImageViewMaterial {

void attachImageWithMaterialPath(const std::shared_ptr<UIImageView>& view, const std::string& materialPath,
                                 bool encrypted, const std::shared_ptr<UIImageViewMaterialDelegate>& delegate,
                                 std::int64_t imageIndex, const std::shared_ptr<UIImage>& placeholderImage,
                                 bool isNeedHUD);
// Image index 0, no placeholder, with the HUD.
void attachImageWithMaterialPath(const std::shared_ptr<UIImageView>& view, const std::string& materialPath,
                                 bool encrypted,
                                 const std::shared_ptr<UIImageViewMaterialDelegate>& delegate);
// The token is compared with the view's tag when the download ends; no HUD.
void attachImageWithMaterialPath(const std::shared_ptr<UIImageView>& view, const std::string& materialPath,
                                 bool encrypted, const std::shared_ptr<UIImageViewMaterialDelegate>& delegate,
                                 std::int64_t withTokenSharedBySelfAndDownloadedImage,
                                 const std::shared_ptr<UIImage>& placeholderImage);

// Material path -> [bundle file name, encrypted flag]; copied into the cache once per app version.
void addDefaultImageData(const ValueDictionary& data);
std::string pathName(bool encrypted);
// MD5 hex of the path without its extension, then "." and the extension.
std::string generateFinalImageKey(const std::string& materialPath);
void saveImageData(const std::string& name, const std::optional<Data>& data, bool encrypted);
std::optional<Data> readImageData(const std::string& name, bool encrypted);
std::optional<std::string> parseLocalImageFilePathWithRemoteFilePath(const std::string& materialPath,
                                                                     bool encrypted);

// "YES" while a download for the view runs, "NO" after; none before the first.
std::optional<std::string> inUse(const UIImageView& view);
void setInUse(UIImageView& view, const std::optional<std::string>& inUse);

} // namespace UIImageViewMaterial

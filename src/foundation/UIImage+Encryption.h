#pragma once
// Loaders of encrypted images. Every encrypted resource is kept in the password container with one
// resource password (the bundle setting "ResourcePassword" unless replaced at launch), in the bundle
// sub-folder "Material" unless that name is replaced.

#include <fmt/core.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/core/Value.h"

class UIImage;

namespace UIImageEncryption {

std::string encryptKey();
void setEncryptKey(const std::string& key);
std::string encryptDir();
void setEncryptDir(const std::string& dir);
// The main bundle's path joined with encryptDir().
std::string encryptFullDir();

std::shared_ptr<UIImage> encryptedImageWithData(const Data& bytes);
std::shared_ptr<UIImage> encryptedImageWithPath(const std::string& path);
// A name ending ".png" or ".jpg" is the file itself; otherwise name.png, name@2x.png, name@3x.png, then
// the same with "jpg", the first that exists.
std::shared_ptr<UIImage> encryptedImageNamed(const std::string& name, const std::string& dir);
std::shared_ptr<UIImage> encryptedImageNamed(const std::string& name);
// encryptedImageNamed when encrypted, else the bundle's plain image of that name.
std::shared_ptr<UIImage> imageNamed(const std::string& name, bool encrypted);

template <typename... Args>
std::shared_ptr<UIImage> encryptedImageWithFormat(fmt::format_string<Args...> format, Args&&... args) {
    return encryptedImageNamed(fmt::format(format, std::forward<Args>(args)...));
}

// Forgets replaced values (tests).
void resetForTesting();

} // namespace UIImageEncryption

#pragma once
// Finds an image file in a folder by name, trying the usual scale variants.

#include <memory>
#include <optional>
#include <string>

class UIImage;

class LookUp {
public:
    // A name ending ".png" or ".jpg": that file if it exists. Otherwise the first existing file among
    // name.png, name@2x.png, name@3x.png, name.jpg, name@2x.jpg, name@3x.jpg. Never logs.
    static std::optional<std::string> pathOfImageNamed(const std::string& name, const std::string& dir);
    // The image read from that file as it is (no decryption, scale 1 whatever the suffix); nullptr when
    // there is no such file or it does not decode.
    static std::shared_ptr<UIImage> imageNamed(const std::string& name, const std::string& dir);
    // The same in the app's image folder.
    static std::optional<std::string> pathOfImageNamed(const std::string& name);
    static std::shared_ptr<UIImage> imageNamed(const std::string& name);
};

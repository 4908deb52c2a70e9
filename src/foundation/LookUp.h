#pragma once
// Finds an image file in a folder by name, trying the usual scale variants.

#include <optional>
#include <string>

class LookUp {
public:
    // A name ending ".png" or ".jpg": that file if it exists. Otherwise the first existing file among
    // name.png, name@2x.png, name@3x.png, name.jpg, name@2x.jpg, name@3x.jpg. Never logs.
    static std::optional<std::string> pathOfImageNamed(const std::string& name, const std::string& dir);
};

#include "foundation/LookUp.h"

#include "platform/core/FileSystem.h"

std::optional<std::string> LookUp::pathOfImageNamed(const std::string& name, const std::string& dir) {
    // A name that is no plain file name names nothing inside the folder.
    if (!FileSystem::isPlainFileName(name)) return std::nullopt;
    auto existing = [&](const std::string& fileName) -> std::optional<std::string> {
        std::string path = FileSystem::joinPath(dir, fileName);
        if (FileSystem::fileExists(path) && !FileSystem::isDirectory(path)) return path;
        return std::nullopt;
    };
    if (name.ends_with(".png") || name.ends_with(".jpg")) return existing(name);
    for (const char* extension : {"png", "jpg"}) {
        for (const char* scale : {"", "@2x", "@3x"}) {
            if (auto path = existing(name + scale + "." + extension)) return path;
        }
    }
    return std::nullopt;
}

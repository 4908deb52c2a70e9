/*
 * Resolves a name to an existing path first and only then reads and decodes it. The versions
 * without a folder pass the app's image folder to the ones with it. Nothing is cached, so each
 * call looks at the disk again.
 */
#include "foundation/LookUp.h"

#include "foundation/FolderConstants.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"

std::optional<std::string> LookUp::pathOfImageNamed(const std::string& name, const std::string& dir) {
    // A name that is no plain file name names nothing inside the folder.
    if (!FileSystem::isPlainFileName(name)) return std::nullopt;
    auto existing = [&](const std::string& fileName) -> std::optional<std::string> {
        std::string path = FileSystem::joinPath(dir, fileName);
        // A folder can bear an image's name; it is passed over and the search goes on.
        if (FileSystem::fileExists(path) && !FileSystem::isDirectory(path)) return path;
        return std::nullopt;
    };
    // The test is case-sensitive: "a.PNG" counts as a name without extension and is looked for as
    // "a.PNG.png" and so on.
    if (name.ends_with(".png") || name.ends_with(".jpg")) return existing(name);
    // Each scale is tried as PNG, then as JPEG, before the next scale.
    for (const char* scale : {"", "@2x", "@3x"}) {
        for (const char* extension : {"png", "jpg"}) {
            if (auto path = existing(name + scale + "." + extension)) return path;
        }
    }
    return std::nullopt;
}

std::shared_ptr<UIImage> LookUp::imageNamed(const std::string& name, const std::string& dir) {
    auto path = pathOfImageNamed(name, dir);
    // A missing image is an ordinary answer and stays silent; a file that was found but cannot be
    // read, for instance because it vanished in between or exceeds the size limit, is logged
    // below.
    if (!path) return nullptr;
    std::string reason;
    auto bytes = FileSystem::readFile(*path, UIImage::kMaxFileSize, &reason);
    if (!bytes) {
        TLOG_ERROR("Read image[{}] failed: {}", *path, reason);
        return nullptr;
    }
    return UIImage::imageWithData(*bytes, 1);
}

std::optional<std::string> LookUp::pathOfImageNamed(const std::string& name) {
    return pathOfImageNamed(name, FolderConstants::imageDirectory());
}

std::shared_ptr<UIImage> LookUp::imageNamed(const std::string& name) {
    return imageNamed(name, FolderConstants::imageDirectory());
}

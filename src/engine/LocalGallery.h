#pragma once
// A named collection of the player's images on disk: each saved image gets a file name that never repeats
// ("<title>_<serial>"), an optional "-bg" background and "-thumb" thumbnail beside it (PNG, no extension),
// and an entry {"title", "name"} in a list kept in the user defaults. The "DEFAULT" gallery is shared;
// others are made by name, each with its own folder (the gallery folder joined with the name), list and
// serial. Keys hold the app container's folder name, so a renamed container starts an empty list.
//
//     auto gallery = LocalGallery::instance();
//     gallery->saveImage(picture, "cat");             // "cat_0"
//     auto image = gallery->readImageByName("cat_0");

#include "platform/core/Value.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class UIImage;
class UserDefaults;

class LocalGallery {
public:
    // The shared gallery, named "DEFAULT".
    static std::shared_ptr<LocalGallery> instance();
    // nullptr, logged, for a name that is no plain folder name ("", ".", "..", or holding "/").
    static std::shared_ptr<LocalGallery> create(const std::string& name);
    // The app container's folder name.
    static std::string ID();

    // The image in the file, or nullptr; either way a plain line on the console says whether it exists.
    static std::shared_ptr<UIImage> readImageFromDir(const std::string& dir, const std::string& name);
    // Whether the file was removed; false for a missing file.
    static bool deleteImageFromDir(const std::string& dir, const std::string& name);

    [[nodiscard]] bool initWithName(const std::string& name);

    const std::string& name() const { return name_; }
    const std::string& imageDirectory() const { return imageDirectory_; }
    bool thumbEnabled() const { return thumbEnabled_; }
    void enableThumb(bool enabled) { thumbEnabled_ = enabled; }
    CGSize thumbSize() const { return thumbSize_; }
    // The box thumbnails are fitted into, in points.
    void setThumbSize(CGSize size) { thumbSize_ = size; }

    // Writes the image (and background and thumbnail) under a new file name and lists it; always true,
    // failed writes are not reported.
    bool saveImage(const std::shared_ptr<UIImage>& image, const std::string& title);
    bool saveImage(const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& bg,
                   const std::string& title);
    // Rewrites the files of the entry at the index; false for an index outside the list or after the
    // first failed write (logged). Without a background the old one stays. The entry does not change.
    bool replaceImage(const std::shared_ptr<UIImage>& image, std::int64_t index);
    bool replaceImage(const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& bg,
                      std::int64_t index);

    std::shared_ptr<UIImage> readImageByName(const std::string& name) const;
    std::shared_ptr<UIImage> readThumbImageByName(const std::string& name) const;
    std::shared_ptr<UIImage> readBGImageByName(const std::string& name) const;
    // Removes the first listed entry of that file name and its three files; nothing for an unlisted name.
    void deleteImageByName(const std::string& name);

    // "<yyyy-MM-dd>-<serial>" (today, local time); the gallery itself does not use it.
    std::string newImageName();
    // The file name of a new image with the title ("/" in it becomes "_", so it stays in the folder).
    std::string nameWithPrefix(const std::string& title);
    static std::string thumbName(const std::string& name) { return name + "-thumb"; }
    static std::string bgName(const std::string& name) { return name + "-bg"; }

    // The serial of the next file name; only ever raised.
    std::int64_t flowNO();
    void setFlowNO(std::int64_t number);
    // The list, in saving order.
    const ValueArray& config();
    void addConfig(const Value& entry);
    // Removes every equal entry.
    void removeConfig(const Value& entry);

    const std::string& configKey() const { return configKey_; }
    const std::string& flowNOKey() const { return flowNOKey_; }

private:
    void initUserDefaults();
    bool initFolder();
    void writeThumb(const std::shared_ptr<UIImage>& image, const std::string& fileName);

    std::string name_;
    bool thumbEnabled_ = false;
    CGSize thumbSize_{0, 0};
    UserDefaults* defaults_ = nullptr;
    std::optional<std::int64_t> flowNO_; // loaded on first use
    std::optional<ValueArray> config_;   // loaded on first use
    std::string flowNOKey_;
    std::string configKey_;
    std::string imageDirectory_;
};

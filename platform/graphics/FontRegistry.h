#pragma once
// Makes font files usable by name for this process: fontconfig's application fonts, which Pango sees.

#include <mutex>
#include <string>
#include <vector>

class FontRegistry {
public:
    static FontRegistry& sharedInstance();

    // Registers every face of the file; answers how many faces were added (0 with a logged error when the
    // file is missing or not a font). A file registered before adds nothing again.
    int registerFontFile(const std::string& path);
    // Every "ttf" then "otf" file at the top of the main bundle, as full paths.
    static std::vector<std::string> bundleFontFiles();
    // Registers bundleFontFiles(); answers the faces added.
    int registerBundleFonts();
    // The family names of the faces registered so far, in order, without repeats.
    std::vector<std::string> registeredFamilies() const;
    // Bumped on every registration, so text layout caches know to reload fonts.
    unsigned generation() const;

private:
    FontRegistry() = default;
    mutable std::mutex mutex_;
    std::vector<std::string> files_;
    std::vector<std::string> families_;
    unsigned generation_ = 0;
};

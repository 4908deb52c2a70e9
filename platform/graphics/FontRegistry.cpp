/*
 * Adds font files to fontconfig's current configuration and keeps, under one mutex, the paths
 * taken, the family names they brought and a counter that moves with each addition. Registering
 * the bundle's fonts first lists the directory, then sends each path through the single-file
 * registration, which alone changes that state. The readers take the same mutex and hand back
 * copies.
 */
#include "platform/graphics/FontRegistry.h"

#include <algorithm>

#include <fontconfig/fontconfig.h>

#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

FontRegistry& FontRegistry::sharedInstance() {
    static FontRegistry registry;
    return registry;
}

int FontRegistry::registerFontFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Paths are compared as spelt, and one enters files_ only after fontconfig has taken it, so a
    // file that failed can be tried again.
    if (std::find(files_.begin(), files_.end(), path) != files_.end()) return 0;
    if (!FileSystem::fileExists(path) || FileSystem::isDirectory(path)) {
        TLOG_ERROR("Register font[{}] error: no such file", path);
        return 0;
    }
    const auto* file = reinterpret_cast<const FcChar8*>(path.c_str());
    // Fontconfig reads the file once, as it adds it, and refuses any other file than a font; its faces are
    // then in the configuration's application set (reading them first as well had every file read twice).
    FcConfig* config = FcConfigGetCurrent();
    if (!FcConfigAppFontAddFile(config, file)) {
        TLOG_ERROR("Register font[{}] error: not a font file", path);
        return 0;
    }
    // The set names each face's file as fontconfig spells it: absolute, without "." or "..".
    FcChar8* spelt = FcStrCopyFilename(file);
    const std::string facesFile = spelt ? reinterpret_cast<char*>(spelt) : path;
    FcStrFree(spelt);
    int added = 0;
    FcFontSet* faces = FcConfigGetFonts(config, FcSetApplication);
    // The application set also holds the faces of files added earlier, hence the comparison by
    // path. The set and its strings belong to fontconfig and are not freed here.
    for (int i = 0; faces && i < faces->nfont; ++i) {
        FcChar8* facePath = nullptr;
        if (FcPatternGetString(faces->fonts[i], FC_FILE, 0, &facePath) != FcResultMatch || !facePath ||
            facesFile != reinterpret_cast<char*>(facePath))
            continue;
        ++added;
        FcChar8* family = nullptr;
        // A face without a family name still counts as added.
        if (FcPatternGetString(faces->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
        const std::string name = reinterpret_cast<char*>(family);
        if (std::find(families_.begin(), families_.end(), name) == families_.end()) families_.push_back(name);
    }
    files_.push_back(path);
    ++generation_;
    return added;
}

std::vector<std::string> FontRegistry::bundleFontFiles() {
    const Bundle& bundle = Bundle::mainBundle();
    const auto names = bundle.contentsOfDirectory();
    std::vector<std::string> paths;
    for (const char* type : {".ttf", ".otf"}) {
        for (const auto& name : names) {
            // The length test comes first so that size() - 4 cannot wrap. The match is
            // case-sensitive: "A.TTF" is passed over.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, type) == 0)
                paths.push_back(FileSystem::joinPath(bundle.resourcePath(), name));
        }
    }
    return paths;
}

// Must not hold mutex_ here: registerFontFile locks it for each path, and std::mutex is not
// recursive.
int FontRegistry::registerBundleFonts() {
    int added = 0;
    for (const auto& path : bundleFontFiles())
        added += registerFontFile(path);
    return added;
}

std::vector<std::string> FontRegistry::registeredFamilies() const {
    std::lock_guard lock(mutex_);
    return families_;
}

unsigned FontRegistry::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

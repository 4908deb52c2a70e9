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
    if (std::find(files_.begin(), files_.end(), path) != files_.end()) return 0;
    if (!FileSystem::fileExists(path) || FileSystem::isDirectory(path)) {
        TLOG_ERROR("Register font[{}] error: no such file", path);
        return 0;
    }
    const auto* file = reinterpret_cast<const FcChar8*>(path.c_str());
    // Reading the faces first tells a font from any other file and names its families.
    FcFontSet* faces = FcFontSetCreate();
    int count = 0;
    const unsigned added = FcFreeTypeQueryAll(file, unsigned(-1), nullptr, &count, faces);
    if (added == 0) {
        FcFontSetDestroy(faces);
        TLOG_ERROR("Register font[{}] error: not a font file", path);
        return 0;
    }
    if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), file)) {
        FcFontSetDestroy(faces);
        TLOG_ERROR("Register font[{}] error: fontconfig refused it", path);
        return 0;
    }
    for (int i = 0; i < faces->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(faces->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
        const std::string name = reinterpret_cast<char*>(family);
        if (std::find(families_.begin(), families_.end(), name) == families_.end()) families_.push_back(name);
    }
    FcFontSetDestroy(faces);
    files_.push_back(path);
    ++generation_;
    return int(added);
}

std::vector<std::string> FontRegistry::bundleFontFiles() {
    const Bundle& bundle = Bundle::mainBundle();
    const auto names = bundle.contentsOfDirectory();
    std::vector<std::string> paths;
    for (const char* type : {".ttf", ".otf"}) {
        for (const auto& name : names) {
            if (name.size() > 4 && name.compare(name.size() - 4, 4, type) == 0)
                paths.push_back(FileSystem::joinPath(bundle.resourcePath(), name));
        }
    }
    return paths;
}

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

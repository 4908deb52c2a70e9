/*
 * Writes shared text and images as files in one folder and returns their paths. store turns each
 * item into bytes and hands them to storeData, which makes the folder, takes a name from freshPath
 * and writes the file. A failure costs just that item, so store may return fewer paths than it was
 * given items, or none.
 */
#include "platform/sdk/SharedItemStore.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/UIImage.h"

#include <atomic>
#include <chrono>

namespace {

// Keeps letters, digits and hyphens and turns the rest into underscores, so a service name cannot
// add a folder to the path: "a/b c" becomes "a_b_c".
std::string safeService(const std::string& service) {
    std::string out;
    // isalnum is undefined for negative values, which a plain char may hold, hence the cast.
    for (char c : service)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '_';
    return out.empty() ? "share" : out;
}

// A name no earlier share of any process took: time stamp, a process-wide counter, and a check.
std::string freshPath(const std::string& service, const std::string& extension) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // The stamp stays the same through the loop, so it is the counter that moves past a taken
    // name. It also separates shares made within the same millisecond.
    for (;;) {
        std::string name =
            safeService(service) + "-" + std::to_string(stamp) + "-" + std::to_string(++counter);
        if (!extension.empty()) name += "." + extension;
        std::string path = FileSystem::joinPath(SharedItemStore::folder(), name);
        if (!FileSystem::fileExists(path)) return path;
    }
}

} // namespace

std::string SharedItemStore::folder() {
    return FileSystem::joinPath(Sandbox::dataDirectory(), "Shared");
}

std::vector<std::string> SharedItemStore::store(const std::string& service,
                                                const std::optional<std::string>& text,
                                                const std::shared_ptr<UIImage>& image) {
    std::vector<std::string> paths;
    if (text) {
        // An empty string still counts as text and is stored; only a missing one is skipped.
        if (auto path = storeData(service, Data(text->begin(), text->end()), "txt")) paths.push_back(*path);
    }
    if (image) {
        Data png = UIImagePNGRepresentation(image);
        if (png.empty())
            TLOG_ERROR("[Share] Cannot encode the shared image");
        else if (auto path = storeData(service, png, "png"))
            paths.push_back(*path);
    }
    return paths;
}

std::optional<std::string> SharedItemStore::storeData(const std::string& service, const Data& data,
                                                      const std::string& extension) {
    if (!FileSystem::createDirectories(folder())) {
        TLOG_ERROR("[Share] Cannot create {}", folder());
        return std::nullopt;
    }
    // The extension becomes part of the path, so one that isn't a plain file name is dropped and
    // the item is stored without it.
    std::string ext = FileSystem::isPlainFileName(extension) ? extension : "";
    std::string path = freshPath(service, ext);
    if (!FileSystem::writeFileAtomically(path, data)) {
        TLOG_ERROR("[Share] Cannot write {}", path);
        return std::nullopt;
    }
    TLOG_INFO("[Share] {} wrote {}", service, path);
    return path;
}

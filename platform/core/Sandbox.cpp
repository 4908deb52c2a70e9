#include "platform/core/Sandbox.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppFolder = "tavik-gameset";

std::mutex gSandboxMutex;
std::string gDataDirectory; // empty until set or first asked for
bool gKeepsFiles = true;    // of gDataDirectory

constexpr const char* kStandardFolders[] = {"Documents", "Library/Caches", "Library/Preferences", "tmp"};

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string userHome() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

// The app's folder in the XDG base folder named by `variable`, else in `underHome` of the user's home
// (relative values are ignored, as the XDG rules ask), else in the temporary folder.
std::string xdgAppFolder(const char* variable, const char* underHome) {
    std::string base = environment(variable);
    if (base.empty() || base.front() != '/') {
        std::string home = userHome();
        if (home.empty()) {
            std::error_code ec;
            fs::path temp = fs::temp_directory_path(ec);
            base = ec ? "/tmp" : temp.string();
        } else {
            base = FileSystem::joinPath(home, underHome);
        }
    }
    return FileSystem::joinPath(base, kAppFolder);
}

// Creates the standard folders and clears what an earlier run left unfinished.
bool prepareDataDirectory(const std::string& root) {
    for (const char* folder : kStandardFolders) {
        std::string path = FileSystem::joinPath(root, folder);
        std::error_code ec;
        fs::create_directories(path, ec);
        std::error_code statError;
        if (!fs::is_directory(path, statError)) {
            TLOG_ERROR("Create dir[{}] error: {}", path, ec ? ec.message() : "not a folder");
            return false;
        }
    }
    // Writes cut short by a killed process left their temporaries; nothing will ever finish them.
    FileSystem::removeStaleTemporaries(root);
    return true;
}

// Whether a file can be made in each standard folder (a read-only folder, or one on a read-only disk,
// cannot take one): asked by trying, as permissions alone do not tell for every user and file system.
bool canWriteIn(const std::string& root) {
    for (const char* folder : kStandardFolders) {
        std::string probe = FileSystem::joinPath(FileSystem::joinPath(root, folder), ".write-probe-XXXXXX");
        const int fd = ::mkstemp(probe.data());
        if (fd < 0) return false;
        ::close(fd);
        ::unlink(probe.c_str());
    }
    return true;
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    fs::path result = fs::absolute(path, ec);
    if (ec) return path;
    std::string text = result.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string currentDataDirectory() {
    std::lock_guard lock(gSandboxMutex);
    if (gDataDirectory.empty()) {
        gDataDirectory = absolute(Sandbox::defaultDataDirectory());
        gKeepsFiles = prepareDataDirectory(gDataDirectory) && canWriteIn(gDataDirectory);
    }
    return gDataDirectory;
}

} // namespace

bool Sandbox::setDataDirectory(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        TLOG_ERROR("Sandbox: the data directory needs a path");
        return false;
    }
    std::string root = absolute(path);
    if (!prepareDataDirectory(root)) return false;
    const bool writable = canWriteIn(root);
    std::lock_guard lock(gSandboxMutex);
    gDataDirectory = root;
    gKeepsFiles = writable;
    return true;
}

bool Sandbox::keepsFiles() {
    currentDataDirectory();
    std::lock_guard lock(gSandboxMutex);
    return gKeepsFiles;
}

std::string Sandbox::defaultDataDirectory() {
    return xdgAppFolder("XDG_DATA_HOME", ".local/share");
}

std::string Sandbox::machineCachesDirectory() {
    return xdgAppFolder("XDG_CACHE_HOME", ".cache");
}

std::string Sandbox::dataDirectory() {
    return currentDataDirectory();
}

std::string Sandbox::documentsDirectory() {
    return FileSystem::joinPath(dataDirectory(), "Documents");
}

std::string Sandbox::libraryDirectory() {
    return FileSystem::joinPath(dataDirectory(), "Library");
}

std::string Sandbox::cachesDirectory() {
    return FileSystem::joinPath(libraryDirectory(), "Caches");
}

std::string Sandbox::preferencesDirectory() {
    return FileSystem::joinPath(libraryDirectory(), "Preferences");
}

std::string Sandbox::tmpDirectory() {
    return FileSystem::joinPath(dataDirectory(), "tmp");
}

/*
 * Creates a uniquely named folder per object and deletes it on destruction, reading the shared
 * parent folder only at construction.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

std::string& runningFolder() {
    static std::string folder;
    return folder;
}

} // namespace

namespace testsupport {

const std::string& runningTestFolder() {
    return runningFolder();
}

void setRunningTestFolder(std::string folder) {
    runningFolder() = std::move(folder);
}

} // namespace testsupport

TempDir::TempDir(const std::string& prefix) {
    std::error_code ec;
    std::filesystem::path parent = testsupport::runningTestFolder();
    // A parent that is unset or already removed falls back to the system's temporary folder.
    if (parent.empty() || !std::filesystem::is_directory(parent, ec))
        parent = std::filesystem::temp_directory_path(ec);
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string.
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (char* made = ::mkdtemp(pattern.data()))
        path_ = made;
    else
        ADD_FAILURE() << "cannot make a folder like " << pattern;
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

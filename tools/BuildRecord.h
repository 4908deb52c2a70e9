// The record a bundle generator keeps of the files it wrote, so that a name dropped from its manifest leaves
// no stale file behind in the bundle. Header-only: each tool is one program.
#pragma once

#include "platform/core/FileSystem.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace BuildRecord {

// The names of the previous run; empty when there was none.
inline std::vector<std::string> read(const std::string& path) {
    std::vector<std::string> names;
    const auto text = FileSystem::readTextFile(path);
    if (!text) return names;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);)
        if (FileSystem::isPlainFileName(line)) names.push_back(line);
    return names;
}

// Removes from outDir what the previous run made and this one did not, then keeps this run's names.
inline bool update(const char* tool, const std::string& path, const std::string& outDir,
                   const std::set<std::string>& made) {
    for (const std::string& old : read(path)) {
        if (made.count(old)) continue;
        std::error_code ec;
        std::filesystem::remove(FileSystem::joinPath(outDir, old), ec);
    }
    std::string text;
    for (const std::string& name : made)
        text += name + "\n";
    if (!FileSystem::writeFileAtomically(path, text)) {
        std::fprintf(stderr, "%s: cannot write the record %s\n", tool, path.c_str());
        return false;
    }
    return true;
}

} // namespace BuildRecord

#pragma once
// Small file helpers every stand-in uses: whole-file reads and atomic writes.

#include "platform/core/Value.h"

#include <optional>
#include <string>

namespace FileSystem {

std::optional<Data> readFile(const std::string& path);
std::optional<std::string> readTextFile(const std::string& path);
// Writes a temporary file in the target's folder, then renames it over the target.
bool writeFileAtomically(const std::string& path, const Data& bytes);
bool writeFileAtomically(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);
bool isDirectory(const std::string& path);
bool createDirectories(const std::string& path);
std::string joinPath(const std::string& folder, const std::string& name);
// A name that is safe to join to a folder: not empty, no "/", not "." or "..".
bool isPlainFileName(const std::string& name);

} // namespace FileSystem

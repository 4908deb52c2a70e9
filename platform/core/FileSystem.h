#pragma once
// Small file helpers every stand-in uses: whole-file reads and atomic writes.

#include "platform/core/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace FileSystem {

// Whole-file reads hold the file at once, so each takes the most bytes its reader expects: a larger file is
// refused before anything is allocated, its size taken from the opened file. Readers that name no limit get
// kDefaultReadLimit; each reader's header names its own limit and why.
inline constexpr std::size_t kMegabyte = std::size_t(1) << 20;
// The largest data file (a property list, a JSON document) that is read whole.
inline constexpr std::size_t kDefaultReadLimit = 16 * kMegabyte;

// Regular files only: a named pipe or device in place of a data file would block the reader for ever,
// so it is refused unopened. Nullopt, with the reason in `error`, when the file is missing, unreadable or
// larger than `maxBytes`; nothing is logged (callers say what the file was for).
std::optional<Data> readFile(const std::string& path, std::size_t maxBytes, std::string* error = nullptr);
std::optional<Data> readFile(const std::string& path, std::string* error = nullptr);
// The same read straight into text, which is not checked for UTF-8.
std::optional<std::string> readTextFile(const std::string& path, std::size_t maxBytes,
                                        std::string* error = nullptr);
std::optional<std::string> readTextFile(const std::string& path, std::string* error = nullptr);
// The same check for a reader that streams: a descriptor open for reading (the caller closes it), or -1
// with the reason in `error`.
int openRegularFile(const std::string& path, std::string* error = nullptr);
// Writes a temporary file in the target's folder, then renames it over the target. The bytes are on disk
// before the rename and the rename is on disk before it returns, so a crash leaves the old file or the new.
bool writeFileAtomically(const std::string& path, const Data& bytes);
bool writeFileAtomically(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);
bool isDirectory(const std::string& path);
bool createDirectories(const std::string& path);
std::string joinPath(const std::string& folder, const std::string& name);
// A name that is safe to join to a folder: not empty, no "/", not "." or "..".
bool isPlainFileName(const std::string& name);

// Moves a stored file that cannot be read to "<path>.damaged" (replacing an older one), with one logged
// error naming `reason`, so that a fresh file written in its place loses nothing unseen.
bool setAsideDamagedFile(const std::string& path, const std::string& reason);

// Removes the temporaries of atomic writes that a killed process left anywhere under `folder`; those of
// processes still running are kept. The number removed.
std::size_t removeStaleTemporaries(const std::string& folder);
// The same for the temporaries of one target only, in its folder (not below): for outputs a caller places
// outside the sandbox, which the launch does not sweep.
std::size_t removeStaleTemporariesOf(const std::string& path);

// Removes the plain files directly in `folder` whose names pass `isLeftover` (a link is never followed nor
// removed): the temporaries of an older naming, without the writer's pid, that the sweeps above cannot
// judge. The paths removed, for the caller to say what they were.
std::vector<std::string> removeLeftoverFiles(const std::string& folder,
                                             bool (*isLeftover)(const std::string& fileName));

// "<path>.tmp-<pid>-<n>", a name beside `path` that no other write of this process uses: what the atomic
// writes write before their rename, and what the removals above know as theirs.
std::string temporaryPathBeside(const std::string& path);
// Renames a finished temporary over `path`, replacing the file there only now, and flushes the folder.
// False, with the reason in `error` and the temporary removed, when it cannot.
bool moveIntoPlace(const std::string& temporary, const std::string& path, std::string* error = nullptr);

// A file written in pieces that appears at its path only when committed; until then it is a temporary
// beside it, removed if the writer gives up (or is destroyed uncommitted).
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False, with the reason in `error`, when the temporary cannot be created.
    bool open(const std::string& path, std::string* error = nullptr);
    bool write(const void* bytes, std::size_t size);
    // Overwrites bytes already written (a header completed at the end) without moving the write position.
    bool writeAt(std::size_t offset, const void* bytes, std::size_t size);
    // Renames the temporary over the path; false (and nothing left) on failure. Durable: the bytes, then
    // the rename, are flushed to disk first. Not durable suits outputs that are made again when lost (a
    // build step's): still atomic, without waiting for the disk.
    bool commit(bool durable = true);
    // Removes the temporary.
    void discard();

private:
    std::string path_;
    std::string temp_;
    int fd_ = -1;
    bool failed_ = false;
};

} // namespace FileSystem

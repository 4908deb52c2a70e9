#pragma once
// An output written beside its path and moved over it once whole. A file already at the path stays until a
// complete new one replaces it; a writer killed midway leaves only its temporary, which the next write to
// the same path (or the next launch, for the sandbox) removes.
//
//     ReplacedOutput output(path);
//     session->setOutputURL(output.temporaryPath());
//     ... when the session completed: output.commit(), else output.discard() ...
//
// A plain value: copies name the same two files.

#include <functional>
#include <string>

class ReplacedOutput {
public:
    // Removes what killed writers left for `path` and names a fresh temporary beside it.
    explicit ReplacedOutput(std::string path);

    const std::string& path() const { return path_; }
    // Where the writer writes; nothing stands there yet.
    const std::string& temporaryPath() const { return temporary_; }
    // Moves the written temporary over the path; false, logged, when it cannot (the old file then stays), or
    // when the process is ending (ProcessExit::isEnding: the temporary is removed and the old file stays).
    bool commit() const;
    // Removes whatever a writer that gave up left at the temporary.
    void discard() const;

    // Runs in every commit just before the rename, on the committing thread: tests stop a process there.
    // Set it before any write starts; empty by default.
    static void setWillCommitForTesting(std::function<void(const ReplacedOutput&)> hook);

private:
    std::string path_;
    std::string temporary_;
};

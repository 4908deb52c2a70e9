/*
 * Lets a writer work on a temporary and swaps it in at the end. The caller writes to the temporary
 * path, then calls commit() on success or discard() on failure.
 */
#include "editing/VideoEditor/ReplacedOutput.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessExit.h"

#include <cstdio>

namespace {

std::function<void(const ReplacedOutput&)>& willCommitHook() {
    static std::function<void(const ReplacedOutput&)> hook;
    return hook;
}

} // namespace

ReplacedOutput::ReplacedOutput(std::string path)
    : path_(std::move(path)), temporary_(FileSystem::temporaryPathBeside(path_)) {
    if (!path_.empty()) FileSystem::removeStaleTemporariesOf(path_);
}

// When the move fails, commit() does not remove the temporary itself; the caller's discard() does.
bool ReplacedOutput::commit() const {
    if (const auto& hook = willCommitHook()) hook(*this);
    // Work that the process's end caught is cancelled, even when its file came whole just then.
    if (ProcessExit::isEnding()) {
        discard();
        TLOG_INFO("\"{}\" is left as it was: the process is ending", path_);
        return false;
    }
    std::string why;
    if (FileSystem::moveIntoPlace(temporary_, path_, &why)) return true;
    TLOG_ERROR("\"{}\" cannot be replaced: {}", path_, why);
    return false;
}

void ReplacedOutput::discard() const {
    // The result is ignored, so discarding when no file was written does nothing.
    std::remove(temporary_.c_str());
}

void ReplacedOutput::setWillCommitForTesting(std::function<void(const ReplacedOutput&)> hook) {
    willCommitHook() = std::move(hook);
}

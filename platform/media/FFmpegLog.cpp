#include "platform/media/FFmpegLog.h"

#include "platform/core/Log.h"
#include "platform/media/FFmpegLibrary.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>

namespace {

// A line's text is quoted up to this: FFmpeg quotes what it read (tags, names), which may be anything.
constexpr std::size_t kFFmpegLineBytes = 200;
// A piece of a line is formatted into this much; a line that never ends is cut here.
constexpr std::size_t kFFmpegPieceBytes = 1024;

FFmpegLog::Filter& sharedFilter() {
    static FFmpegLog::Filter filter;
    return filter;
}

// The name of the component that logs, as its class gives it ("mov,mp4,m4a,3gp,3g2,mj2", "pcm_s16le").
std::string contextName(void* context) {
    if (!context) return {};
    const AVClass* avClass = *static_cast<const AVClass* const*>(context);
    const char* name = avClass && avClass->item_name ? avClass->item_name(context) : nullptr;
    return name ? name : "";
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// FFmpeg's log callback, on whichever thread logs. A line may come in pieces: each thread gathers its own
// until the newline.
void routeLine(void* context, int level, const char* format, va_list arguments) {
    const FFmpegLibrary* ff = FFmpegLibrary::loaded();
    const int wanted = ff ? ff->av_log_get_level() : AV_LOG_ERROR;
    if (level > std::min(wanted, AV_LOG_ERROR)) return;
    thread_local std::string pending;
    char piece[kFFmpegPieceBytes];
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(piece, sizeof piece, format, copy);
    va_end(copy);
    if (length < 0) return;
    pending.append(piece, std::min(std::size_t(length), sizeof piece - 1));
    if (pending.empty() || (pending.back() != '\n' && pending.size() < kFFmpegPieceBytes)) return;
    for (const auto& line :
         sharedFilter().pass(level, wanted, contextName(context), pending, steadySeconds()))
        TLOG_WARN("{}", line);
    pending.clear();
}

} // namespace

void FFmpegLog::route(const FFmpegLibrary& ff) {
    // A quieter level asked for before (a fuzz target asks for none) stays.
    if (ff.av_log_get_level() > AV_LOG_ERROR) ff.av_log_set_level(AV_LOG_ERROR);
    ff.av_log_set_callback(&routeLine);
}

std::vector<std::string> FFmpegLog::Filter::pass(int level, int levelWanted, std::string_view context,
                                                 std::string_view text, double seconds) {
    if (level > std::min(levelWanted, AV_LOG_ERROR)) return {};
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    if (text.empty()) return {};
    std::string line = "FFmpeg";
    if (!context.empty()) line += " (" + std::string(context) + ")";
    line += ": " + Log::excerpt(text, kFFmpegLineBytes);

    std::lock_guard lock(mutex_);
    if (line == last_) return {};
    last_ = line;
    std::vector<std::string> lines;
    if (secondStart_ < 0 || seconds - secondStart_ >= 1) {
        if (leftOut_ > 0)
            lines.push_back("FFmpeg: " + std::to_string(leftOut_) + " more of its lines left out");
        secondStart_ = seconds;
        linesThisSecond_ = 0;
        leftOut_ = 0;
    }
    if (linesThisSecond_ >= kLinesPerSecond) {
        ++leftOut_;
        return lines;
    }
    ++linesThisSecond_;
    lines.push_back(std::move(line));
    return lines;
}

#pragma once
// FFmpeg's own lines ("moov atom not found", "Too many channels: 65535") through the app's log instead of
// the standard error stream, where they stood beside the app's line about the same file without its time
// or place. FFmpegLibrary::get routes them once it has loaded the libraries.
//
// Only FFmpeg's errors pass, as warnings: the app's own error line names the file and why, so FFmpeg's are
// its detail. Milder lines (and all of them, once av_log_set_level asks for quiet) are left out. A line
// that repeats the one before is left out, and past kLinesPerSecond lines in a second the rest of that
// second is counted and named in one line, so a damaged stream cannot flood the log with one line a packet.

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class FFmpegLibrary;

class FFmpegLog {
public:
    static constexpr int kLinesPerSecond = 10;

    // Sends FFmpeg's lines into the app's log from now on, at FFmpeg's error level. Thread-safe: FFmpeg
    // logs from its decoding threads too.
    static void route(const FFmpegLibrary& ff);

    // Decides, one finished line at a time, what reaches the log. Thread-safe.
    class Filter {
    public:
        // The log lines for one of FFmpeg's lines of `level` (AV_LOG_*) from `context` (its component's
        // name, "mov,mp4,m4a,3gp,3g2,mj2"; empty for none) at `seconds` on a steady clock: none, the line,
        // or the count of those left out in the last second and then the line.
        std::vector<std::string> pass(int level, int levelWanted, std::string_view context,
                                      std::string_view text, double seconds);

    private:
        std::mutex mutex_;
        std::string last_;
        double secondStart_ = -1;
        int linesThisSecond_ = 0;
        std::size_t leftOut_ = 0;
    };
};

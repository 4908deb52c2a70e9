// FFmpeg's own lines reach the app's log as warnings, not the standard error stream, without flooding it.

#include <gtest/gtest.h>

#include "platform/core/FileSystem.h"
#include "platform/core/Sandbox.h"
#include "platform/media/FFmpegLibrary.h"
#include "platform/media/FFmpegLog.h"
#include "platform/media/MovieFile.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A QuickTime file with its type box and data but no index: FFmpeg's demuxer says "moov atom not found".
TEST(FFmpegLog, FFmpegsLinesGoThroughTheLogNotTheStandardErrorStream) {
    ASSERT_TRUE(FFmpegLibrary::get().available());
    std::string bytes("\0\0\0\x14"
                      "ftypisom\0\0\x02\0isom"
                      "\0\0\0\x10"
                      "mdat01234567",
                      36);
    std::string path = FileSystem::joinPath(Sandbox::tmpDirectory(), "no-index.mov");
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, bytes));
    LogCapture log(true);
    testing::internal::CaptureStderr();
    std::string error;
    EXPECT_EQ(MovieFile::open(path, &error), nullptr);
    std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderrText.find("moov atom not found"), std::string::npos) << stderrText;
    EXPECT_TRUE(log.contains("FFmpeg (mov,mp4,m4a,3gp,3g2,mj2): moov atom not found", LogFlagWarning));
    EXPECT_EQ(error.rfind("not a movie (", 0), 0u) << error;
}

TEST(FFmpegLog, ErrorsPassOnceAndABurstIsCounted) {
    FFmpegLog::Filter filter;
    // Milder than an error, or anything once quiet is asked for: nothing.
    EXPECT_EQ(filter.pass(AV_LOG_WARNING, AV_LOG_ERROR, "h264", "a warning\n", 0), Lines{});
    EXPECT_EQ(filter.pass(AV_LOG_ERROR, AV_LOG_QUIET, "h264", "quiet\n", 0), Lines{});
    EXPECT_EQ(filter.pass(AV_LOG_ERROR, AV_LOG_INFO, "pcm_s16le", "Too many channels: 65535\n", 0),
              Lines{"FFmpeg (pcm_s16le): Too many channels: 65535"});
    // The same line again is left out, wherever it comes from in time.
    EXPECT_EQ(filter.pass(AV_LOG_ERROR, AV_LOG_ERROR, "pcm_s16le", "Too many channels: 65535\n", 5), Lines{});
    EXPECT_EQ(filter.pass(AV_LOG_FATAL, AV_LOG_ERROR, "", "out of memory\n", 5),
              Lines{"FFmpeg: out of memory"});
    // Past ten a second the rest of the second is counted, and named before the next line that passes.
    int passed = 1;
    for (int i = 0; i < 30; ++i)
        passed +=
            int(filter.pass(AV_LOG_ERROR, AV_LOG_ERROR, "h264", "error " + std::to_string(i), 5.5).size());
    EXPECT_EQ(passed, FFmpegLog::kLinesPerSecond);
    EXPECT_EQ(filter.pass(AV_LOG_ERROR, AV_LOG_ERROR, "h264", "later", 6.1),
              (Lines{"FFmpeg: 21 more of its lines left out", "FFmpeg (h264): later"}));
}

} // namespace

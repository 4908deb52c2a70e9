#include <gtest/gtest.h>

#include "platform/media/FFmpegLibrary.h"

#include <string>

namespace {

// The loaded functions are the very ones the linker binds in a program that links FFmpeg (this one does):
// the names taken from the headers find the libraries those headers belong to.
TEST(FFmpegLibrary, LoadsTheLibrariesTheHeadersDescribe) {
    const FFmpegLibrary& ff = FFmpegLibrary::get();
    ASSERT_TRUE(ff.available());
    EXPECT_EQ(FFmpegLibrary::loaded(), &ff);
    EXPECT_EQ(ff.av_frame_alloc, &::av_frame_alloc);
    EXPECT_EQ(ff.swr_convert, &::swr_convert);
    EXPECT_EQ(ff.sws_scale, &::sws_scale);
    EXPECT_EQ(ff.avcodec_open2, &::avcodec_open2);
    EXPECT_EQ(ff.avformat_open_input, &::avformat_open_input);
    EXPECT_STREQ(ff.avcodec_get_name(AV_CODEC_ID_AAC), "aac");
}

// Any one library missing fails the whole table with its name, and leaves the process's table working.
TEST(FFmpegLibrary, AMissingLibraryFailsTheLoadWithItsName) {
    const std::string missing = "libtavik-no-such-library.so.1";
    using Sonames = FFmpegLibrary::Sonames;
    const FFmpegLibrary& process = FFmpegLibrary::get();
    ASSERT_TRUE(process.available());
    for (std::string Sonames::*soname :
         {&Sonames::avutil, &Sonames::swresample, &Sonames::swscale, &Sonames::avcodec, &Sonames::avformat}) {
        Sonames sonames;
        SCOPED_TRACE(sonames.*soname);
        sonames.*soname = missing;
        std::string error;
        EXPECT_FALSE(FFmpegLibrary::load(sonames, &error).has_value());
        EXPECT_NE(error.find(missing), std::string::npos) << error;
    }
    EXPECT_TRUE(FFmpegLibrary::load(FFmpegLibrary::Sonames{}).has_value());
    EXPECT_STREQ(process.avcodec_get_name(AV_CODEC_ID_H264), "h264");
}

} // namespace

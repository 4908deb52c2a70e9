#pragma once
// FFmpeg's functions as the media layer calls them, from its shared libraries loaded on first use instead of
// linked. A process that never opens a movie or decodes a sound file (the game set plays its sounds without
// it) then never maps FFmpeg and the sixty-odd codec libraries it pulls in, some 17 MB resident and part of
// the launch time. Once loaded, the libraries stay for the life of the process.
//
//     const auto& ff = FFmpegLibrary::get();
//     if (!ff.available()) return fail(FFmpegLibrary::kUnavailable);
//     int rc = ff.avformat_open_input(&format, url.c_str(), nullptr, &options);

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <optional>
#include <string>

// Every FFmpeg function the media layer calls, with the library that exports it. Inline functions of the
// headers (av_q2d, ...) are not listed; one that calls an exported function must not be used.
#define TAVIK_FFMPEG_FUNCTIONS(X)                                                                            \
    X(avutil, av_channel_layout_compare)                                                                     \
    X(avutil, av_channel_layout_copy)                                                                        \
    X(avutil, av_channel_layout_default)                                                                     \
    X(avutil, av_channel_layout_uninit)                                                                      \
    X(avutil, av_dict_free)                                                                                  \
    X(avutil, av_dict_set)                                                                                   \
    X(avutil, av_frame_alloc)                                                                                \
    X(avutil, av_frame_free)                                                                                 \
    X(avutil, av_frame_get_buffer)                                                                           \
    X(avutil, av_frame_make_writable)                                                                        \
    X(avutil, av_frame_unref)                                                                                \
    X(avutil, av_free)                                                                                       \
    X(avutil, av_freep)                                                                                      \
    X(avutil, av_get_bytes_per_sample)                                                                       \
    X(avutil, av_log_get_level)                                                                              \
    X(avutil, av_log_set_callback)                                                                           \
    X(avutil, av_log_set_level)                                                                              \
    X(avutil, av_malloc)                                                                                     \
    X(avutil, av_opt_set)                                                                                    \
    X(avutil, av_rescale_q)                                                                                  \
    X(avutil, av_strerror)                                                                                   \
    X(swresample, swr_alloc_set_opts2)                                                                       \
    X(swresample, swr_convert)                                                                               \
    X(swresample, swr_free)                                                                                  \
    X(swresample, swr_get_out_samples)                                                                       \
    X(swresample, swr_init)                                                                                  \
    X(swresample, swr_set_matrix)                                                                            \
    X(swscale, sws_freeContext)                                                                              \
    X(swscale, sws_getCachedContext)                                                                         \
    X(swscale, sws_getCoefficients)                                                                          \
    X(swscale, sws_scale)                                                                                    \
    X(swscale, sws_setColorspaceDetails)                                                                     \
    X(avcodec, av_get_exact_bits_per_sample)                                                                 \
    X(avcodec, av_packet_alloc)                                                                              \
    X(avcodec, av_packet_clone)                                                                              \
    X(avcodec, av_packet_free)                                                                               \
    X(avcodec, av_packet_rescale_ts)                                                                         \
    X(avcodec, av_packet_unref)                                                                              \
    X(avcodec, avcodec_alloc_context3)                                                                       \
    X(avcodec, avcodec_find_decoder)                                                                         \
    X(avcodec, avcodec_find_encoder)                                                                         \
    X(avcodec, avcodec_find_encoder_by_name)                                                                 \
    X(avcodec, avcodec_flush_buffers)                                                                        \
    X(avcodec, avcodec_free_context)                                                                         \
    X(avcodec, avcodec_get_name)                                                                             \
    X(avcodec, avcodec_open2)                                                                                \
    X(avcodec, avcodec_parameters_from_context)                                                              \
    X(avcodec, avcodec_parameters_to_context)                                                                \
    X(avcodec, avcodec_receive_frame)                                                                        \
    X(avcodec, avcodec_receive_packet)                                                                       \
    X(avcodec, avcodec_send_frame)                                                                           \
    X(avcodec, avcodec_send_packet)                                                                          \
    X(avformat, av_find_best_stream)                                                                         \
    X(avformat, av_interleaved_write_frame)                                                                  \
    X(avformat, av_read_frame)                                                                               \
    X(avformat, av_seek_frame)                                                                               \
    X(avformat, av_stream_get_side_data)                                                                     \
    X(avformat, av_stream_new_side_data)                                                                     \
    X(avformat, av_write_trailer)                                                                            \
    X(avformat, avformat_alloc_context)                                                                      \
    X(avformat, avformat_alloc_output_context2)                                                              \
    X(avformat, avformat_close_input)                                                                        \
    X(avformat, avformat_find_stream_info)                                                                   \
    X(avformat, avformat_free_context)                                                                       \
    X(avformat, avformat_index_get_entries_count)                                                            \
    X(avformat, avformat_index_get_entry)                                                                    \
    X(avformat, avformat_new_stream)                                                                         \
    X(avformat, avformat_open_input)                                                                         \
    X(avformat, avformat_write_header)                                                                       \
    X(avformat, avio_alloc_context)                                                                          \
    X(avformat, avio_closep)                                                                                 \
    X(avformat, avio_context_free)                                                                           \
    X(avformat, avio_open)

class FFmpegLibrary {
public:
    // The file name of each library, by default that of the major version the headers were compiled against
    // ("libavformat.so.59"): another major version has another ABI.
    struct Sonames {
        std::string avutil = "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR);
        std::string swresample = "libswresample.so." + std::to_string(LIBSWRESAMPLE_VERSION_MAJOR);
        std::string swscale = "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR);
        std::string avcodec = "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR);
        std::string avformat = "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR);
    };

    // The reason every call that needs FFmpeg gives when it cannot be loaded.
    static constexpr const char* kUnavailable = "FFmpeg is not available";

    // The process's table, loaded by the first call from whichever thread, with FFmpeg's own lines routed
    // into the app's log (FFmpegLog). When a library or one of the functions is missing, one error is
    // logged (once) and available() is false: every pointer is null.
    static const FFmpegLibrary& get();
    // The process's table if get() has loaded it, else nullptr; never loads. For freeing what FFmpeg made:
    // nothing it made can exist before it is loaded.
    static const FFmpegLibrary* loaded();
    // A table from the named libraries; nullopt, with the reason, when one of them or of the functions is
    // missing (whatever was opened for it is closed again). Nothing is logged.
    static std::optional<FFmpegLibrary> load(const Sonames& sonames, std::string* error = nullptr);

    bool available() const { return available_; }
    // FFmpeg's text for an error code ("Invalid data found when processing input").
    std::string errorText(int code) const;
    // avformat_find_stream_info on an opened file, its attached pictures (the cover art of a sound file) set
    // aside first: nothing here shows them, and the stream information would decode each whole (a 100
    // megapixel PNG cover, 300 MB). Such a stream is left as data without a codec, its packets discarded.
    int findStreamInfo(AVFormatContext* format) const;

// The argument names the member declared, which parentheses would not let stand.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define TAVIK_FFMPEG_POINTER(library, function) decltype(&::function) function = nullptr;
    TAVIK_FFMPEG_FUNCTIONS(TAVIK_FFMPEG_POINTER)
#undef TAVIK_FFMPEG_POINTER

private:
    bool available_ = false;
};

/*
 * Encodes synthetic pictures with libx264 and a sine tone as AAC, and muxes them into one file.
 * writeClip opens the encoders, writes the header, then alternates blocks of sound with pictures,
 * handing each frame to detail::drain, which passes the finished packets to the muxer. Flushing
 * the encoders and writing the trailer come last. One ok flag carries a failure past the remaining
 * steps to the shared cleanup, and all tracks reuse a single frame and packet.
 */
#pragma once
// Small movies for tests and benches, written with FFmpeg directly (not through the export under test):
// numbered colour frames (one colour a second, from kClipColours), an optional tone, an optional display
// matrix, one or two picture tracks. Header-only: only programs that link FFmpeg include it.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace movieclips {

struct RGB {
    int r = 0, g = 0, b = 0;
};

// Far apart in every channel, so a colour survives compression and scaling.
inline constexpr std::array<RGB, 6> kClipColours{{
    {230, 30, 30},
    {30, 200, 40},
    {40, 60, 230},
    {235, 220, 40},
    {220, 40, 220},
    {40, 220, 220},
}};

// The time is cut to whole seconds and wraps after six: 7.5 gives index 7 % 6 = 1, the green. It
// must not be negative.
inline RGB clipColourAt(double seconds) {
    return kClipColours[std::size_t(seconds) % kClipColours.size()];
}

// Width and height should be even, because the 4:2:0 chroma planes have half of each.
struct ClipSpec {
    int width = 64;
    int height = 48;
    double seconds = 1;
    int frameRate = 30;
    int videoTracks = 1;
    // Hertz; 0 for a movie without sound.
    double toneHz = 440;
    // The display matrix (a, b, c, d, tx, ty), identity when all zero.
    std::array<double, 6> transform{};
    // x264's speed setting: "ultrafast" keeps fixtures quick.
    // The lower half of every stored picture white: after a quarter turn it shows which way is up.
    bool lowerHalfMarker = false;
    std::string preset = "ultrafast";
    // Passed to x264 as its crf: a lower number means better quality and a larger file.
    int quality = 18;
    int soundSampleRate = 44100;
};

namespace detail {

// Converts to 16.16 fixed point, as the display matrix stores most of its values: 1.0 becomes
// 65536 and -0.5 becomes -32768.
inline std::int32_t fixed16(double v) {
    return std::int32_t(std::lround(v * 65536.0));
}

// The stream belongs to the format context and goes with it; the codec context is freed separately
// at the end of writeClip.
struct Encoder {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
};

// Sends one frame, then writes every packet the encoder has ready, which may be none or several. A
// null frame starts the flush, after which the encoder gives up its delayed packets and accepts no
// more frames.
inline bool drain(AVFormatContext* format, Encoder& encoder, AVFrame* frame, AVPacket* packet) {
    if (avcodec_send_frame(encoder.codec, frame) < 0) return false;
    for (;;) {
        int rc = avcodec_receive_packet(encoder.codec, packet);
        // EAGAIN means the encoder wants another frame first, and EOF that a flush is complete;
        // both are normal ends.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return false;
        // Without a duration the last picture would not count in the track's length.
        if (encoder.codec->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = 1;
        // The muxer may replace a stream's time base when the header is written, so times are
        // converted here and not assumed equal. The duration of 1 set above counts in codec units,
        // one picture, and so has to be set before this.
        av_packet_rescale_ts(packet, encoder.codec->time_base, encoder.stream->time_base);
        packet->stream_index = encoder.stream->index;
        if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
}

} // namespace detail

// Writes a QuickTime movie; false when FFmpeg refuses.
inline bool writeClip(const std::string& path, const ClipSpec& spec) {
    av_log_set_level(AV_LOG_ERROR); // the encoders' reports are noise in a test's output
    AVFormatContext* format = nullptr;
    // The explicit protocol keeps a path that contains a colon from being read as some other URL.
    std::string url = "file:" + path;
    if (avformat_alloc_output_context2(&format, nullptr, "mov", url.c_str()) < 0) return false;
    std::vector<detail::Encoder> pictures(std::size_t(spec.videoTracks));
    detail::Encoder sound;
    bool ok = true;
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    for (auto& encoder : pictures) {
        encoder.stream = avformat_new_stream(format, nullptr);
        encoder.codec = avcodec_alloc_context3(h264);
        encoder.codec->width = spec.width;
        encoder.codec->height = spec.height;
        encoder.codec->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder.codec->time_base = AVRational{1, spec.frameRate};
        encoder.codec->framerate = AVRational{spec.frameRate, 1};
        encoder.codec->gop_size = spec.frameRate;
        // MOV keeps the codec's parameter sets in the track's header and not in the packets. The
        // flag must be set before the codec opens, so that the extradata exists when the
        // parameters are copied to the stream.
        encoder.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(encoder.codec->priv_data, "preset", spec.preset.c_str(), 0);
        av_opt_set(encoder.codec->priv_data, "crf", std::to_string(spec.quality).c_str(), 0);
        ok = ok && avcodec_open2(encoder.codec, h264, nullptr) >= 0 &&
             avcodec_parameters_from_context(encoder.stream->codecpar, encoder.codec) >= 0;
        encoder.stream->time_base = encoder.codec->time_base;
        bool identity = spec.transform == std::array<double, 6>{};
        if (ok && !identity) {
            auto* m = reinterpret_cast<std::int32_t*>(
                av_stream_new_side_data(encoder.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
            const auto& t = spec.transform;
            // Row by row the matrix is a b u, c d v, tx ty w. The last column is 2.30 fixed point,
            // unlike the others, so 1 << 30 stands for 1.0. A tx of 48 is stored as 48 * 65536 =
            // 3145728.
            std::int32_t values[9] = {detail::fixed16(t[0]), detail::fixed16(t[1]), 0,
                                      detail::fixed16(t[2]), detail::fixed16(t[3]), 0,
                                      detail::fixed16(t[4]), detail::fixed16(t[5]), 1 << 30};
            for (int i = 0; i < 9; ++i)
                m[i] = values[i];
        }
    }
    if (spec.toneHz > 0) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        sound.stream = avformat_new_stream(format, nullptr);
        sound.codec = avcodec_alloc_context3(aac);
        sound.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        sound.codec->sample_rate = spec.soundSampleRate;
        sound.codec->bit_rate = 96000;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&sound.codec->ch_layout, &stereo);
        sound.codec->time_base = AVRational{1, spec.soundSampleRate};
        sound.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = ok && avcodec_open2(sound.codec, aac, nullptr) >= 0 &&
             avcodec_parameters_from_context(sound.stream->codecpar, sound.codec) >= 0;
        sound.stream->time_base = sound.codec->time_base;
    }
    ok = ok && avio_open(&format->pb, url.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(format, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int frames = int(std::lround(spec.seconds * spec.frameRate));
    std::int64_t soundFrames = std::llround(spec.seconds * spec.soundSampleRate);
    std::int64_t soundDone = 0;
    // The extra pass at n == frames writes no picture, only the sound that remains. At 30 pictures
    // and 44100 samples a second each picture moves the sound target on by 1470; with blocks of
    // 1024, n = 1 writes two blocks (2048 samples) and n = 2 one more (3072, past 2940).
    for (int n = 0; ok && n <= frames; ++n) {
        // Sound up to this picture's time first, so the two interleave.
        std::int64_t soundUntil =
            std::min(soundFrames, std::int64_t(n) * spec.soundSampleRate / spec.frameRate);
        // Rounding can leave sound beyond the last picture: 1.01 seconds at 30 a second gives 30
        // pictures, which reach sample 44100 of 44541.
        if (n == frames) soundUntil = soundFrames;
        while (ok && sound.codec && soundDone < soundUntil) {
            // Limited by the whole sound and not by soundUntil, so that only the very last block
            // can be shorter than the encoder's frame size.
            int count = int(std::min<std::int64_t>(sound.codec->frame_size, soundFrames - soundDone));
            frame->format = AV_SAMPLE_FMT_FLTP;
            frame->sample_rate = spec.soundSampleRate;
            frame->nb_samples = count;
            av_channel_layout_copy(&frame->ch_layout, &sound.codec->ch_layout);
            ok = av_frame_get_buffer(frame, 0) >= 0;
            for (int i = 0; ok && i < count; ++i) {
                // Time is counted from the start of the movie, not of the block, so the sine runs
                // on without a jump between blocks.
                double t = double(soundDone + i) / spec.soundSampleRate;
                float v = float(0.5 * std::sin(2 * std::numbers::pi * spec.toneHz * t));
                reinterpret_cast<float*>(frame->data[0])[i] = v;
                reinterpret_cast<float*>(frame->data[1])[i] = v;
            }
            frame->pts = soundDone;
            soundDone += count;
            ok = ok && detail::drain(format, sound, frame, packet);
            av_frame_unref(frame);
        }
        if (n == frames) break;
        for (std::size_t track = 0; ok && track < pictures.size(); ++track) {
            detail::Encoder& encoder = pictures[track];
            frame->format = AV_PIX_FMT_YUV420P;
            frame->width = spec.width;
            frame->height = spec.height;
            ok = av_frame_get_buffer(frame, 0) >= 0;
            if (!ok) break;
            RGB c = clipColourAt(double(n) / spec.frameRate);
            if (track == 1) c = {255 - c.r, 255 - c.g, 255 - c.b}; // the second track in the opposite colours
            // BT.601 limited range, as the decoders read it back.
            int y = int(std::lround(16 + 0.257 * c.r + 0.504 * c.g + 0.098 * c.b));
            // For the first colour (230, 30, 30) this gives y 93, u 98 and v 216.
            int u = int(std::lround(128 - 0.148 * c.r - 0.291 * c.g + 0.439 * c.b));
            int v = int(std::lround(128 + 0.439 * c.r - 0.368 * c.g - 0.071 * c.b));
            auto marked = [&](int row) { return spec.lowerHalfMarker && row >= spec.height / 2; };
            for (int row = 0; row < spec.height; ++row)
                for (int col = 0; col < spec.width; ++col)
                    frame->data[0][row * frame->linesize[0] + col] = std::uint8_t(marked(row) ? 235 : y);
            // One chroma sample covers two rows and two columns, so row * 2 is the picture row to
            // test against the marker. With height 48, luma rows from 24 and chroma rows from 12
            // are marked; 235, 128, 128 is white in limited range. Rows are stepped by linesize,
            // which may exceed the width because of padding.
            for (int row = 0; row < spec.height / 2; ++row)
                for (int col = 0; col < spec.width / 2; ++col) {
                    frame->data[1][row * frame->linesize[1] + col] = std::uint8_t(marked(row * 2) ? 128 : u);
                    frame->data[2][row * frame->linesize[2] + col] = std::uint8_t(marked(row * 2) ? 128 : v);
                }
            frame->pts = n;
            ok = detail::drain(format, encoder, frame, packet);
            // Drops this frame's buffers and resets its fields, so the next track or sound block
            // can set up the same AVFrame afresh. An encoder that still needs the picture holds
            // its own reference.
            av_frame_unref(frame);
        }
    }
    // x264 holds pictures back while it looks ahead, so without this flush the end of the movie
    // would be lost. It has to precede the trailer, which completes the file's index.
    for (auto& encoder : pictures)
        ok = ok && detail::drain(format, encoder, nullptr, packet);
    if (sound.codec) ok = ok && detail::drain(format, sound, nullptr, packet);
    if (ok) ok = av_write_trailer(format) >= 0;
    av_frame_free(&frame);
    av_packet_free(&packet);
    for (auto& encoder : pictures)
        avcodec_free_context(&encoder.codec);
    avcodec_free_context(&sound.codec);
    // Freeing the format context does not close the file, so that happens first; pb is still null
    // when the file was never opened.
    if (format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

} // namespace movieclips

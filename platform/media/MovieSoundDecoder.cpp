#include "platform/media/MovieSoundDecoder.h"

#include "platform/core/Log.h"
#include "platform/media/MovieFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

namespace {

// Sound formats outside these are no real movie's: the window is left silent.
constexpr int kSoundDecoderMinRate = 1000;
constexpr int kSoundDecoderMaxRate = 384000;
constexpr int kSoundDecoderMaxChannels = 8;

struct SoundDecodeState {
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* swr = nullptr;
    ~SoundDecodeState() {
        swr_free(&swr);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }
};

} // namespace

MovieSoundDecoder::~MovieSoundDecoder() = default;

std::unique_ptr<MovieSoundDecoder> MovieSoundDecoder::open(const std::string& path, int streamIndex,
                                                           std::string* error) {
    std::string reason;
    auto file = MovieFile::open(path, &reason);
    if (!file) {
        if (error) *error = reason;
        return nullptr;
    }
    for (const auto& stream : file->streams()) {
        if (stream.kind == MovieFile::StreamKind::Audio && (streamIndex < 0 || stream.index == streamIndex)) {
            std::unique_ptr<MovieSoundDecoder> decoder(new MovieSoundDecoder);
            decoder->stream_ = stream.index;
            for (unsigned i = 0; i < file->context()->nb_streams; ++i)
                file->context()->streams[i]->discard =
                    int(i) == stream.index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
            decoder->file_ = std::move(file);
            return decoder;
        }
    }
    if (error) *error = "no such audio stream";
    return nullptr;
}

std::vector<float> MovieSoundDecoder::read(double startSeconds, std::size_t frames, int sampleRate) {
    std::vector<float> out(frames * 2, 0.0f);
    if (frames == 0) return out;
    AVFormatContext* format = file_->context();
    AVStream* stream = format->streams[stream_];
    double streamStart = file_->streamStartSeconds(stream_);
    double timeBase = av_q2d(stream->time_base);
    av_seek_frame(format, stream_, std::int64_t(std::floor((startSeconds + streamStart) / timeBase)),
                  AVSEEK_FLAG_BACKWARD);

    SoundDecodeState state;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    state.codec = avcodec_alloc_context3(codec);
    state.packet = av_packet_alloc();
    state.frame = av_frame_alloc();
    if (!codec || !state.codec || !state.packet || !state.frame ||
        avcodec_parameters_to_context(state.codec, stream->codecpar) < 0 ||
        avcodec_open2(state.codec, codec, nullptr) < 0) {
        TLOG_ERROR("movie \"{}\": cannot decode its sound", file_->path());
        return out;
    }

    // Where the next converted sample lands in `out`, in frames from the window's start (may be negative).
    double position = 0;
    bool positioned = false;
    std::vector<float> converted;
    // The format the converter was set up for; a stream that changes it, or holds one out of range, ends
    // the window there (the rest is silence) rather than feeding the converter what it was not made for.
    int inRate = 0, inFormat = -1, inChannels = 0;
    bool failed = false;
    auto take = [&](const AVFrame* frame) {
        if (failed) return false;
        if (frame && state.swr &&
            (frame->sample_rate != inRate || frame->format != inFormat || frame->ch_layout.nb_channels != inChannels)) {
            failed = true;
            return false;
        }
        if (!state.swr) {
            if (!frame) return true;
            if (frame->sample_rate < kSoundDecoderMinRate || frame->sample_rate > kSoundDecoderMaxRate ||
                frame->ch_layout.nb_channels > kSoundDecoderMaxChannels ||
                av_get_bytes_per_sample(AVSampleFormat(frame->format)) <= 0) {
                failed = true;
                return false;
            }
            AVChannelLayout in{};
            if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
                av_channel_layout_default(&in, std::max(1, frame->ch_layout.nb_channels));
            else
                av_channel_layout_copy(&in, &frame->ch_layout);
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            int rc = swr_alloc_set_opts2(&state.swr, &stereo, AV_SAMPLE_FMT_FLT, sampleRate, &in,
                                         AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&in);
            if (rc < 0 || swr_init(state.swr) < 0) {
                swr_free(&state.swr);
                failed = true;
                return false;
            }
            inRate = frame->sample_rate;
            inFormat = frame->format;
            inChannels = frame->ch_layout.nb_channels;
        }
        if (frame && !positioned) {
            std::int64_t pts = frame->best_effort_timestamp;
            double time = pts == AV_NOPTS_VALUE ? 0 : double(pts) * timeBase - streamStart;
            position = std::round((time - startSeconds) * sampleRate);
            positioned = true;
        }
        int room = swr_get_out_samples(state.swr, frame ? frame->nb_samples : 0);
        if (room <= 0) return true;
        converted.resize(std::size_t(room) * 2);
        auto* target = reinterpret_cast<std::uint8_t*>(converted.data());
        int made = swr_convert(state.swr, &target, room,
                               frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
                               frame ? frame->nb_samples : 0);
        if (made < 0) return false;
        for (int i = 0; i < made; ++i) {
            double at = position + i;
            if (at < 0 || at >= double(frames)) continue;
            out[std::size_t(at) * 2] = converted[std::size_t(i) * 2];
            out[std::size_t(at) * 2 + 1] = converted[std::size_t(i) * 2 + 1];
        }
        position += made;
        return true;
    };
    auto receive = [&]() {
        while (avcodec_receive_frame(state.codec, state.frame) >= 0) {
            bool ok = take(state.frame);
            av_frame_unref(state.frame);
            if (!ok) return false;
        }
        return true;
    };
    while (position < double(frames) && av_read_frame(format, state.packet) >= 0) {
        bool ours = state.packet->stream_index == stream_;
        if (ours) avcodec_send_packet(state.codec, state.packet); // a damaged packet is skipped
        av_packet_unref(state.packet);
        if (ours && !receive()) break;
    }
    if (position < double(frames)) {
        avcodec_send_packet(state.codec, nullptr);
        receive();
        take(nullptr);
    }
    return out;
}

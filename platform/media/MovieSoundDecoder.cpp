#include "platform/media/MovieSoundDecoder.h"

#include "platform/core/Log.h"
#include "platform/media/FFmpegLibrary.h"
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

// The decoding state of one window: where it is in the stream and the converted samples that ran past the
// last run asked for.
struct MovieSoundDecoder::Window {
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* swr = nullptr;
    double startSeconds = 0;
    int sampleRate = 0;
    bool usable = false;
    // The format the converter was set up for; a stream that changes it, or holds one out of range, ends
    // the window there (the rest is silence) rather than feeding the converter what it was not made for.
    int inRate = 0, inFormat = -1, inChannels = 0;
    bool failed = false;
    bool finished = false; // no more samples will come
    // Where the next converted sample lands, in frames from the window's start (may be negative), once the
    // first decoded frame said where the stream is.
    double position = 0;
    bool positioned = false;
    std::size_t cursor = 0; // frames of the window handed out
    std::vector<float> converted;
    std::vector<float> ahead; // converted frames past the last run, from frame `aheadAt` of the window on
    double aheadAt = 0;

    ~Window() {
        const FFmpegLibrary* ff = FFmpegLibrary::loaded();
        if (!ff) return;
        ff->swr_free(&swr);
        ff->av_frame_free(&frame);
        ff->av_packet_free(&packet);
        ff->avcodec_free_context(&codec);
    }
};

std::vector<float> MovieSoundDecoder::read(double startSeconds, std::size_t frames, int sampleRate) {
    std::vector<float> out(frames * 2, 0.0f);
    if (frames == 0) return out;
    begin(startSeconds, sampleRate);
    readNext(out.data(), frames);
    window_.reset();
    return out;
}

void MovieSoundDecoder::begin(double startSeconds, int sampleRate) {
    const auto& ff = FFmpegLibrary::get();
    AVFormatContext* format = file_->context();
    AVStream* stream = format->streams[stream_];
    double streamStart = file_->streamStartSeconds(stream_);
    double timeBase = av_q2d(stream->time_base);
    ff.av_seek_frame(format, stream_, std::int64_t(std::floor((startSeconds + streamStart) / timeBase)),
                     AVSEEK_FLAG_BACKWARD);

    window_ = std::make_unique<Window>();
    Window& w = *window_;
    w.startSeconds = startSeconds;
    w.sampleRate = sampleRate;
    const AVCodec* codec = ff.avcodec_find_decoder(stream->codecpar->codec_id);
    w.codec = ff.avcodec_alloc_context3(codec);
    w.packet = ff.av_packet_alloc();
    w.frame = ff.av_frame_alloc();
    if (!codec || !w.codec || !w.packet || !w.frame ||
        ff.avcodec_parameters_to_context(w.codec, stream->codecpar) < 0 ||
        ff.avcodec_open2(w.codec, codec, nullptr) < 0) {
        TLOG_ERROR("movie \"{}\": cannot decode its sound", file_->path());
        w.finished = true;
        return;
    }
    w.usable = true;
}

void MovieSoundDecoder::readNext(float* out, std::size_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    if (!window_ || frames == 0) return;
    Window& w = *window_;
    const auto& ff = FFmpegLibrary::get();
    AVFormatContext* format = file_->context();
    AVStream* stream = format->streams[stream_];
    const double streamStart = file_->streamStartSeconds(stream_);
    const double timeBase = av_q2d(stream->time_base);
    const double begin = double(w.cursor), end = double(w.cursor + frames);

    // What the last run decoded past its end comes first.
    if (!w.ahead.empty() && w.aheadAt < end) {
        auto offset = std::size_t(w.aheadAt - begin) * 2;
        std::size_t kept = std::min(w.ahead.size(), frames * 2 - offset);
        std::copy(w.ahead.begin(), w.ahead.begin() + std::ptrdiff_t(kept), out + offset);
        w.ahead.erase(w.ahead.begin(), w.ahead.begin() + std::ptrdiff_t(kept));
        w.aheadAt = end;
    }

    auto take = [&](const AVFrame* frame) {
        if (w.failed) return false;
        if (frame && w.swr &&
            (frame->sample_rate != w.inRate || frame->format != w.inFormat ||
             frame->ch_layout.nb_channels != w.inChannels)) {
            w.failed = true;
            return false;
        }
        if (!w.swr) {
            if (!frame) return true;
            if (frame->sample_rate < kSoundDecoderMinRate || frame->sample_rate > kSoundDecoderMaxRate ||
                frame->ch_layout.nb_channels > kSoundDecoderMaxChannels ||
                ff.av_get_bytes_per_sample(AVSampleFormat(frame->format)) <= 0) {
                w.failed = true;
                return false;
            }
            AVChannelLayout in{};
            if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
                ff.av_channel_layout_default(&in, std::max(1, frame->ch_layout.nb_channels));
            else
                ff.av_channel_layout_copy(&in, &frame->ch_layout);
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            int rc = ff.swr_alloc_set_opts2(&w.swr, &stereo, AV_SAMPLE_FMT_FLT, w.sampleRate, &in,
                                            AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
            ff.av_channel_layout_uninit(&in);
            if (rc < 0 || ff.swr_init(w.swr) < 0) {
                ff.swr_free(&w.swr);
                w.failed = true;
                return false;
            }
            w.inRate = frame->sample_rate;
            w.inFormat = frame->format;
            w.inChannels = frame->ch_layout.nb_channels;
        }
        if (frame && !w.positioned) {
            std::int64_t pts = frame->best_effort_timestamp;
            double time = pts == AV_NOPTS_VALUE ? 0 : double(pts) * timeBase - streamStart;
            w.position = std::round((time - w.startSeconds) * w.sampleRate);
            w.positioned = true;
        }
        int room = ff.swr_get_out_samples(w.swr, frame ? frame->nb_samples : 0);
        if (room <= 0) return true;
        w.converted.resize(std::size_t(room) * 2);
        auto* target = reinterpret_cast<std::uint8_t*>(w.converted.data());
        int made = ff.swr_convert(w.swr, &target, room,
                                  frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
                                  frame ? frame->nb_samples : 0);
        if (made < 0) return false;
        // Frames before the window's start are dropped, those past this run's end kept for the next.
        for (int i = 0; i < made; ++i) {
            double at = w.position + i;
            if (at < begin) continue;
            const float* sample = w.converted.data() + std::size_t(i) * 2;
            if (at < end) {
                std::copy(sample, sample + 2, out + std::size_t(at - begin) * 2);
            } else {
                if (w.ahead.empty()) w.aheadAt = at;
                w.ahead.insert(w.ahead.end(), sample, sample + 2);
            }
        }
        w.position += made;
        return true;
    };
    auto receive = [&]() {
        while (ff.avcodec_receive_frame(w.codec, w.frame) >= 0) {
            bool ok = take(w.frame);
            ff.av_frame_unref(w.frame);
            if (!ok) return false;
        }
        return true;
    };
    while (w.usable && !w.finished && (!w.positioned || w.position < end)) {
        if (ff.av_read_frame(format, w.packet) < 0) {
            ff.avcodec_send_packet(w.codec, nullptr);
            receive();
            take(nullptr);
            w.finished = true;
            break;
        }
        bool ours = w.packet->stream_index == stream_;
        if (ours) ff.avcodec_send_packet(w.codec, w.packet); // a damaged packet is skipped
        ff.av_packet_unref(w.packet);
        if (ours && !receive()) w.finished = true;
    }
    w.cursor += frames;
}

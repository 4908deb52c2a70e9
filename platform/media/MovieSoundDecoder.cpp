#include "platform/media/MovieSoundDecoder.h"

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

// Sound formats outside these are no real movie's: such a stream is refused, and a window that meets one
// fails.
constexpr int kSoundDecoderMinRate = 1000;
constexpr int kSoundDecoderMaxRate = 384000;
constexpr int kSoundDecoderMaxChannels = 8;

// Why a stream's declared format is refused; empty for one the decoder takes.
std::string refusedSoundFormat(int channels, int sampleRate) {
    if (channels > kSoundDecoderMaxChannels)
        return "its sound has " + std::to_string(channels) + " channels (at most " +
               std::to_string(kSoundDecoderMaxChannels) + " are read)";
    if (sampleRate < kSoundDecoderMinRate || sampleRate > kSoundDecoderMaxRate)
        return "its sound's rate of " + std::to_string(sampleRate) + " Hz is out of range";
    return {};
}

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
            if (auto refused = refusedSoundFormat(stream.channels, stream.sampleRate); !refused.empty()) {
                if (error) *error = refused;
                return nullptr;
            }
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
    // One readNext: the frames [begin, end) of the window, landing in `out` from `begin` on.
    struct Run {
        float* out = nullptr;
        double begin = 0, end = 0;
        double timeBase = 0, streamStart = 0;
    };

    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* swr = nullptr;
    double startSeconds = 0;
    int sampleRate = 0;
    bool usable = false;
    // The format the converter was set up for; a stream that changes it, or holds one out of range, fails
    // the window there (the rest is silence) rather than feeding the converter what it was not made for.
    int inRate = 0, inFormat = -1, inChannels = 0;
    bool failed = false;
    std::string why; // the failure, in a few words
    // Packets the decoder refused and frames it gave: a stream none of whose packets decode fails, where a
    // damaged packet among good ones is skipped as players do.
    std::size_t refusedPackets = 0, decodedFrames = 0;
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

    // What the last run decoded past its end, into this run.
    void takeAhead(const Run& run) {
        if (ahead.empty() || aheadAt >= run.end) return;
        auto offset = std::size_t(aheadAt - run.begin) * 2;
        std::size_t kept = std::min(ahead.size(), std::size_t(run.end - run.begin) * 2 - offset);
        std::copy(ahead.begin(), ahead.begin() + std::ptrdiff_t(kept), run.out + offset);
        ahead.erase(ahead.begin(), ahead.begin() + std::ptrdiff_t(kept));
        aheadAt = run.end;
    }

    // False from here on, with the reason.
    bool fail(std::string reason) {
        if (!failed) why = std::move(reason);
        failed = true;
        return false;
    }

    // Sets the converter up for the first frame's format; false (the window failed) for one out of range.
    bool openConverter(const AVFrame& first) {
        const auto& ff = FFmpegLibrary::get();
        if (auto refused = refusedSoundFormat(first.ch_layout.nb_channels, first.sample_rate);
            !refused.empty())
            return fail(refused);
        if (ff.av_get_bytes_per_sample(AVSampleFormat(first.format)) <= 0)
            return fail("its sound's sample format is unknown");
        AVChannelLayout in{};
        if (first.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || first.ch_layout.nb_channels <= 0)
            ff.av_channel_layout_default(&in, std::max(1, first.ch_layout.nb_channels));
        else
            ff.av_channel_layout_copy(&in, &first.ch_layout);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        int rc = ff.swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, sampleRate, &in,
                                        AVSampleFormat(first.format), first.sample_rate, 0, nullptr);
        ff.av_channel_layout_uninit(&in);
        // Sound of more channels is mixed down by the converter's standard matrix (centre and surrounds at
        // -3 dB, no LFE), scaled so that no side takes more than full scale from its inputs, as players mix
        // it: summed at full weight, a 7.1 sound peaking at -6 dB would clip. Float output is not scaled
        // unless asked.
        if (rc >= 0 && first.ch_layout.nb_channels > 2) rc = ff.av_opt_set(swr, "rematrix_maxval", "1", 0);
        // A mono sound goes to both channels at its own level: the converter's own upmix would lower it by
        // 3 dB, as if one centre speaker were spread over two.
        const double monoToStereo[2] = {1.0, 1.0};
        if (rc >= 0 && first.ch_layout.nb_channels == 1) rc = ff.swr_set_matrix(swr, monoToStereo, 1);
        if (rc < 0 || ff.swr_init(swr) < 0) {
            ff.swr_free(&swr);
            return fail("its sound cannot be converted");
        }
        inRate = first.sample_rate;
        inFormat = first.format;
        inChannels = first.ch_layout.nb_channels;
        return true;
    }

    // Converts a decoded frame (nullptr: what the converter still holds) and places its samples; false
    // when the window can take no more.
    bool take(const AVFrame* decoded, const Run& run) {
        if (failed) return false;
        if (decoded && swr &&
            (decoded->sample_rate != inRate || decoded->format != inFormat ||
             decoded->ch_layout.nb_channels != inChannels))
            return fail("its sound changes format midway");
        if (decoded) ++decodedFrames;
        if (!swr) {
            if (!decoded) return true;
            if (!openConverter(*decoded)) return false;
        }
        if (decoded && !positioned) {
            std::int64_t pts = decoded->best_effort_timestamp;
            double time = pts == AV_NOPTS_VALUE ? 0 : double(pts) * run.timeBase - run.streamStart;
            position = std::round((time - startSeconds) * sampleRate);
            positioned = true;
        }
        const auto& ff = FFmpegLibrary::get();
        int room = ff.swr_get_out_samples(swr, decoded ? decoded->nb_samples : 0);
        if (room <= 0) return true;
        converted.resize(std::size_t(room) * 2);
        auto* target = reinterpret_cast<std::uint8_t*>(converted.data());
        int made = ff.swr_convert(
            swr, &target, room, decoded ? const_cast<const std::uint8_t**>(decoded->extended_data) : nullptr,
            decoded ? decoded->nb_samples : 0);
        if (made < 0) return fail("its sound cannot be converted");
        place(made, run);
        return true;
    }

    // Frames before the window's start are dropped, those past this run's end kept for the next.
    void place(int made, const Run& run) {
        for (int i = 0; i < made; ++i) {
            double at = position + i;
            if (at < run.begin) continue;
            const float* sample = converted.data() + std::size_t(i) * 2;
            if (at < run.end) {
                std::copy(sample, sample + 2, run.out + std::size_t(at - run.begin) * 2);
            } else {
                if (ahead.empty()) aheadAt = at;
                ahead.insert(ahead.end(), sample, sample + 2);
            }
        }
        position += made;
    }

    // Every frame the decoder has ready; false when the window can take no more.
    bool receive(const Run& run) {
        const auto& ff = FFmpegLibrary::get();
        int rc = 0;
        while ((rc = ff.avcodec_receive_frame(codec, frame)) >= 0) {
            bool ok = take(frame, run);
            ff.av_frame_unref(frame);
            if (!ok) return false;
        }
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) ++refusedPackets;
        return true;
    }
};

std::optional<std::vector<float>> MovieSoundDecoder::read(double startSeconds, std::size_t frames,
                                                          int sampleRate) {
    std::vector<float> out(frames * 2, 0.0f);
    bool ok = begin(startSeconds, sampleRate) && (frames == 0 || readNext(out.data(), frames));
    window_.reset();
    if (!ok) return std::nullopt;
    return out;
}

bool MovieSoundDecoder::begin(double startSeconds, int sampleRate) {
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
        w.fail("its sound's decoder cannot be opened");
        failure_ = w.why;
        w.finished = true;
        return false;
    }
    w.usable = true;
    failure_.clear();
    return true;
}

bool MovieSoundDecoder::readNext(float* out, std::size_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    if (!window_) {
        failure_ = "no window was begun";
        return false;
    }
    if (frames == 0) return !window_->failed;
    Window& w = *window_;
    const auto& ff = FFmpegLibrary::get();
    AVFormatContext* format = file_->context();
    Window::Run run{out, double(w.cursor), double(w.cursor + frames),
                    av_q2d(format->streams[stream_]->time_base), file_->streamStartSeconds(stream_)};
    w.takeAhead(run);
    while (w.usable && !w.finished && (!w.positioned || w.position < run.end)) {
        if (int rc = ff.av_read_frame(format, w.packet); rc < 0) {
            // Short of its end the file is cut or unreadable: silence would pass for the rest of the sound.
            if (auto stopped = file_->readStopped(rc); !stopped.empty()) w.fail(stopped);
            ff.avcodec_send_packet(w.codec, nullptr);
            w.receive(run);
            w.take(nullptr, run);
            w.finished = true;
            if (w.decodedFrames == 0 && w.refusedPackets > 0)
                w.fail("not one of its sound's packets decodes");
            break;
        }
        bool ours = w.packet->stream_index == stream_;
        // A damaged packet is skipped; the count tells a stream that is all damage.
        if (ours && ff.avcodec_send_packet(w.codec, w.packet) < 0) ++w.refusedPackets;
        ff.av_packet_unref(w.packet);
        if (ours && !w.receive(run)) w.finished = true;
    }
    w.cursor += frames;
    if (w.failed) failure_ = w.why;
    return !w.failed;
}

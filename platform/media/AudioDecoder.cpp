/*
 * Reads sounds held in memory through FFmpeg, either to learn their length and format or to turn
 * them into interleaved 16-bit samples of a wanted rate and channel count. A Reader opens the
 * container over the caller's bytes and hands decoded frames one by one to a callback; for
 * decoding, that callback passes them to a Converter, which appends to the output and must be
 * flushed at the end. Rate, channels and length are checked against fixed limits at each stage,
 * before memory is set aside for them. FFmpeg must be known to be loaded before either helper is
 * made, since even their destructors call it.
 */
#include "platform/media/AudioDecoder.h"

#include "platform/media/FFmpegLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Plain audio containers only: playlist or concatenating demuxers would open other files or URLs.
constexpr const char* kFormatWhitelist = "wav,w64,mp3,mov,aac,caf,ogg,flac,aiff,amr";
constexpr int kIOBufferSize = 32 * 1024;

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// The header's claims, checked before any decoder or stream analysis is set up for them. Values a header
// leaves open (0) are checked once the decoder knows them.
std::string headerProblem(const AVFormatContext& format) {
    // Each audio stream is checked, not just the one chosen later, because stream analysis may
    // open decoders for any of them.
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVCodecParameters& par = *format.streams[i]->codecpar;
        if (par.codec_type != AVMEDIA_TYPE_AUDIO) continue;
        // A zero is replaced by a value that passes, so that only what the header states can fail.
        int rate = par.sample_rate != 0 ? par.sample_rate : AudioDecoder::kMinSampleRate;
        int channels = par.ch_layout.nb_channels != 0 ? par.ch_layout.nb_channels : 1;
        std::string problem = AudioDecoder::formatProblem(rate, channels);
        if (!problem.empty()) return problem;
        if (par.bits_per_coded_sample < 0 || par.bits_per_coded_sample > AudioDecoder::kMaxBitsPerSample)
            return std::to_string(par.bits_per_coded_sample) + " bits per sample out of range";
    }
    return {};
}

// A view of the caller's bytes, which must outlive the Reader. The position stays between 0 and
// size.
struct MemoryInput {
    const std::uint8_t* data = nullptr;
    std::int64_t size = 0;
    std::int64_t pos = 0;
};

int readInput(void* opaque, std::uint8_t* buffer, int bufferSize) {
    auto* in = static_cast<MemoryInput*>(opaque);
    std::int64_t left = in->size - in->pos;
    // FFmpeg expects the end as this code, not as a count of 0. Reading 70000 bytes in blocks of
    // 32768 gives 32768, 32768 and 4464, then the end.
    if (left <= 0) return AVERROR_EOF;
    int n = int(std::min<std::int64_t>(left, bufferSize));
    std::memcpy(buffer, in->data + in->pos, std::size_t(n));
    in->pos += n;
    return n;
}

std::int64_t seekInput(void* opaque, std::int64_t offset, int whence) {
    auto* in = static_cast<MemoryInput*>(opaque);
    // The force flag is combined with the whence value and has to go before the comparisons below.
    // A size query answers without moving the position.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return in->size;
    std::int64_t base;
    switch (whence) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = in->pos;
        break;
    case SEEK_END:
        base = in->size;
        break;
    default:
        return AVERROR(EINVAL);
    }
    // Limiting the offset first keeps the sum from overflowing. With size 1000 and position 900, a
    // step of 200 passes here, but its target of 1100 is refused below and the position stays at
    // 900. A target equal to size is allowed; the next read then reports the end.
    if (offset > in->size || offset < -in->size) return AVERROR(EINVAL);
    std::int64_t target = base + offset;
    if (target < 0 || target > in->size) return AVERROR(EINVAL);
    in->pos = target;
    return target;
}

// One open sound: the container read from memory and the decoder of its best audio stream. Made only once
// FFmpeg is known to be loaded.
class Reader {
public:
    Reader() = default;
    // Not copyable: io_ holds the address of input_, and the destructor frees what the pointers
    // own.
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    // Also cleans up after an open that failed halfway, since the FFmpeg free functions accept
    // pointers that are still null.
    ~Reader() {
        const auto& ff = FFmpegLibrary::get();
        ff.av_frame_free(&frame_);
        ff.av_packet_free(&packet_);
        ff.avcodec_free_context(&codec_);
        ff.avformat_close_input(&format_);
        // With custom input, closing the container leaves io_ to its maker. The buffer is freed
        // through io_ because FFmpeg may have replaced the one allocated in open.
        if (io_) {
            ff.av_freep(&io_->buffer);
            ff.avio_context_free(&io_);
        }
    }

    bool open(const Data& bytes, std::string& error) {
        const auto& ff = FFmpegLibrary::get();
        if (bytes.empty()) {
            error = "empty data";
            return false;
        }
        input_ = {bytes.data(), std::int64_t(bytes.size()), 0};
        auto* buffer = static_cast<std::uint8_t*>(ff.av_malloc(kIOBufferSize));
        if (!buffer) {
            error = "out of memory";
            return false;
        }
        // The 0 and the null write callback make the input read-only.
        io_ = ff.avio_alloc_context(buffer, kIOBufferSize, 0, &input_, readInput, nullptr, seekInput);
        if (!io_) {
            // No context owns the buffer yet, so the destructor would not find it.
            ff.av_free(buffer);
            error = "out of memory";
            return false;
        }
        format_ = ff.avformat_alloc_context();
        if (!format_) {
            error = "out of memory";
            return false;
        }
        // The input has to be in place before the container is opened, as no file name is given.
        format_->pb = io_;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        AVDictionary* options = nullptr;
        ff.av_dict_set(&options, "format_whitelist", kFormatWhitelist, 0);
        // The sound itself arrives through pb, so the protocol list concerns only what a demuxer
        // opens on its own.
        ff.av_dict_set(&options, "protocol_whitelist", "file", 0);
        int rc = ff.avformat_open_input(&format_, nullptr, nullptr, &options); // frees format_ on failure
        // FFmpeg leaves the options it did not use in the dictionary, so it is freed on success
        // and failure alike.
        ff.av_dict_free(&options);
        if (rc < 0) {
            error = "not a sound file (" + FFmpegLibrary::get().errorText(rc) + ")";
            return false;
        }
        error = headerProblem(*format_);
        if (!error.empty()) return false;
        rc = ff.findStreamInfo(format_);
        if (rc < 0) {
            error = "unreadable stream information (" + FFmpegLibrary::get().errorText(rc) + ")";
            return false;
        }
        const AVCodec* decoder = nullptr;
        stream_ = ff.av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        // A negative index is an error code, which tells a sound whose codec has no decoder from a
        // file without audio.
        if (stream_ < 0 || !decoder) {
            error = stream_ == AVERROR_DECODER_NOT_FOUND ? "no decoder for its audio" : "no audio stream";
            return false;
        }
        codec_ = ff.avcodec_alloc_context3(decoder);
        if (!codec_ || ff.avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar) < 0) {
            error = "unusable codec parameters";
            return false;
        }
        rc = ff.avcodec_open2(codec_, decoder, nullptr);
        if (rc < 0) {
            error = "cannot open its decoder (" + FFmpegLibrary::get().errorText(rc) + ")";
            return false;
        }
        if (codec_->sample_rate <= 0 || codec_->ch_layout.nb_channels <= 0) {
            error = "no sample rate or channels";
            return false;
        }
        // The opened decoder knows values that the header may have left at 0, so the limits are
        // applied again. Success leaves error empty, which receive relies on later.
        error = AudioDecoder::formatProblem(codec_->sample_rate, codec_->ch_layout.nb_channels);
        return error.empty();
    }

    // Valid only after open has succeeded. The stream's own length is preferred, then the
    // container's; -1 tells probe to count samples instead.
    AudioDecoder::Info info() const {
        const auto& ff = FFmpegLibrary::get();
        AudioDecoder::Info info;
        info.sampleRate = codec_->sample_rate;
        info.channels = codec_->ch_layout.nb_channels;
        info.formatName = format_->iformat ? format_->iformat->name : "";
        const AVStream* stream = format_->streams[stream_];
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
            // Stream lengths count time_base units: 441000 units of 1/44100 s are 10 s. The
            // container's length counts microseconds.
            info.duration = double(stream->duration) * av_q2d(stream->time_base);
        } else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
            info.duration = double(format_->duration) / AV_TIME_BASE;
        } else {
            info.duration = -1; // unknown
        }
        if (!std::isfinite(info.duration)) info.duration = -1;
        // Uncompressed samples cannot last longer than the bytes present hold, whatever the header says.
        const AVCodecParameters& par = *stream->codecpar;
        // Compressed codecs give 0 bits and keep their length. For 16-bit stereo at 44100 Hz,
        // 176400 bytes hold 44100 frames, so a header claiming 60 s is cut to 1 s.
        if (int bits = ff.av_get_exact_bits_per_sample(par.codec_id); bits > 0 && info.duration > 0) {
            double frames = double(input_.size) * 8 / (double(bits) * info.channels);
            info.duration = std::min(info.duration, frames / info.sampleRate);
        }
        return info;
    }

    // Feeds every decoded frame to `sink` until the end; false with the reason when nothing decodes or
    // `sink` refuses a frame. Damaged packets are skipped, as players do.
    bool decodeAll(const std::function<bool(const AVFrame&)>& sink, std::string& error) {
        const auto& ff = FFmpegLibrary::get();
        // Reading runs to the end of the container, so a Reader serves one call of this method.
        packet_ = ff.av_packet_alloc();
        frame_ = ff.av_frame_alloc();
        if (!packet_ || !frame_) {
            error = "out of memory";
            return false;
        }
        int rc;
        // Any negative result ends the loop, a read error as well as the end of the file; what was
        // decoded so far still counts.
        while ((rc = ff.av_read_frame(format_, packet_)) >= 0) {
            if (packet_->stream_index == stream_) {
                rc = ff.avcodec_send_packet(codec_, packet_);
                // Invalid data does not stop the reading, and EAGAIN asks for frames to be fetched
                // first, which receive does next. Other errors are final.
                if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
                    ff.av_packet_unref(packet_);
                    error = "decoding failed (" + FFmpegLibrary::get().errorText(rc) + ")";
                    return false;
                }
                if (!receive(sink, error)) {
                    ff.av_packet_unref(packet_);
                    return false;
                }
            }
            ff.av_packet_unref(packet_);
        }
        // A null packet tells the decoder that the input is over, so that the next receive gets
        // the frames it still held back.
        ff.avcodec_send_packet(codec_, nullptr);
        if (!receive(sink, error)) return false;
        // A sound with no frames and no counted damage passes as an empty one.
        if (frames_ == 0 && damaged_ > 0) {
            error = "no audio could be decoded";
            return false;
        }
        return true;
    }

private:
    // Takes frames until the decoder wants more input or has ended; both count as success.
    bool receive(const std::function<bool(const AVFrame&)>& sink, std::string& error) {
        const auto& ff = FFmpegLibrary::get();
        for (;;) {
            int rc = ff.avcodec_receive_frame(codec_, frame_);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) {
                if (rc == AVERROR_INVALIDDATA) {
                    ++damaged_;
                    continue;
                }
                error = "decoding failed (" + FFmpegLibrary::get().errorText(rc) + ")";
                return false;
            }
            ++frames_;
            bool ok = sink(*frame_);
            // The frame's buffers are given up here, so a sink must use or copy the samples during
            // its call.
            ff.av_frame_unref(frame_);
            if (!ok) {
                // A sink that refuses without a reason has hit the length limit; a reason it has
                // set is kept.
                if (error.empty()) error = AudioDecoder::tooLongReason();
                return false;
            }
        }
    }

    MemoryInput input_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    long frames_ = 0;
    long damaged_ = 0;
};

// Converts decoded frames to interleaved 16-bit PCM of one rate and channel count. Mono is copied to every
// channel at full level, as players do (a rematrix would lower it by 3 dB). Made only once FFmpeg is known
// to be loaded.
class Converter {
public:
    // At most `maxSamples` samples are made in all; more is refused before it is allocated.
    Converter(int sampleRate, int channels, std::size_t maxSamples)
        : rate_(sampleRate), channels_(channels), maxSamples_(maxSamples) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        const auto& ff = FFmpegLibrary::get();
        ff.swr_free(&swr_);
        ff.av_channel_layout_uninit(&inLayout_);
    }

    bool add(const AVFrame& frame, std::vector<std::int16_t>& out, std::string& error) {
        if (!configure(frame, out, error)) return false;
        return convert(frame.extended_data, frame.nb_samples, out, error);
    }

    // The resampler holds back some samples while it waits for more input; this fetches them.
    // Without a resampler nothing is waiting.
    bool flush(std::vector<std::int16_t>& out, std::string& error) {
        return !swr_ || convert(nullptr, 0, out, error);
    }

private:
    // The input format may change within a stream; the converter follows it.
    bool configure(const AVFrame& frame, std::vector<std::int16_t>& out, std::string& error) {
        const auto& ff = FFmpegLibrary::get();
        AVChannelLayout layout{};
        // The resampler needs a definite layout, so a bare channel count gets the default one for
        // that number, and at least mono.
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels <= 0) {
            ff.av_channel_layout_default(&layout, std::max(1, frame.ch_layout.nb_channels));
        } else if (ff.av_channel_layout_copy(&layout, &frame.ch_layout) < 0) {
            error = "out of memory";
            return false;
        }
        // Checked before a resampler is set up for it: the format may change at any frame.
        std::string problem = AudioDecoder::formatProblem(frame.sample_rate, layout.nb_channels);
        if (problem.empty() && ff.av_get_bytes_per_sample(AVSampleFormat(frame.format)) <= 0)
            problem = "unknown sample format";
        if (!problem.empty()) {
            // A copied layout may own memory, so each path that does not store it in inLayout_
            // must release it.
            ff.av_channel_layout_uninit(&layout);
            error = problem;
            return false;
        }
        // The usual case: the format equals the last frame's and the resampler goes on with its
        // state intact.
        if (swr_ && frame.sample_rate == inRate_ && frame.format == inFormat_ &&
            ff.av_channel_layout_compare(&layout, &inLayout_) == 0) {
            ff.av_channel_layout_uninit(&layout);
            return true;
        }
        if (swr_) {
            // The format changed within the stream: what the old converter holds comes first.
            if (!convert(nullptr, 0, out, error)) return false;
        }
        ff.swr_free(&swr_);
        ff.av_channel_layout_uninit(&inLayout_);
        // This hands over whatever the layout owns, so it is not released again below.
        inLayout_ = layout;
        inRate_ = frame.sample_rate;
        inFormat_ = frame.format;
        // Mono stays mono in the resampler and is spread by convert; other layouts are mixed to
        // channels_ by the resampler itself.
        swrChannels_ = inLayout_.nb_channels == 1 ? 1 : channels_;
        AVChannelLayout outLayout{};
        ff.av_channel_layout_default(&outLayout, swrChannels_);
        int rc = ff.swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_S16, rate_, &inLayout_,
                                        AVSampleFormat(inFormat_), inRate_, 0, nullptr);
        ff.av_channel_layout_uninit(&outLayout);
        if (rc < 0 || (rc = ff.swr_init(swr_)) < 0) {
            error = "cannot convert its samples (" + FFmpegLibrary::get().errorText(rc) + ")";
            ff.swr_free(&swr_);
            return false;
        }
        return true;
    }

    bool convert(std::uint8_t* const* input, int count, std::vector<std::int16_t>& out, std::string& error) {
        const auto& ff = FFmpegLibrary::get();
        // An upper bound per channel that includes samples held from earlier calls. A null input
        // with count 0 drains those.
        int room = ff.swr_get_out_samples(swr_, count);
        if (room < 0) {
            error = "cannot convert its samples (" + FFmpegLibrary::get().errorText(room) + ")";
            return false;
        }
        if (room == 0) return true;
        std::size_t start = out.size();
        // The bound must fit, not just the final count: with a limit of 1000, 900 samples present
        // and room for 60 stereo frames, 120 exceeds the 100 left and is refused. The inner min
        // keeps the unsigned subtraction from wrapping.
        if (std::size_t(room) * std::size_t(channels_) > maxSamples_ - std::min(start, maxSamples_)) {
            error = AudioDecoder::tooLongReason();
            return false;
        }
        // Sized for channels_ even when the resampler makes mono, which leaves space to spread the
        // samples in place.
        out.resize(start + std::size_t(room) * std::size_t(channels_));
        auto* target = reinterpret_cast<std::uint8_t*>(out.data() + start);
        int made = ff.swr_convert(swr_, &target, room, const_cast<const std::uint8_t**>(input), count);
        if (made < 0) {
            out.resize(start);
            error = "cannot convert its samples (" + FFmpegLibrary::get().errorText(made) + ")";
            return false;
        }
        if (swrChannels_ == 1 && channels_ > 1) {
            // Spread the mono samples, back to front so none is overwritten before it is read.
            std::int16_t* frames = out.data() + start;
            // For two mono samples a, b and two channels, b goes to places 2 and 3 first, then a
            // to 0 and 1.
            for (int i = made - 1; i >= 0; --i) {
                std::int16_t value = frames[i];
                for (int c = 0; c < channels_; ++c)
                    frames[std::size_t(i) * std::size_t(channels_) + std::size_t(c)] = value;
            }
        }
        // Drops the part of the reserved room that was not filled.
        out.resize(start + std::size_t(made) * std::size_t(channels_));
        return true;
    }

    int rate_;
    int channels_;
    std::size_t maxSamples_;
    int swrChannels_ = 0;
    SwrContext* swr_ = nullptr;
    AVChannelLayout inLayout_{};
    int inRate_ = 0;
    int inFormat_ = -1;
};

} // namespace

// An empty string means the format is accepted. Headers, opened decoders, single frames and the
// requested output all pass through this check.
std::string AudioDecoder::formatProblem(int sampleRate, int channels) {
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate)
        return "sample rate " + std::to_string(sampleRate) + " Hz out of range";
    if (channels <= 0 || channels > kMaxChannels) return std::to_string(channels) + " channels out of range";
    return {};
}

std::string AudioDecoder::tooLongReason() {
    return "longer than " + std::to_string(int(kMaxDuration / 60)) + " minutes";
}

std::optional<AudioDecoder::Info> AudioDecoder::probe(const Data& bytes, std::string* error) {
    // Tested before a Reader exists, because its methods and destructor call FFmpeg.
    if (!FFmpegLibrary::get().available()) {
        setError(error, FFmpegLibrary::kUnavailable);
        return std::nullopt;
    }
    Reader reader;
    std::string reason;
    if (!reader.open(bytes, reason)) {
        setError(error, reason);
        return std::nullopt;
    }
    Info info = reader.info();
    if (info.duration < 0) {
        // The header does not say; count the decoded samples.
        double seconds = 0;
        bool ok = reader.decodeAll(
            [&](const AVFrame& frame) {
                // Each frame counts at its own rate, as the rate may change within a stream.
                // Counting stops once the limit is passed.
                if (frame.sample_rate > 0) seconds += double(frame.nb_samples) / frame.sample_rate;
                return seconds <= kMaxDuration;
            },
            reason);
        if (!ok) {
            setError(error, reason);
            return std::nullopt;
        }
        info.duration = seconds;
    }
    if (info.duration > kMaxDuration) {
        setError(error, tooLongReason());
        return std::nullopt;
    }
    return info;
}

std::optional<AudioDecoder::PCM> AudioDecoder::decode(const Data& bytes, int sampleRate, int channels,
                                                      std::string* error) {
    if (std::string problem = formatProblem(sampleRate, channels); !problem.empty()) {
        setError(error, "bad output format (" + problem + ")");
        return std::nullopt;
    }
    if (!FFmpegLibrary::get().available()) {
        setError(error, FFmpegLibrary::kUnavailable);
        return std::nullopt;
    }
    Reader reader;
    std::string reason;
    if (!reader.open(bytes, reason)) {
        setError(error, reason);
        return std::nullopt;
    }
    PCM pcm;
    pcm.sampleRate = sampleRate;
    pcm.channels = channels;
    // Counts single samples, not frames: one second of 44100 Hz stereo takes 88200.
    const std::size_t limit = std::size_t(kMaxDuration * sampleRate) * std::size_t(channels);
    Converter converter(sampleRate, channels, limit);
    bool ok = reader.decodeAll(
        [&](const AVFrame& frame) {
            // The same reason string is passed to decodeAll, so the converter's message survives
            // the refusal.
            if (!converter.add(frame, pcm.samples, reason)) return false;
            return pcm.samples.size() <= limit;
        },
        reason);
    // Only after all frames are in; the samples fetched here fall under the same limit.
    if (ok) ok = converter.flush(pcm.samples, reason);
    if (!ok) {
        setError(error, reason);
        return std::nullopt;
    }
    return pcm;
}

#include "platform/media/MovieFrameDecoder.h"

#include "platform/media/FFmpegLibrary.h"
#include "platform/media/MovieFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace {

// Further ahead than this, seeking to the nearest key frame is cheaper than decoding every frame between.
constexpr double kFrameDecoderSeekAhead = 2.0;
// Frame times are rounded from the stream's ticks: a time this close to a frame's start counts as within it.
constexpr double kFrameDecoderTimeSlack = 1e-6;
constexpr int kFrameDecoderRowAlignment = 64;

} // namespace

MovieFrameDecoder::~MovieFrameDecoder() {
    const FFmpegLibrary* ff = FFmpegLibrary::loaded();
    if (!ff) return;
    ff->sws_freeContext(sws_);
    ff->av_frame_free(&frame_);
    ff->av_packet_free(&packet_);
    ff->avcodec_free_context(&codec_);
}

std::unique_ptr<MovieFrameDecoder> MovieFrameDecoder::open(const std::string& path, int streamIndex,
                                                           std::string* error) {
    std::string reason;
    auto file = MovieFile::open(path, &reason);
    auto fail = [&](std::string why) -> std::unique_ptr<MovieFrameDecoder> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (!file) return fail(reason);
    const MovieFile::Stream* found = nullptr;
    for (const auto& stream : file->streams()) {
        if (stream.kind == MovieFile::StreamKind::Video && (streamIndex < 0 || stream.index == streamIndex)) {
            found = &stream;
            break;
        }
    }
    if (!found) return fail("no such video stream");
    const auto& ff = FFmpegLibrary::get();
    std::unique_ptr<MovieFrameDecoder> decoder(new MovieFrameDecoder);
    decoder->stream_ = found->index;
    AVStream* stream = file->context()->streams[found->index];
    decoder->timeBase_ = av_q2d(stream->time_base);
    decoder->startSeconds_ = file->streamStartSeconds(found->index);
    const AVCodec* codec = ff.avcodec_find_decoder(stream->codecpar->codec_id);
    decoder->codec_ = ff.avcodec_alloc_context3(codec);
    decoder->packet_ = ff.av_packet_alloc();
    decoder->frame_ = ff.av_frame_alloc();
    if (!codec || !decoder->codec_ || !decoder->packet_ || !decoder->frame_ ||
        ff.avcodec_parameters_to_context(decoder->codec_, stream->codecpar) < 0)
        return fail("cannot set up its decoder");
    decoder->codec_->thread_count =
        MovieFile::decoderThreadCount(stream->codecpar->width, stream->codecpar->height);
    // A stream may change its picture size midway; the decoder refuses frames past the bound, which allows
    // its own padding (convert() holds the shown picture to kMaxPicturePixels).
    decoder->codec_->max_pixels = MovieFile::kMaxDecodedPixels;
    if (ff.avcodec_open2(decoder->codec_, codec, nullptr) < 0) return fail("cannot open its decoder");
    // Only this stream's packets are wanted.
    for (unsigned i = 0; i < file->context()->nb_streams; ++i)
        file->context()->streams[i]->discard = int(i) == found->index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    decoder->file_ = std::move(file);
    return decoder;
}

const MovieFrameDecoder::Picture* MovieFrameDecoder::pictureAtTime(double seconds) {
    bool backwards = currentTime_ >= 0 && seconds + kFrameDecoderTimeSlack < currentTime_;
    bool farAhead = currentTime_ >= 0 && seconds > currentTime_ + kFrameDecoderSeekAhead &&
                    (!hasNext_ || seconds > nextTime_ + kFrameDecoderSeekAhead);
    if ((backwards || farAhead) && !seekTo(seconds)) return currentTime_ >= 0 ? &current_ : nullptr;
    if (!hasNext_ && !ended_) hasNext_ = decodeNext();
    // Move on while the next frame already begins at or before the time asked for.
    while (hasNext_ && (currentTime_ < 0 || nextTime_ <= seconds + kFrameDecoderTimeSlack)) {
        std::swap(current_, next_);
        currentTime_ = nextTime_;
        hasNext_ = !ended_ && decodeNext();
    }
    return currentTime_ >= 0 ? &current_ : nullptr;
}

bool MovieFrameDecoder::seekTo(double seconds) {
    const auto& ff = FFmpegLibrary::get();
    AVStream* stream = file_->context()->streams[stream_];
    auto target = std::int64_t(std::floor((seconds + startSeconds_) / timeBase_));
    if (ff.av_seek_frame(file_->context(), stream_, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        ff.av_seek_frame(file_->context(), stream_,
                         stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time,
                         AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    ff.avcodec_flush_buffers(codec_);
    ended_ = draining_ = false;
    hasNext_ = false;
    currentTime_ = -1;
    return true;
}

bool MovieFrameDecoder::decodeNext() {
    const auto& ff = FFmpegLibrary::get();
    for (;;) {
        int rc = ff.avcodec_receive_frame(codec_, frame_);
        if (rc >= 0) {
            std::int64_t pts = frame_->best_effort_timestamp;
            double time = pts == AV_NOPTS_VALUE ? (currentTime_ < 0 ? 0 : currentTime_)
                                                : double(pts) * timeBase_ - startSeconds_;
            damage_.countPicture(*frame_);
            bool ok = convert(*frame_, next_);
            ff.av_frame_unref(frame_);
            if (!ok) continue;
            nextTime_ = time;
            return true;
        }
        if (rc == AVERROR_EOF) {
            ended_ = true;
            return false;
        }
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
            ended_ = true;
            return false;
        }
        if (rc == AVERROR_INVALIDDATA) damage_.countRefusedPacket();
        if (draining_) {
            ended_ = true;
            return false;
        }
        // The decoder wants more input.
        for (;;) {
            rc = ff.av_read_frame(file_->context(), packet_);
            // Short of its end the file is cut or unreadable: the pictures after would be the last one again.
            if (rc < 0) {
                if (auto stopped = file_->readStopped(rc); !stopped.empty()) damage_.readFailed(stopped);
                ff.avcodec_send_packet(codec_, nullptr);
                draining_ = true;
                break;
            }
            bool ours = packet_->stream_index == stream_;
            // A damaged packet is skipped, as players do, and counted.
            if (ours && ff.avcodec_send_packet(codec_, packet_) < 0) damage_.countRefusedPacket();
            ff.av_packet_unref(packet_);
            if (ours) break;
        }
    }
}

CGSize MovieFrameDecoder::pictureSizeFor(int width, int height) const {
    if (fit_.width < 1 || fit_.height < 1 || (width <= fit_.width && height <= fit_.height))
        return CGSizeMake(width, height);
    const double scale = std::min(fit_.width / width, fit_.height / height);
    return CGSizeMake(std::max(1.0, std::round(width * scale)), std::max(1.0, std::round(height * scale)));
}

bool MovieFrameDecoder::convert(const AVFrame& frame, Picture& picture) {
    if (frame.width <= 0 || frame.height <= 0 || frame.width > MovieFile::kMaxPictureSide ||
        frame.height > MovieFile::kMaxPictureSide ||
        long(frame.width) * long(frame.height) > MovieFile::kMaxPicturePixels)
        return false;
    const auto& ff = FFmpegLibrary::get();
    const CGSize size = pictureSizeFor(frame.width, frame.height);
    const int width = int(size.width), height = int(size.height);
    // Straight from the decoder's planes to the shown size: no full-size picture is made on the way.
    sws_ = ff.sws_getCachedContext(sws_, frame.width, frame.height, AVPixelFormat(frame.format), width,
                                   height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) return false;
    picture.width = width;
    picture.height = height;
    // The scaler's vector code writes whole blocks: rows aligned, and room after the last one.
    picture.stride =
        (width * 4 + kFrameDecoderRowAlignment - 1) / kFrameDecoderRowAlignment * kFrameDecoderRowAlignment;
    picture.pixels.resize(std::size_t(picture.stride) * std::size_t(picture.height + 1));
    std::uint8_t* planes[4] = {picture.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {picture.stride, 0, 0, 0};
    return ff.sws_scale(sws_, frame.data, frame.linesize, 0, frame.height, planes, strides) == height;
}

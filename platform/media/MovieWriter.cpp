#include "platform/media/MovieWriter.h"

#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/media/FFmpegLibrary.h"
#include "platform/media/MovieFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <libyuv/convert.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Two seconds of pictures between key frames: a player seeks within that.
constexpr int kMovieWriterKeyFrameSeconds = 2;
// Above this many pixels a picture, x264's frame threads (each holding its own pictures and their look-ahead)
// would take gigabytes: such movies are encoded with slice threads, all on one picture at a time, and a
// short look-ahead. The bit rate control then sees 4 pictures ahead instead of 10 to 40 (each one more holds
// about 26 MB at 3840x2160), and no B-picture is kept as a reference (a pyramid holds more whole pictures at
// once, about 90 MB at 3840x2160).
constexpr long kMovieWriterFrameThreadPixels = 1920L * 1080L;
constexpr const char* kMovieWriterLargeParams = "rc-lookahead=4:b-pyramid=none";

std::int32_t fixed16(double v) {
    return std::int32_t(std::lround(v * 65536.0));
}

} // namespace

MovieWriter::~MovieWriter() {
    discard();
}

void MovieWriter::discard() {
    joinSoundWorker();
    // A writer that never opened holds nothing of FFmpeg's, and its end must not load FFmpeg to free nothing.
    if (const FFmpegLibrary* ff = FFmpegLibrary::loaded()) {
        for (AVPacket*& packet : heldSound_)
            ff->av_packet_free(&packet);
        ff->sws_freeContext(sws_);
        ff->av_frame_free(&picture_);
        ff->av_packet_free(&packet_);
        ff->avcodec_free_context(&video_);
        ff->avcodec_free_context(&sound_);
        if (format_) {
            if (format_->pb) ff->avio_closep(&format_->pb);
            ff->avformat_free_context(format_);
        }
    }
    heldSound_.clear();
    sws_ = nullptr;
    format_ = nullptr;
    if (!temp_.empty()) std::remove(temp_.c_str());
    temp_.clear();
}

bool MovieWriter::open(const std::string& path, const Settings& settings, std::string* error) {
    std::string reason;
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        discard();
        failed_ = true;
        return false;
    };
    const auto& ff = FFmpegLibrary::get();
    if (!ff.available()) return fail(FFmpegLibrary::kUnavailable);
    settings_ = settings;
    path_ = path;
    // A temporary named as the atomic writes name theirs, so a killed export's file is cleaned up with them.
    temp_ = FileSystem::temporaryPathBeside(path);
    std::string url = "file:" + temp_;
    int rc = ff.avformat_alloc_output_context2(&format_, nullptr, settings.container.c_str(), url.c_str());
    if (rc < 0 || !format_) return fail("no muxer \"" + settings.container + "\"");
    if (settings.width > 0 && !addVideoStream(reason)) return fail(reason);
    if (settings.sound && !addSoundStream(reason)) return fail(reason);
    packet_ = ff.av_packet_alloc();
    if (!packet_) return fail("out of memory");
    rc = ff.avio_open(&format_->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) return fail("cannot create \"" + temp_ + "\" (" + FFmpegLibrary::get().errorText(rc) + ")");
    AVDictionary* options = nullptr;
    if (settings.fastStart) ff.av_dict_set(&options, "movflags", "+faststart", 0);
    rc = ff.avformat_write_header(format_, &options);
    ff.av_dict_free(&options);
    if (rc < 0) return fail("cannot start the file (" + FFmpegLibrary::get().errorText(rc) + ")");
    headerWritten_ = true;
    return true;
}

bool MovieWriter::addVideoStream(std::string& error) {
    const auto& ff = FFmpegLibrary::get();
    const AVCodec* codec = ff.avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        error = "no H.264 encoder";
        return false;
    }
    videoStream_ = ff.avformat_new_stream(format_, nullptr);
    video_ = ff.avcodec_alloc_context3(codec);
    picture_ = ff.av_frame_alloc();
    if (!videoStream_ || !video_ || !picture_) {
        error = "out of memory";
        return false;
    }
    video_->width = settings_.width;
    video_->height = settings_.height;
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->time_base = AVRational{1, settings_.timeScale > 0 ? settings_.timeScale : settings_.frameRate};
    video_->framerate = AVRational{settings_.frameRate, 1};
    video_->gop_size = settings_.frameRate * kMovieWriterKeyFrameSeconds;
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // As many encoding threads as the machine has, as the ffmpeg tool runs x264 (the library's default is
    // one); x264's threaded output is the same picture for picture.
    video_->thread_count = 0;
    ff.av_opt_set(video_->priv_data, "preset", settings_.x264Preset.c_str(), 0);
    if (long(settings_.width) * long(settings_.height) > kMovieWriterFrameThreadPixels) {
        video_->thread_type = FF_THREAD_SLICE;
        ff.av_opt_set(video_->priv_data, "x264-params", kMovieWriterLargeParams, 0);
    }
    if (settings_.videoBitRate > 0)
        video_->bit_rate = settings_.videoBitRate;
    else
        ff.av_opt_set(video_->priv_data, "crf", std::to_string(settings_.x264Quality).c_str(), 0);
    int rc = ff.avcodec_open2(video_, codec, nullptr);
    if (rc < 0) {
        error = "cannot open the H.264 encoder (" + FFmpegLibrary::get().errorText(rc) + ")";
        return false;
    }
    ff.avcodec_parameters_from_context(videoStream_->codecpar, video_);
    videoStream_->time_base = video_->time_base;
    videoStream_->avg_frame_rate = video_->framerate;
    if (!CGAffineTransformIsIdentity(settings_.transform)) {
        auto* matrix = reinterpret_cast<std::int32_t*>(
            ff.av_stream_new_side_data(videoStream_, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
        if (matrix) {
            const CGAffineTransform& t = settings_.transform;
            std::int32_t values[9] = {fixed16(t.a),  fixed16(t.b),  0,      fixed16(t.c), fixed16(t.d), 0,
                                      fixed16(t.tx), fixed16(t.ty), 1 << 30};
            std::copy(values, values + 9, matrix);
        }
    }
    picture_->format = video_->pix_fmt;
    picture_->width = video_->width;
    picture_->height = video_->height;
    if (ff.av_frame_get_buffer(picture_, 0) < 0) {
        error = "out of memory";
        return false;
    }
    return true;
}

bool MovieWriter::addSoundStream(std::string& error) {
    const auto& ff = FFmpegLibrary::get();
    const AVCodec* codec = ff.avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        error = "no AAC encoder";
        return false;
    }
    soundStream_ = ff.avformat_new_stream(format_, nullptr);
    sound_ = ff.avcodec_alloc_context3(codec);
    if (!soundStream_ || !sound_) {
        error = "out of memory";
        return false;
    }
    sound_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    sound_->sample_rate = settings_.sampleRate;
    sound_->bit_rate = settings_.soundBitRate;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    ff.av_channel_layout_copy(&sound_->ch_layout, &stereo);
    sound_->time_base = AVRational{1, settings_.sampleRate};
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) sound_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = ff.avcodec_open2(sound_, codec, nullptr);
    if (rc < 0) {
        error = "cannot open the AAC encoder (" + FFmpegLibrary::get().errorText(rc) + ")";
        return false;
    }
    ff.avcodec_parameters_from_context(soundStream_->codecpar, sound_);
    soundStream_->time_base = sound_->time_base;
    return true;
}

bool MovieWriter::encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, bool keepForLater,
                         AVPacket* packet) {
    const auto& ff = FFmpegLibrary::get();
    if (ff.avcodec_send_frame(codec, frame) < 0) return false;
    for (;;) {
        int rc = ff.avcodec_receive_packet(codec, packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return false;
        // Without a duration the last picture would not count in the track's length.
        if (codec == video_)
            packet->duration =
                settings_.timeScale > 0 ? std::max(1, settings_.timeScale / settings_.frameRate) : 1;
        ff.av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (keepForLater) {
            AVPacket* held = ff.av_packet_clone(packet);
            ff.av_packet_unref(packet);
            if (!held) return false;
            std::lock_guard lock(heldSoundMutex_);
            heldSound_.push_back(held);
            heldSoundChanged_.notify_all();
            continue;
        }
        if (stream == videoStream_ && !writeHeldSoundUpTo(double(packet->dts) * av_q2d(stream->time_base))) {
            ff.av_packet_unref(packet);
            return false;
        }
        rc = ff.av_interleaved_write_frame(format_, packet); // takes the packet's reference
        if (rc < 0) return false;
        // A picture written: the flush at the end is a step at a time too.
        if (stream == videoStream_) DispatchQueue::noteProgress();
    }
}

bool MovieWriter::writeHeldSoundUpTo(double seconds) {
    const auto& ff = FFmpegLibrary::get();
    for (;;) {
        AVPacket* packet = nullptr;
        {
            // The sound's worker runs far ahead of the pictures: only the first ones may wait for it.
            std::unique_lock lock(heldSoundMutex_);
            heldSoundChanged_.wait(lock, [&] { return heldSoundNext_ < heldSound_.size() || soundEncoded_; });
            if (heldSoundNext_ == heldSound_.size()) return !soundFailed_;
            packet = heldSound_[heldSoundNext_];
            if (double(packet->dts) * av_q2d(soundStream_->time_base) > seconds) return true;
            heldSound_[heldSoundNext_++] = nullptr;
        }
        int rc = ff.av_interleaved_write_frame(format_, packet);
        ff.av_packet_free(&packet);
        if (rc < 0) return false;
    }
}

void MovieWriter::joinSoundWorker() {
    if (soundWorker_.joinable()) soundWorker_.join();
}

bool MovieWriter::addSound(const std::vector<float>& samples) {
    if (failed_ || !sound_ || soundWorker_.joinable()) return false;
    if (!videoStream_) {
        if (!encodeSound(samples, packet_)) failed_ = true;
        return !failed_;
    }
    // With pictures the sound waits to interleave with them: it is encoded beside them, on a worker with a
    // packet of its own, and they take it as far as their times reach (see writeHeldSoundUpTo).
    soundEncoded_ = false;
    soundWorker_ = std::thread([this, samples] {
        const auto& ff = FFmpegLibrary::get();
        AVPacket* packet = ff.av_packet_alloc();
        const bool ok = packet && encodeSound(samples, packet);
        ff.av_packet_free(&packet);
        std::lock_guard lock(heldSoundMutex_);
        soundFailed_ = !ok;
        soundEncoded_ = true;
        heldSoundChanged_.notify_all();
    });
    return true;
}

bool MovieWriter::encodeSound(const std::vector<float>& samples, AVPacket* packet) {
    const auto& ff = FFmpegLibrary::get();
    int frameSize = sound_->frame_size > 0 ? sound_->frame_size : 1024;
    std::size_t total = samples.size() / 2;
    AVFrame* frame = ff.av_frame_alloc();
    if (!frame) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < total; done += std::size_t(frameSize)) {
        int count = int(std::min<std::size_t>(std::size_t(frameSize), total - done));
        frame->format = sound_->sample_fmt;
        frame->sample_rate = sound_->sample_rate;
        frame->nb_samples = count;
        ff.av_channel_layout_copy(&frame->ch_layout, &sound_->ch_layout);
        if (ff.av_frame_get_buffer(frame, 0) < 0) {
            ok = false;
            break;
        }
        auto* left = reinterpret_cast<float*>(frame->data[0]);
        auto* right = reinterpret_cast<float*>(frame->data[1]);
        for (int i = 0; i < count; ++i) {
            left[i] = samples[(done + std::size_t(i)) * 2];
            right[i] = samples[(done + std::size_t(i)) * 2 + 1];
        }
        frame->pts = std::int64_t(done);
        // Without pictures the sound goes straight to the file; with them it waits to interleave.
        ok = encode(sound_, soundStream_, frame, videoStream_ != nullptr, packet);
        ff.av_frame_unref(frame);
    }
    ff.av_frame_free(&frame);
    return ok && encode(sound_, soundStream_, nullptr, videoStream_ != nullptr, packet);
}

MoviePicture::~MoviePicture() {
    if (const FFmpegLibrary* ff = FFmpegLibrary::loaded()) ff->av_frame_free(&frame_);
}

bool MoviePicture::convert(const std::uint8_t* bgra, int stride, int width, int height, bool rgbaOrder) {
    const auto& ff = FFmpegLibrary::get();
    if (!ff.available() || width <= 0 || height <= 0 || width % 2 || height % 2) return false;
    if (frame_ && (frame_->width != width || frame_->height != height)) ff.av_frame_free(&frame_);
    if (!frame_) {
        frame_ = ff.av_frame_alloc();
        if (!frame_) return false;
        frame_->format = AV_PIX_FMT_YUV420P;
        frame_->width = width;
        frame_->height = height;
        if (ff.av_frame_get_buffer(frame_, 0) < 0) {
            ff.av_frame_free(&frame_);
            return false;
        }
    }
    // The encoder may still hold the last picture's memory: then this one gets its own.
    if (ff.av_frame_make_writable(frame_) < 0) return false;
    // libyuv's BT.601 video range, as the encoder takes it (its names read the bytes of a little-endian
    // word: its "ABGR" is RGBA in memory, its "ARGB" BGRA). libswscale's RGB input is plain C, several times
    // as slow.
    const auto convert = rgbaOrder ? libyuv::ABGRToI420 : libyuv::ARGBToI420;
    return convert(bgra, stride, frame_->data[0], frame_->linesize[0], frame_->data[1], frame_->linesize[1],
                   frame_->data[2], frame_->linesize[2], width, height) == 0;
}

bool MovieWriter::addPicture(const std::uint8_t* bgra, int stride, std::int64_t time, bool rgbaOrder) {
    if (failed_ || !video_) return false;
    if (!converted_.convert(bgra, stride, video_->width, video_->height, rgbaOrder)) {
        failed_ = true;
        return false;
    }
    return addConvertedPicture(converted_, time);
}

bool MovieWriter::addConvertedPicture(MoviePicture& picture, std::int64_t time) {
    if (failed_ || !video_) return false;
    AVFrame* frame = picture.frame_;
    if (!frame || frame->width != video_->width || frame->height != video_->height) {
        failed_ = true;
        return false;
    }
    frame->pts = time >= 0 ? time : pictures_;
    ++pictures_;
    if (!encode(video_, videoStream_, frame, false, packet_)) failed_ = true;
    return !failed_;
}

bool MovieWriter::addNV12Picture(const std::uint8_t* luma, int lumaStride, const std::uint8_t* chroma,
                                 int chromaStride, std::int64_t time) {
    if (failed_ || !video_) return false;
    const auto& ff = FFmpegLibrary::get();
    sws_ =
        ff.sws_getCachedContext(sws_, video_->width, video_->height, AV_PIX_FMT_NV12, video_->width,
                                video_->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_ || ff.av_frame_make_writable(picture_) < 0) {
        failed_ = true;
        return false;
    }
    // Full range in, the encoder's video range out.
    const int* coefficients = ff.sws_getCoefficients(SWS_CS_ITU601);
    ff.sws_setColorspaceDetails(sws_, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    const std::uint8_t* planes[4] = {luma, chroma, nullptr, nullptr};
    int strides[4] = {lumaStride, chromaStride, 0, 0};
    ff.sws_scale(sws_, planes, strides, 0, video_->height, picture_->data, picture_->linesize);
    picture_->pts = time;
    ++pictures_;
    return encodePicture();
}

bool MovieWriter::encodePicture() {
    if (!encode(video_, videoStream_, picture_, false, packet_)) failed_ = true;
    return !failed_;
}

bool MovieWriter::finish(std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        discard();
        failed_ = true;
        return false;
    };
    if (failed_ || !headerWritten_) return fail("the movie could not be written");
    if (video_ && !encode(video_, videoStream_, nullptr, false, packet_))
        return fail("the pictures could not be encoded");
    if (!writeHeldSoundUpTo(1e300)) return fail("the sound could not be written");
    joinSoundWorker();
    const auto& ff = FFmpegLibrary::get();
    int rc = ff.av_write_trailer(format_);
    if (rc < 0) return fail("cannot finish the file (" + FFmpegLibrary::get().errorText(rc) + ")");
    ff.avio_closep(&format_->pb);
    std::error_code ec;
    std::filesystem::rename(temp_, path_, ec);
    if (ec) return fail("cannot move the movie into place (" + ec.message() + ")");
    temp_.clear();
    discard();
    return true;
}

#include "platform/media/MovieFile.h"

#include "platform/core/Log.h"
#include "platform/media/FFmpegLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>

namespace {

// The QuickTime/MPEG-4 family (one demuxer in FFmpeg, which covers M4A) and the sound files users choose as
// music: WAV, MP3, AAC (ADTS), AIFF and CAF. Pictures are read from the QuickTime family only.
constexpr const char* kMovieFormatWhitelist = "mov,wav,mp3,aac,aiff,caf";

// FFmpeg's name of the QuickTime/MPEG-4 demuxer begins so ("mov,mp4,m4a,3gp,3g2,mj2").
constexpr std::string_view kMovieDemuxerPrefix = "mov,";

// A track's timescale: the stream's when it is a whole number of ticks a second, else 600 ticks.
CMTimeScale trackTimescale(AVRational timeBase) {
    if (timeBase.num == 1 && timeBase.den > 0) return timeBase.den;
    return 600;
}

// Why `path` names no file a movie can be read from, in a few words; empty for a regular file (through
// links). FFmpeg would wait on a named pipe for ever and read a device without end.
std::string notAMovieFile(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return "no file given";
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(path, ec);
    if (!fs::exists(link)) return "no such file";
    const fs::file_status target = fs::status(path, ec);
    if (!fs::exists(target)) return "a link to a file that is not there";
    switch (target.type()) {
    case fs::file_type::regular:
        return {};
    case fs::file_type::directory:
        return "a folder, not a file";
    case fs::file_type::fifo:
        return "a named pipe, not a regular file";
    case fs::file_type::socket:
        return "a socket, not a regular file";
    case fs::file_type::block:
    case fs::file_type::character:
        return "a device, not a regular file";
    default:
        return "not a regular file";
    }
}

CMTime streamTime(std::int64_t ticks, AVRational timeBase) {
    CMTimeScale scale = trackTimescale(timeBase);
    return CMTimeMake(FFmpegLibrary::get().av_rescale_q(ticks, timeBase, AVRational{1, scale}), scale);
}

// The display matrix holds a, b, c, d and tx, ty in 16.16 fixed point, as the QuickTime header does.
CGAffineTransform transformFromDisplayMatrix(const std::int32_t* m) {
    auto fixed = [](std::int32_t v) { return double(v) / 65536.0; };
    return CGAffineTransformMake(fixed(m[0]), fixed(m[1]), fixed(m[3]), fixed(m[4]), fixed(m[6]),
                                 fixed(m[7]));
}

// Phones write a turn with the translation that keeps the turned picture at the origin; other tools often
// write the turn alone, which players show the same way. Such a turn gets that translation here, so that
// whoever places the picture by the transform finds it where a phone's movie would be.
CGAffineTransform placedAtOrigin(CGAffineTransform t, CGSize size) {
    if (t.tx != 0 || t.ty != 0) return t;
    CGRect placed = CGRectApplyAffineTransform(CGRectMake(0, 0, size.width, size.height), t);
    t.tx = -placed.origin.x;
    t.ty = -placed.origin.y;
    return t;
}

} // namespace

MovieFile::~MovieFile() {
    if (const FFmpegLibrary* ff = FFmpegLibrary::loaded()) ff->avformat_close_input(&format_);
}

int MovieFile::decoderThreadCount(int width, int height) {
    constexpr long kSmallPicturePixels = 320 * 240;
    const long pixels = long(std::max(width, 1)) * long(std::max(height, 1));
    if (pixels <= kSmallPicturePixels) return 1;
    // A decoded 4:2:0 picture: a byte of luma a pixel and half a byte of chroma.
    const long pictureBytes = pixels * 3 / 2;
    const long cores = std::max(1L, long(std::thread::hardware_concurrency()));
    return int(
        std::clamp(kDecoderPictureBudget / pictureBytes, 1L, std::min<long>(cores, kMaxDecoderThreads)));
}

std::unique_ptr<MovieFile> MovieFile::open(const std::string& path, std::string* error) {
    std::unique_ptr<MovieFile> file(new MovieFile);
    std::string reason;
    if (!file->load(path, reason)) {
        if (error) *error = reason;
        return nullptr;
    }
    return file;
}

double MovieFile::streamStartSeconds(int index) const {
    const AVStream* stream = format_->streams[index];
    if (stream->start_time == AV_NOPTS_VALUE) return 0;
    return double(stream->start_time) * av_q2d(stream->time_base);
}

std::string MovieFile::readStopped(int rc) const {
    if (rc != AVERROR_EOF)
        return "the file cannot be read to its end (" + FFmpegLibrary::get().errorText(rc) + ")";
    if (cutShort_) return "the file is cut short";
    return {};
}

bool MovieFile::load(const std::string& path, std::string& error) {
    const auto& ff = FFmpegLibrary::get();
    if (!ff.available()) {
        error = FFmpegLibrary::kUnavailable;
        return false;
    }
    path_ = path;
    if (auto why = notAMovieFile(path); !why.empty()) {
        error = std::move(why);
        return false;
    }
    if (!openContainer(path, error) || !refuseOversizedPictures(error)) return false;
    // After the sizes are checked: the stream information decodes a first picture of every stream.
    if (int rc = ff.findStreamInfo(format_); rc < 0) {
        error = "unreadable stream information (" + ff.errorText(rc) + ")";
        return false;
    }
    listStreams();
    findCutShort();
    return true;
}

bool MovieFile::openContainer(const std::string& path, std::string& error) {
    const auto& ff = FFmpegLibrary::get();
    std::error_code ec;
    AVDictionary* options = nullptr;
    ff.av_dict_set(&options, "format_whitelist", kMovieFormatWhitelist, 0);
    ff.av_dict_set(&options, "protocol_whitelist", "file", 0);
    // A reference movie would make the demuxer open the files it names.
    ff.av_dict_set(&options, "enable_drefs", "0", 0);
    ff.av_dict_set(&options, "use_absolute_path", "0", 0);
    // "file:" keeps a name holding a colon from being taken for another protocol.
    std::string url = "file:" + std::filesystem::absolute(path, ec).string();
    int rc = ff.avformat_open_input(&format_, url.c_str(), nullptr, &options);
    ff.av_dict_free(&options);
    if (rc < 0) {
        error = "not a movie (" + ff.errorText(rc) + ")";
        return false;
    }
    return true;
}

bool MovieFile::refuseOversizedPictures(std::string& error) const {
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVCodecParameters& par = *format_->streams[i]->codecpar;
        if (par.codec_type != AVMEDIA_TYPE_VIDEO ||
            format_->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        const std::string size = std::to_string(par.width) + "x" + std::to_string(par.height);
        if (par.width > kMaxPictureSide || par.height > kMaxPictureSide) {
            error =
                "a picture of " + size + " is larger than " + std::to_string(kMaxPictureSide) + " on a side";
            return false;
        }
        if (long(par.width) * long(par.height) > kMaxPicturePixels) {
            error = "a picture of " + size + " has more pixels than 3840x2160";
            return false;
        }
    }
    return true;
}

void MovieFile::listStreams() {
    const bool movieContainer = std::string_view(format_->iformat->name).starts_with(kMovieDemuxerPrefix);
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVStream* stream = format_->streams[i];
        const AVCodecParameters& par = *stream->codecpar;
        if (par.codec_type != AVMEDIA_TYPE_VIDEO && par.codec_type != AVMEDIA_TYPE_AUDIO) continue;
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue; // cover art, no track
        // A sound file's demuxer is trusted with sound only: movies are QuickTime movies.
        if (par.codec_type == AVMEDIA_TYPE_VIDEO && !movieContainer) continue;
        Stream info;
        if (!describeStream(i, info)) continue;
        duration_ = CMTimeMaximum(duration_, CMTimeRangeGetEnd(info.timeRange));
        streams_.push_back(info);
    }
}

bool MovieFile::describeStream(unsigned index, Stream& info) const {
    const auto& ff = FFmpegLibrary::get();
    AVStream* stream = format_->streams[index];
    const AVCodecParameters& par = *stream->codecpar;
    if (!ff.avcodec_find_decoder(par.codec_id)) {
        TLOG_ERROR("movie \"{}\": stream {} left out, no decoder for {}", path_, index,
                   ff.avcodec_get_name(par.codec_id));
        return false;
    }
    info.index = int(index);
    info.codecName = ff.avcodec_get_name(par.codec_id);
    info.estimatedDataRate = float(std::max<std::int64_t>(par.bit_rate, 0));
    if (par.codec_type == AVMEDIA_TYPE_VIDEO) {
        if (par.width <= 0 || par.height <= 0) {
            TLOG_ERROR("movie \"{}\": video stream {} left out, no picture size", path_, index);
            return false;
        }
        info.kind = StreamKind::Video;
        info.naturalSize = CGSizeMake(par.width, par.height);
        const std::uint8_t* matrix = ff.av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
        if (matrix) {
            info.preferredTransform =
                transformFromDisplayMatrix(reinterpret_cast<const std::int32_t*>(matrix));
            info.preferredTransform = placedAtOrigin(info.preferredTransform, info.naturalSize);
        }
        AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (rate.num > 0 && rate.den > 0) info.frameRate = av_q2d(rate);
    } else {
        if (par.sample_rate <= 0 || par.ch_layout.nb_channels <= 0) {
            TLOG_ERROR("movie \"{}\": sound stream {} left out, no rate or channels", path_, index);
            return false;
        }
        info.kind = StreamKind::Audio;
        info.sampleRate = par.sample_rate;
        info.channels = par.ch_layout.nb_channels;
    }
    std::int64_t ticks = stream->duration;
    if (ticks == AV_NOPTS_VALUE || ticks < 0) {
        ticks = format_->duration == AV_NOPTS_VALUE
                    ? 0
                    : ff.av_rescale_q(format_->duration, AV_TIME_BASE_Q, stream->time_base);
    }
    info.timeRange = CMTimeRangeMake(CMTimeMake(0, trackTimescale(stream->time_base)),
                                     streamTime(std::max<std::int64_t>(ticks, 0), stream->time_base));
    return true;
}

void MovieFile::findCutShort() {
    const auto& ff = FFmpegLibrary::get();
    // The demuxer reads a cut file to where it stops and reports its end, as it would at the true end.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    for (const auto& listed : streams_) {
        AVStream* stream = format_->streams[listed.index];
        int entries = ff.avformat_index_get_entries_count(stream);
        const AVIndexEntry* last = entries > 0 ? ff.avformat_index_get_entry(stream, entries - 1) : nullptr;
        if (!ec && last && last->pos >= 0 && std::uintmax_t(last->pos) + std::uintmax_t(last->size) > size)
            cutShort_ = true;
    }
}

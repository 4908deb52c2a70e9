/*
 * Decodes an asset's pictures and sound in order and hands them out as sample buffers, one per
 * pull. An AVAssetReader checks its outputs while it is still unstarted, startReading() opens a
 * decoder behind each of them, and the caller then pulls through copyNextSampleBuffer(), which
 * calls the output's own next(). A track output turns one video stream into pixel buffers that are
 * recycled through a small pool; an audio mix output decodes several sound tracks in step and sums
 * them. Outputs record their own end or failure, and the reader derives its status and error from
 * those records while reading.
 */
#include "platform/media/AVAssetReader.h"

#include "platform/core/Log.h"
#include "platform/media/FFmpegLibrary.h"
#include "platform/media/MovieFile.h"
#include "platform/media/MoviePictureDamage.h"
#include "platform/media/MovieSoundDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Pixel buffers a track output's holders let go, kept for the output's next pictures: a 4K picture made anew
// is 8,100 fresh pages, each costly at its first touch. Two cover a reader whose holder takes a picture while
// the next is decoded.
constexpr std::size_t kReaderSparePictures = 2;

// The pictures a track output hands out; each comes back here when the last of its holders lets go.
class ReaderPictures : public std::enable_shared_from_this<ReaderPictures> {
public:
    // A buffer of that size and format, one let go if there is one; nullptr for a size no buffer takes.
    std::shared_ptr<CVPixelBuffer> take(int width, int height, OSType format) {
        // A spare must match in width, height and format, since its memory is reused as it is. The
        // lock covers the search alone, so a new buffer is created outside it.
        std::shared_ptr<CVPixelBuffer> image;
        {
            std::lock_guard lock(mutex_);
            auto fits = std::find_if(spare_.begin(), spare_.end(), [&](const auto& spare) {
                return spare->width() == width && spare->height() == height &&
                       spare->pixelFormatType() == format;
            });
            if (fits != spare_.end()) {
                image = std::move(*fits);
                spare_.erase(fits);
            }
        }
        if (!image) image = CVPixelBuffer::create(width, height, format);
        if (!image) return nullptr;
        // The raw pointer is fetched before the return because the deleter's capture moves image
        // away, and the order in which the arguments are evaluated is not fixed.
        CVPixelBuffer* handed = image.get();
        // The caller gets a second shared_ptr to the same buffer, whose deleter frees nothing but
        // carries the real owner. When the last holder lets go, that owner moves back into the
        // pool. The pool is held weakly, so a picture may outlive it: the lock() then fails and
        // the buffer is freed along with the deleter.
        return std::shared_ptr<CVPixelBuffer>(
            handed, [image = std::move(image), weak = weak_from_this()](CVPixelBuffer*) mutable {
                if (auto pictures = weak.lock()) pictures->putBack(std::move(image));
            });
    }

private:
    // Runs on whichever thread drops the last holder, hence the mutex. With the spares already
    // full, the buffer is not kept and its memory goes.
    void putBack(std::shared_ptr<CVPixelBuffer> image) {
        std::lock_guard lock(mutex_);
        if (spare_.size() < kReaderSparePictures) spare_.push_back(std::move(image));
    }

    std::mutex mutex_;
    std::vector<std::shared_ptr<CVPixelBuffer>> spare_;
};

// The converter's format for a pixel buffer format the reader hands out.
AVPixelFormat readerPixelFormat(OSType format) {
    switch (format) {
    case kCVPixelFormatType_420YpCbCr8BiPlanarFullRange:
        return AV_PIX_FMT_NV12;
    case kCVPixelFormatType_32RGBA:
        return AV_PIX_FMT_RGBA;
    // canAddOutput() admits three formats, so the one that arrives here is 32BGRA.
    default:
        return AV_PIX_FMT_BGRA;
    }
}

} // namespace

// Returns nullptr before startReading(), after cancelReading() and once the output has ended. The
// first nullptr from next() sets ended_ for good, and AVAssetReader::status() reads that flag to
// tell when reading is complete.
std::shared_ptr<CMSampleBuffer> AVAssetReaderOutput::copyNextSampleBuffer() {
    if (!reading_ || ended_) return nullptr;
    auto buffer = next();
    if (!buffer) ended_ = true;
    return buffer;
}

// Leaves both marks that AVAssetReader::status() looks at; it tests failure_ before ended_, so the
// output counts as failed and not as finished. The reason is logged first because it is moved from
// afterwards.
void AVAssetReaderOutput::failReading(std::string reason) {
    TLOG_ERROR("AVAssetReader: cannot read the asset ({})", reason);
    failure_ = std::move(reason);
    ended_ = true;
}

// The FFmpeg state of one picture stream being decoded in order.
struct AVAssetReaderTrackOutput::Decoder {
    std::unique_ptr<MovieFile> file;
    int stream = -1;
    AVRational timeBase{1, 1};
    // The stream's first timestamp, subtracted from each picture's so that times count from zero.
    std::int64_t start = 0;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* sws = nullptr;
    // Set once the file has no more packets and the codec has been told to give out the pictures
    // it still holds.
    bool draining = false;
    std::shared_ptr<ReaderPictures> pictures = std::make_shared<ReaderPictures>();
    MoviePictureDamage damage;

    // The body runs before the members are destroyed, so the codec goes while the file is still
    // open. A start() that failed early leaves some of these pointers null, which the FFmpeg free
    // functions accept.
    ~Decoder() {
        const FFmpegLibrary* ff = FFmpegLibrary::loaded();
        if (!ff) return;
        ff->sws_freeContext(sws);
        ff->av_frame_free(&frame);
        ff->av_packet_free(&packet);
        ff->avcodec_free_context(&codec);
    }
};

std::shared_ptr<AVAssetReaderTrackOutput> AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(
    std::shared_ptr<AVAssetTrack> track, const std::map<std::string, OSType>& outputSettings) {
    auto output = std::shared_ptr<AVAssetReaderTrackOutput>(new AVAssetReaderTrackOutput());
    // Read before the next line moves the track away. A null track gets an empty media type here
    // and is refused by canAddOutput().
    output->mediaType_ = track ? track->mediaType() : std::string();
    output->track_ = std::move(track);
    if (auto it = outputSettings.find(kCVPixelBufferPixelFormatTypeKey); it != outputSettings.end())
        output->pixelFormat_ = it->second;
    // Capped before the cast to int. start() takes the smaller of this and its own count: with 8
    // threads chosen by picture size, a limit of 2 gives 2 and a limit of 16 leaves 8. A limit of
    // 0 changes nothing.
    if (auto it = outputSettings.find(kVTDecompressionPropertyKey_ThreadCount); it != outputSettings.end())
        output->threadLimit_ = int(std::min<OSType>(it->second, MovieFile::kMaxDecoderThreads));
    return output;
}

AVAssetReaderTrackOutput::~AVAssetReaderTrackOutput() = default;

// Builds everything in a local Decoder and stores it in decoder_ as the last step, so a failed
// start frees what it had opened and leaves next() with nothing to read. It needs a track with a
// file path, which canAddOutput() has checked.
bool AVAssetReaderTrackOutput::start(std::string& error) {
    auto decoder = std::make_unique<Decoder>();
    decoder->file = MovieFile::open(track_->filePath(), &error);
    if (!decoder->file) return false;
    AVFormatContext* format = decoder->file->context();
    int index = track_->streamIndex();
    // The file is opened afresh here, so the index the track remembers is checked against the
    // streams found now.
    if (index < 0 || index >= int(format->nb_streams)) {
        error = "the track's stream is gone";
        return false;
    }
    AVStream* stream = format->streams[index];
    const auto& ff = FFmpegLibrary::get();
    const AVCodec* codec = ff.avcodec_find_decoder(stream->codecpar->codec_id);
    decoder->codec = codec ? ff.avcodec_alloc_context3(codec) : nullptr;
    decoder->packet = ff.av_packet_alloc();
    decoder->frame = ff.av_frame_alloc();
    if (decoder->codec) {
        // The thread count has to be set before avcodec_open2(), which creates the threads.
        int threads = MovieFile::decoderThreadCount(stream->codecpar->width, stream->codecpar->height);
        if (threadLimit_ > 0) threads = std::min(threads, threadLimit_);
        decoder->codec->thread_count = threads;
    }
    // The allocations above are checked together here; the short-circuit keeps a null codec
    // context out of the FFmpeg calls.
    if (!decoder->codec || !decoder->packet || !decoder->frame ||
        ff.avcodec_parameters_to_context(decoder->codec, stream->codecpar) < 0 ||
        ff.avcodec_open2(decoder->codec, codec, nullptr) < 0) {
        error = "no decoder for the track";
        return false;
    }
    // Discarding the other streams lets the demuxer skip their packets.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    decoder->stream = index;
    decoder->timeBase = stream->time_base;
    decoder->start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    decoder_ = std::move(decoder);
    return true;
}

// Leaves the next picture in d.frame and returns true, or returns false when there are no more. It
// asks the codec for a picture first and feeds it a packet when it answers EAGAIN, because one
// packet may yield no picture yet or several may be waiting. Refused packets are counted as damage
// and the loop goes on.
bool AVAssetReaderTrackOutput::decodeNext() {
    Decoder& d = *decoder_;
    const auto& ff = FFmpegLibrary::get();
    for (;;) {
        int rc = ff.avcodec_receive_frame(d.codec, d.frame);
        if (rc == 0) {
            d.damage.countPicture(*d.frame);
            return true;
        }
        // A picture that does not decode is lost, not the end: the pictures after it still come.
        if (rc == AVERROR_INVALIDDATA) {
            d.damage.countRefusedPacket();
            continue;
        }
        // Once draining, the codec gives out its remaining pictures and then answers AVERROR_EOF,
        // which ends the loop here.
        if (rc != AVERROR(EAGAIN) || d.draining) return false;
        rc = ff.av_read_frame(d.file->context(), d.packet);
        if (rc < 0) {
            // Short of its end the file is cut or unreadable: what was read would pass for the whole.
            if (auto stopped = d.file->readStopped(rc); !stopped.empty()) d.damage.readFailed(stopped);
            d.draining = true;
            // A null packet starts the drain. Without it the last pictures, held back for
            // reordering or by decoder threads, would be lost.
            ff.avcodec_send_packet(d.codec, nullptr);
            continue;
        }
        if (d.packet->stream_index == d.stream && ff.avcodec_send_packet(d.codec, d.packet) < 0)
            d.damage.countRefusedPacket();
        // The codec keeps its own reference to the data, so the packet is released whether it was
        // sent, refused or belonged to another stream.
        ff.av_packet_unref(d.packet);
    }
}

// The verdict on damage falls after the last picture, when the counts are final. Pictures handed
// out earlier stay with the caller, who learns of the failure from the reader's status.
void AVAssetReaderTrackOutput::endOfPictures() {
    const MoviePictureDamage& damage = decoder_->damage;
    if (!damage.acceptable())
        failReading("\"" + track_->filePath() + "\": " + damage.summary());
    else if (damage.damaged() > 0)
        TLOG_WARN("AVAssetReader: \"{}\": {}, read with the damage concealed", track_->filePath(),
                  damage.summary());
}

std::shared_ptr<CMSampleBuffer> AVAssetReaderTrackOutput::next() {
    if (!decoder_) return nullptr;
    if (!decodeNext()) {
        endOfPictures();
        return nullptr;
    }
    Decoder& d = *decoder_;
    const auto& ff = FFmpegLibrary::get();
    AVFrame* frame = d.frame;
    // canAddOutput() lets in an output whose pixelFormat_ is one of three formats, so the optional
    // holds a value when it is dereferenced below.
    const bool planar = pixelFormat_ == kCVPixelFormatType_420YpCbCr8BiPlanarFullRange;
    // A picture let go again (a reader handing out one frame after another), a new one while they are held (a
    // reversal keeps many).
    std::shared_ptr<CVPixelBuffer> image = d.pictures->take(frame->width, frame->height, *pixelFormat_);
    // The converter is reused while size and format stay the same and replaced if they change in
    // mid-stream. Input and output sizes are equal, so it converts the format without scaling.
    d.sws = ff.sws_getCachedContext(d.sws, frame->width, frame->height, AVPixelFormat(frame->format),
                                    frame->width, frame->height, readerPixelFormat(*pixelFormat_),
                                    SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!image || !d.sws) {
        // The pictures after it would be lost: the reader fails rather than seem to end here.
        failReading("cannot convert a picture of " + std::to_string(frame->width) + "x" +
                    std::to_string(frame->height));
        ff.av_frame_unref(frame);
        return nullptr;
    }
    // The source's range in, full range out.
    const int* coefficients = ff.sws_getCoefficients(SWS_CS_ITU601);
    bool sourceFull = frame->color_range == AVCOL_RANGE_JPEG || frame->format == AV_PIX_FMT_YUVJ420P;
    // Brightness 0 with contrast and saturation of 1 << 16, which is 1.0 in 16.16 fixed point,
    // leaves the colours unadjusted apart from the range.
    ff.sws_setColorspaceDetails(d.sws, coefficients, sourceFull ? 1 : 0, coefficients, 1, 0, 1 << 16,
                                1 << 16);
    std::uint8_t* planes[4] = {image->baseAddressOfPlane(0), planar ? image->baseAddressOfPlane(1) : nullptr,
                               nullptr, nullptr};
    int strides[4] = {image->bytesPerRowOfPlane(0), planar ? image->bytesPerRowOfPlane(1) : 0, 0, 0};
    ff.sws_scale(d.sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
    // A picture with neither timestamp falls back to the stream's start and so gets time 0.
    std::int64_t pts =
        frame->best_effort_timestamp == AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = d.start;
    // A time base of 1/n becomes the timescale itself and stays exact: 1001 ticks of 1/30000 give
    // 1001/30000. Other bases go through seconds: 3 ticks of 1001/30000 are 0.1001 seconds, which
    // is about 60/600.
    CMTime time = d.timeBase.num == 1 && d.timeBase.den > 0
                      ? CMTimeMake(pts - d.start, CMTimeScale(d.timeBase.den))
                      : CMTimeMakeWithSeconds(double(pts - d.start) * av_q2d(d.timeBase), 600);
    ff.av_frame_unref(frame);
    return CMSampleBuffer::withImageBuffer(std::move(image), time);
}

// Pictures already handed out stay valid, as each owns its buffer; the pool goes with the decoder.
void AVAssetReaderTrackOutput::stop() {
    decoder_.reset();
}

std::shared_ptr<AVAssetReaderAudioMixOutput> AVAssetReaderAudioMixOutput::audioMixOutputWithAudioTracks(
    std::vector<std::shared_ptr<AVAssetTrack>> audioTracks,
    const std::map<std::string, OSType>& audioSettings) {
    auto output = std::shared_ptr<AVAssetReaderAudioMixOutput>(new AVAssetReaderAudioMixOutput());
    output->mediaType_ = AVMediaTypeAudio;
    output->tracks_ = std::move(audioTracks);
    // The settings are not kept, just the fact that some were given, which makes canAddOutput()
    // refuse the output.
    output->settingsGiven_ = !audioSettings.empty();
    return output;
}

AVAssetReaderAudioMixOutput::~AVAssetReaderAudioMixOutput() = default;

bool AVAssetReaderAudioMixOutput::start(std::string& error) {
    // The tracks are decoded side by side, a buffer at a time, over one window from the asset's start (so
    // their times line up as the export's do); the export's limit on the length of mixed sound holds here
    // too.
    double seconds = 0;
    // The window runs to the end of the longest track.
    for (const auto& track : tracks_)
        seconds = std::max(seconds, CMTimeGetSeconds(CMTimeRangeGetEnd(track->timeRange())));
    if (!(seconds <= AVAssetExportSession::kMaxSoundSeconds)) {
        error = "the sound is too long to mix";
        return false;
    }
    decoders_.clear();
    // decoders_ is filled in the order of tracks_, so one index names the same track in both;
    // next() relies on this for its messages. If one track fails, the list is emptied again.
    for (const auto& track : tracks_) {
        std::string why;
        auto decoder = MovieSoundDecoder::open(track->filePath(), track->streamIndex(), &why);
        if (decoder && !decoder->begin(0, kSampleRate)) why = decoder->failure();
        if (!decoder || !why.empty()) {
            error = "cannot decode the sound of \"" + track->filePath() + "\": " + why;
            decoders_.clear();
            return false;
        }
        decoders_.push_back(std::move(decoder));
    }
    frames_ = std::size_t(std::llround(seconds * kSampleRate));
    nextFrame_ = 0;
    return true;
}

std::shared_ptr<CMSampleBuffer> AVAssetReaderAudioMixOutput::next() {
    if (decoders_.empty() || nextFrame_ >= frames_) return nullptr;
    // The last buffer is shorter when the total is not a multiple of kFramesPerBuffer.
    std::size_t count = std::min(kFramesPerBuffer, frames_ - nextFrame_);
    std::vector<float> samples(count * kChannels);
    for (std::size_t t = 0; t < decoders_.size(); ++t) {
        track_.resize(samples.size());
        // The first track is decoded straight into the result, the others into the scratch buffer
        // track_ and added on.
        float* into = t == 0 ? samples.data() : track_.data();
        // A track that stops decoding would go on as silence: the mix fails instead.
        if (!decoders_[t]->readNext(into, count)) {
            // The failure is recorded before stop(), which destroys the decoder that the reason is
            // read from.
            failReading("cannot decode the sound of \"" + tracks_[t]->filePath() +
                        "\": " + decoders_[t]->failure());
            stop();
            return nullptr;
        }
        if (t == 0) continue;
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] += track_[i];
    }
    // Clamped once after all tracks are in, so their order does not matter: 0.8 + 0.6 - 0.5 gives
    // 0.9, where clamping after each addition would give 0.5.
    for (float& sample : samples)
        sample = std::clamp(sample, -1.0f, 1.0f);
    // Counted in frames at the sample rate, so buffer times are exact and follow on without drift.
    // It is taken before nextFrame_ moves on.
    CMTime time = CMTimeMake(CMTimeValue(nextFrame_), kSampleRate);
    nextFrame_ += count;
    return CMSampleBuffer::withSound(std::move(samples), kChannels, kSampleRate, time);
}

void AVAssetReaderAudioMixOutput::stop() {
    decoders_.clear();
    track_ = {};
    nextFrame_ = 0;
}

std::shared_ptr<AVAssetReader> AVAssetReader::assetReaderWithAsset(std::shared_ptr<AVAsset> asset,
                                                                   std::optional<AVError>* error) {
    // Just a file asset is asked whether it is readable; assets of other types pass here, and
    // their tracks are checked in canAddOutput().
    auto* file = dynamic_cast<AVURLAsset*>(asset.get());
    if (!asset || (file && !file->isReadable())) {
        AVError failure{AVErrorUnknown, "The asset cannot be read"};
        if (error) *error = failure;
        return nullptr;
    }
    auto reader = std::make_shared<AVAssetReader>();
    reader->asset_ = std::move(asset);
    return reader;
}

// The stored status_ stays Reading until a cancel, so Completed and a failure in mid-read are
// worked out here from the outputs. One failed output fails the reader even while others still
// have data. A reader started with no outputs counts as completed at once.
AVAssetReaderStatus AVAssetReader::status() const {
    if (status_ != AVAssetReaderStatus::Reading) return status_;
    bool allEnded = true;
    for (const auto& output : outputs_) {
        if (output->failure_) return AVAssetReaderStatus::Failed;
        allEnded = allEnded && output->ended_;
    }
    return allEnded ? AVAssetReaderStatus::Completed : AVAssetReaderStatus::Reading;
}

// While reading, gives the reason of the first failed output, in line with status(). Otherwise it
// gives error_, which startReading() sets when an output cannot start.
std::optional<AVError> AVAssetReader::error() const {
    if (status_ == AVAssetReaderStatus::Reading)
        for (const auto& output : outputs_)
            if (output->failure_) return AVError{AVErrorUnknown, *output->failure_};
    return error_;
}

// These checks are what start() and next() build on when they use tracks, file paths and the pixel
// format without testing them again. Outputs are accepted before reading starts, and the same one
// cannot be added twice, as it would be started twice.
bool AVAssetReader::canAddOutput(const std::shared_ptr<AVAssetReaderOutput>& output) const {
    if (!output || status_ != AVAssetReaderStatus::Unknown) return false;
    if (std::find(outputs_.begin(), outputs_.end(), output) != outputs_.end()) return false;
    if (auto* trackOutput = dynamic_cast<AVAssetReaderTrackOutput*>(output.get())) {
        const auto& track = trackOutput->track();
        return track && track->mediaType() == AVMediaTypeVideo && !track->filePath().empty() &&
               (trackOutput->pixelFormat_ == kCVPixelFormatType_420YpCbCr8BiPlanarFullRange ||
                trackOutput->pixelFormat_ == kCVPixelFormatType_32BGRA ||
                trackOutput->pixelFormat_ == kCVPixelFormatType_32RGBA);
    }
    if (auto* mix = dynamic_cast<AVAssetReaderAudioMixOutput*>(output.get())) {
        if (mix->tracks_.empty() || mix->settingsGiven_) return false;
        return std::all_of(mix->tracks_.begin(), mix->tracks_.end(), [](const auto& track) {
            return track && track->mediaType() == AVMediaTypeAudio && !track->filePath().empty();
        });
    }
    return false;
}

void AVAssetReader::addOutput(std::shared_ptr<AVAssetReaderOutput> output) {
    if (!canAddOutput(output)) {
        TLOG_ERROR("AVAssetReader: an output that cannot be added is left out");
        return;
    }
    outputs_.push_back(std::move(output));
}

bool AVAssetReader::startReading() {
    // A repeated call starts nothing: it returns true if reading had begun and false after a
    // failure or a cancel. A reader cannot be started again.
    if (status_ != AVAssetReaderStatus::Unknown) return status_ == AVAssetReaderStatus::Reading;
    for (const auto& output : outputs_) {
        std::string reason;
        if (!output->start(reason)) {
            TLOG_ERROR("AVAssetReader: cannot read the asset ({})", reason.c_str());
            error_ = AVError{AVErrorUnknown, reason};
            status_ = AVAssetReaderStatus::Failed;
            // All or nothing: outputs that had started are stopped too. Their reading_ stays set,
            // but without decoders their next() returns nullptr. Calling stop() on one that never
            // started does no harm.
            for (const auto& started : outputs_)
                started->stop();
            return false;
        }
        output->reading_ = true;
    }
    status_ = AVAssetReaderStatus::Reading;
    return true;
}

// Final, since startReading() requires the status Unknown. It also replaces Completed or Failed
// with Cancelled.
void AVAssetReader::cancelReading() {
    if (status_ == AVAssetReaderStatus::Cancelled) return;
    for (const auto& output : outputs_) {
        output->reading_ = false;
        output->stop();
    }
    status_ = AVAssetReaderStatus::Cancelled;
}

/*
 * Writes one input's pictures or sound to a new file: H.264 pictures to an MP4 through
 * MovieWriter, or 16-bit PCM to a WAVE file through an AtomicFile. The order is to make the
 * writer, add its single input, call startWriting, set the session's start time (pictures need
 * it), append, then finish. Data enters through the input, which checks that the writer is Writing
 * and passes it to appendPicture or appendSound. The writer's mutex_ guards the open file, the
 * staged samples and the error. Errors go through fail(), which drops the unfinished file and
 * leaves the writer Failed, so inputs then turn data away.
 */
#include "platform/media/AVAssetWriter.h"

#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessExit.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/WavFileHeader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>

namespace {

// Picture times are kept to this many units a second: exact for the usual frame rates.
constexpr int kAssetWriterTimeScale = 90000;

// Sound is written out in runs of this many samples (a quarter megabyte).
constexpr std::size_t kWaveStagingSamples = 1 << 17;

// The header of a WAVE file of 16-bit linear PCM: an 18-byte "fmt " block (a zero extension size), so the
// samples start at byte 46.
WavFileHeader waveHeader(std::uint64_t sampleCount, int channels, int sampleRate) {
    // The count takes in the samples of both channels, not frames: one second of stereo at 44,100
    // Hz is 88,200 samples, so 176,400 bytes of data.
    return WavFileHeader::pcm(std::uint16_t(channels), std::uint32_t(sampleRate), 16,
                              std::uint32_t(sampleCount * sizeof(std::int16_t)), true);
}

// A float sample as 16 bits little-endian, rounded half away from zero (as lround, which is far slower):
// outside -1...1 clamped, NaN silent.
std::int16_t waveSample(float sample) {
    // NaN is caught first because clamp would pass it through, and turning NaN into an integer is
    // undefined.
    float clamped = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
    double scaled = double(clamped * 32767.0f);
    // The cast cuts toward zero, so adding half with the sample's sign rounds: 0.5 gives 16383.5,
    // then 16384, and -0.5 gives -16384. Full scale stays in range, as 32767.5 is cut to 32767;
    // the lowest value is -32767, not -32768.
    auto value = std::int16_t(scaled + (scaled >= 0 ? 0.5 : -0.5));
    if constexpr (std::endian::native != std::endian::little)
        value = std::int16_t(std::uint16_t(std::uint16_t(value) << 8 | std::uint16_t(value) >> 8));
    return value;
}

} // namespace

std::shared_ptr<AVAssetWriterInput>
AVAssetWriterInput::assetWriterInputWithMediaType(const std::string& mediaType,
                                                  AVVideoOutputSettings settings,
                                                  std::optional<CMFormatDescription> sourceFormatHint) {
    // Only video_ is filled here and only audio_ in the overload below. Later code tells a picture
    // input from a sound input by which of them is set, not by mediaType_.
    auto input = std::shared_ptr<AVAssetWriterInput>(new AVAssetWriterInput());
    input->mediaType_ = mediaType;
    input->video_ = std::move(settings);
    input->hint_ = std::move(sourceFormatHint);
    return input;
}

std::shared_ptr<AVAssetWriterInput>
AVAssetWriterInput::assetWriterInputWithMediaType(const std::string& mediaType,
                                                  AVAudioOutputSettings settings,
                                                  std::optional<CMFormatDescription> sourceFormatHint) {
    auto input = std::shared_ptr<AVAssetWriterInput>(new AVAssetWriterInput());
    input->mediaType_ = mediaType;
    input->audio_ = settings;
    input->hint_ = std::move(sourceFormatHint);
    return input;
}

// Readiness depends on state alone, with no measure of a backlog. It is false before startWriting,
// after markAsFinished, once the writer has failed, ended or gone, and while the process ends.
bool AVAssetWriterInput::isReadyForMoreMediaData() const {
    auto writer = writer_.lock();
    return writer && writer->status() == AVAssetWriterStatus::Writing && !finished_ &&
           !ProcessExit::isEnding();
}

bool AVAssetWriterInput::appendSampleBuffer(const std::shared_ptr<CMSampleBuffer>& buffer) {
    auto writer = writer_.lock();
    // A missing buffer or an input that is not ready only gives false; the mismatches below fail
    // the whole writer.
    if (!writer || !buffer || !isReadyForMoreMediaData()) return false;
    if (video_) {
        if (!buffer->imageBuffer()) return writer->fail("a sound buffer given to a picture input");
        return writer->appendPicture(*buffer->imageBuffer(), buffer->presentationTimeStamp());
    }
    if (buffer->imageBuffer()) return writer->fail("a picture given to a sound input");
    // audio_ is set here, since canAddInput admits an input without video_ only when it has sound
    // settings. Nothing is resampled or remixed: a mono buffer given to a stereo input ends the
    // writing.
    if (buffer->channels() != audio_->numberOfChannels || double(buffer->sampleRate()) != audio_->sampleRate)
        return writer->fail("the sound's rate or channels differ from the input's settings");
    return writer->appendSound(*buffer);
}

// The way in for the pixel buffer adaptor, with the time given apart from the picture. On a sound
// input it returns false without failing the writer.
bool AVAssetWriterInput::appendPicture(const CVPixelBuffer& picture, CMTime time) {
    auto writer = writer_.lock();
    if (!writer || !video_ || !isReadyForMoreMediaData()) return false;
    return writer->appendPicture(picture, time);
}

void AVAssetWriterInput::markAsFinished() {
    // This closes no file; finishWritingWithCompletionHandler does. A running pump sees the flag
    // at its next check and lets its block go.
    finished_ = true;
}

// Call this after startWriting: a pump that finds the input not ready drops the block without
// running it. The queued closure holds the input, so it lives until the pumping ends.
void AVAssetWriterInput::requestMediaDataWhenReadyOnQueue(std::shared_ptr<DispatchQueue> queue,
                                                          std::function<void()> block) {
    if (!queue || !block) return;
    queue_ = std::move(queue);
    block_ = std::move(block);
    queue_->async([self = shared_from_this()] { self->pump(); });
}

void AVAssetWriterInput::pump() {
    if (isReadyForMoreMediaData()) block_();
    // The process's end cancels the writing, before this block ends (the end waits for the running block,
    // not for the next): its temporary goes, and no further block is queued.
    if (ProcessExit::isEnding()) {
        if (auto writer = writer_.lock()) writer->cancelWriting();
    }
    // Asked again because the block may have marked the input finished, or an append in it may
    // have failed the writer.
    if (!isReadyForMoreMediaData()) {
        // Done: the block and what it holds go now; the queue is let go off its own thread.
        block_ = nullptr;
        DispatchQueue::global().async([queue = std::move(queue_)] {});
        return;
    }
    // Each round is queued anew instead of looping, so other work on the queue gets its turn. The
    // block is called again even when it appended nothing, so it must at some point call
    // markAsFinished for the rounds to end.
    queue_->async([self = shared_from_this()] { self->pump(); });
}

std::shared_ptr<AVAssetWriterInputPixelBufferAdaptor>
AVAssetWriterInputPixelBufferAdaptor::assetWriterInputPixelBufferAdaptorWithAssetWriterInput(
    std::shared_ptr<AVAssetWriterInput> input) {
    auto adaptor = std::make_shared<AVAssetWriterInputPixelBufferAdaptor>();
    adaptor->input_ = std::move(input);
    return adaptor;
}

bool AVAssetWriterInputPixelBufferAdaptor::appendPixelBuffer(
    const std::shared_ptr<CVPixelBuffer>& pixelBuffer, CMTime presentationTime) {
    if (!input_ || !pixelBuffer) return false;
    return input_->appendPicture(*pixelBuffer, presentationTime);
}

AVAssetWriter::~AVAssetWriter() = default;

// Checks the type and place only; nothing is created on the disk until startWriting. On refusal
// the result is nullptr and the reason goes to `error`, if one was given.
std::shared_ptr<AVAssetWriter> AVAssetWriter::assetWriterWithURL(const std::string& url,
                                                                 const std::string& fileType,
                                                                 std::optional<AVError>* error) {
    auto refuse = [&](int code, std::string why) -> std::shared_ptr<AVAssetWriter> {
        if (error) *error = AVError{code, std::move(why)};
        return nullptr;
    };
    if (fileType != AVFileTypeMPEG4 && fileType != AVFileTypeWAVE)
        return refuse(AVErrorUnknown, "The file type \"" + fileType + "\" cannot be written");
    std::string path = AVFilePathFromURL(url);
    std::error_code ec;
    std::filesystem::path file(path);
    if (path.empty() || std::filesystem::exists(file, ec))
        return refuse(AVErrorFileAlreadyExists, "A file already exists at \"" + path + "\"");
    // A bare name such as "out.mp4" has an empty parent path, which stands for the current folder.
    auto folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    if (!std::filesystem::is_directory(folder, ec))
        return refuse(AVErrorUnknown, "No folder for \"" + path + "\"");
    auto writer = std::shared_ptr<AVAssetWriter>(new AVAssetWriter());
    writer->url_ = url;
    writer->path_ = path;
    writer->fileType_ = fileType;
    return writer;
}

std::optional<AVError> AVAssetWriter::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// One input is the limit: startWriting, appendPicture and finishFile look only at inputs_.front().
// An input that still belongs to a living writer is refused.
bool AVAssetWriter::canAddInput(const std::shared_ptr<AVAssetWriterInput>& input) const {
    if (!input || status() != AVAssetWriterStatus::Unknown || !inputs_.empty() || !input->writer_.expired())
        return false;
    if (fileType_ == AVFileTypeMPEG4) {
        const auto& v = input->video_;
        return input->mediaType() == AVMediaTypeVideo && v && v->codec == AVVideoCodecTypeH264 &&
               v->width > 0 && v->height > 0 && v->width <= 8192 && v->height <= 8192;
    }
    const auto& a = input->audio_;
    if (input->mediaType() != AVMediaTypeAudio || !a) return false;
    // The layout may be left out; when given it must be the stereo tag with two channels, so mono
    // with a layout is refused.
    bool layoutFits = !a->channelLayout || (a->numberOfChannels == 2 && a->channelLayout->mChannelLayoutTag ==
                                                                            kAudioChannelLayoutTag_Stereo);
    // The rate must be whole because the header stores it as an integer: 44100 passes, 44100.5
    // does not.
    return a->formatID == kAudioFormatLinearPCM && a->bitDepth == 16 && !a->isFloat && !a->isBigEndian &&
           !a->nonInterleaved && (a->numberOfChannels == 1 || a->numberOfChannels == 2) && layoutFits &&
           a->sampleRate >= 8000 && a->sampleRate <= 192000 && a->sampleRate == std::floor(a->sampleRate);
}

void AVAssetWriter::addInput(std::shared_ptr<AVAssetWriterInput> input) {
    if (!canAddInput(input)) {
        TLOG_ERROR("AVAssetWriter: an input that cannot be added is left out");
        return;
    }
    // The link back is weak since the writer owns the input; a strong one would keep both alive
    // for ever.
    input->writer_ = weak_from_this();
    inputs_.push_back(std::move(input));
}

// Returns false in every case, so callers can write `return fail(...)`. It takes mutex_ itself, so
// a caller holding that lock must release it first. The first reason is kept; later ones are
// neither logged nor stored.
bool AVAssetWriter::fail(std::string reason) {
    std::lock_guard lock(mutex_);
    if (status_ == AVAssetWriterStatus::Failed) return false;
    TLOG_ERROR("AVAssetWriter: {} ({})", reason.c_str(), path_.c_str());
    error_ = AVError{AVErrorUnknown, std::move(reason)};
    status_ = AVAssetWriterStatus::Failed;
    movie_.reset(); // drops its temporary
    wave_.reset();  // so does this
    pcm_.clear();
    return false;
}

bool AVAssetWriter::startWriting() {
    if (status() != AVAssetWriterStatus::Unknown) return false;
    if (inputs_.empty()) return fail("no input to write");
    const auto& input = *inputs_.front();
    if (input.video_) {
        MovieWriter::Settings settings;
        settings.container = "mp4";
        settings.width = input.video_->width;
        settings.height = input.video_->height;
        settings.sound = false;
        settings.videoBitRate = int(std::lround(input.video_->averageBitRate));
        settings.timeScale = kAssetWriterTimeScale;
        settings.x264Preset = "veryfast";
        auto movie = std::make_unique<MovieWriter>();
        std::string reason;
        if (!movie->open(path_, settings, &reason)) return fail("cannot start the movie: " + reason);
        std::lock_guard lock(mutex_);
        movie_ = std::move(movie);
    } else {
        // The header's place is kept; it is written with the lengths at the end.
        auto wave = std::make_unique<FileSystem::AtomicFile>();
        std::string reason;
        // The arguments serve only to get the header's size; finishFile writes the real values
        // over these zeros.
        const std::string place(waveHeader(0, 1, 8000).size(), '\0');
        if (!wave->open(path_, &reason) || !wave->write(place.data(), place.size()))
            return fail("cannot start the sound file: " + reason);
        std::lock_guard lock(mutex_);
        wave_ = std::move(wave);
        // appendSound never stages more than this, so the vector does not grow again while
        // writing.
        pcm_.reserve(kWaveStagingSamples);
        waveSamples_ = 0;
    }
    // Set only once the file is open and in place, because this status is what makes the input
    // ready.
    status_ = AVAssetWriterStatus::Writing;
    return true;
}

// Pictures are timed from this moment; sound ignores it and is simply written end to end. The time
// is not checked here: one that is not numeric fails the writer at the first picture.
void AVAssetWriter::startSessionAtSourceTime(CMTime startTime) {
    std::lock_guard lock(mutex_);
    sessionStart_ = startTime;
}

bool AVAssetWriter::appendPicture(const CVPixelBuffer& picture, CMTime time) {
    std::unique_lock lock(mutex_);
    if (!movie_ || !CMTIME_IS_NUMERIC(sessionStart_) || !CMTIME_IS_NUMERIC(time)) {
        lock.unlock();
        return fail("a picture before the session's start time was set");
    }
    const auto& v = *inputs_.front()->video_;
    if (picture.pixelFormatType() != kCVPixelFormatType_420YpCbCr8BiPlanarFullRange) {
        lock.unlock();
        return fail("a picture in another format than '420f'");
    }
    if (picture.width() != v.width || picture.height() != v.height) {
        lock.unlock();
        return fail("a picture of another size than the input's");
    }
    // Time from the session's start in 1/90000 s: with a start of 10 s, a picture 1/30 s later
    // gets 3000.
    CMTime offset = CMTimeConvertScale(CMTimeSubtract(time, sessionStart_), kAssetWriterTimeScale);
    // Times must rise strictly after conversion, so two pictures that land on the same unit count
    // as out of order. One from before the session's start fails the writer too; it is not
    // skipped.
    if (offset.value < 0 || offset.value <= lastPictureTime_) {
        lock.unlock();
        return fail("a picture out of time order");
    }
    lastPictureTime_ = offset.value;
    // '420f' has the two-plane layout of NV12: brightness in plane 0, paired colour samples in
    // plane 1. Each plane's row length goes along, so rows may carry padding.
    bool ok =
        movie_->addNV12Picture(picture.baseAddressOfPlane(0), picture.bytesPerRowOfPlane(0),
                               picture.baseAddressOfPlane(1), picture.bytesPerRowOfPlane(1), offset.value);
    lock.unlock();
    DispatchQueue::noteProgress();
    return ok || fail("the picture could not be encoded");
}

bool AVAssetWriter::appendSound(const CMSampleBuffer& buffer) {
    std::unique_lock lock(mutex_);
    // The file may have been closed between the input's readiness check and this lock; that gives
    // false without a failure.
    if (!wave_) return false;
    const auto& samples = buffer.soundSamples();
    for (std::size_t at = 0; at < samples.size();) {
        const std::size_t staged = pcm_.size();
        // Takes what still fits. With 130,000 samples staged and 5,000 arriving, the first round
        // takes 1,072, fills the 131,072 and flushes; the second stages the other 3,928. As a full
        // stage is flushed at once, there is room at the start of each round and the loop
        // advances.
        const std::size_t count = std::min(samples.size() - at, kWaveStagingSamples - staged);
        pcm_.resize(staged + count);
        for (std::size_t i = 0; i < count; ++i)
            pcm_[staged + i] = waveSample(samples[at + i]);
        at += count;
        if (pcm_.size() == kWaveStagingSamples && !flushSound()) {
            lock.unlock();
            return fail("cannot write the sound file");
        }
    }
    lock.unlock();
    DispatchQueue::noteProgress();
    return true;
}

// Call with mutex_ held and wave_ open. The samples are counted even when the write fails, which
// does no harm as both callers then give the file up.
bool AVAssetWriter::flushSound() {
    bool ok = wave_->write(pcm_.data(), pcm_.size() * sizeof(std::int16_t));
    waveSamples_ += pcm_.size();
    pcm_.clear();
    return ok;
}

bool AVAssetWriter::finishFile() {
    std::unique_lock lock(mutex_);
    if (movie_) {
        std::string reason;
        // Finishing runs under the lock, so a cancel from another thread waits for it and cannot
        // take the movie away midway.
        bool ok = movie_->finish(&reason);
        movie_.reset();
        lock.unlock();
        return ok || fail("cannot finish the movie: " + reason);
    }
    // Not flushed to the disk: the file is made again from its source when lost, as the movies are.
    const auto& a = *inputs_.front()->audio_;
    bool written = false;
    // The staged remainder goes out first, so that waveSamples_ holds the full count when the
    // header is made. The header then replaces the zeros at the start, and commit comes last, only
    // if all of it was written.
    if (wave_ && flushSound()) {
        auto header = waveHeader(waveSamples_, a.numberOfChannels, int(a.sampleRate)).bytes();
        written = wave_->writeAt(0, header.data(), header.size()) && wave_->commit(false);
    }
    wave_.reset();
    pcm_ = {};
    lock.unlock();
    return written || fail("cannot write the sound file");
}

// The handler is queued whether the writing succeeded or not, so it has to ask status() for the
// outcome. The file itself is finished on the caller's thread before this returns.
void AVAssetWriter::finishWritingWithCompletionHandler(std::function<void()> handler) {
    if (status() == AVAssetWriterStatus::Writing) {
        // Inputs are marked first, so that later appends are turned away before the file is
        // closed.
        for (const auto& input : inputs_)
            input->markAsFinished();
        if (finishFile()) status_ = AVAssetWriterStatus::Completed;
    } else if (status() != AVAssetWriterStatus::Failed) {
        fail("finished before writing started");
    }
    if (handler) DispatchQueue::global().async(std::move(handler));
}

// Works only while Writing, so a completed file is left alone and a failure keeps its status. The
// lock makes it wait for an append in progress; afterwards the input is no longer ready.
void AVAssetWriter::cancelWriting() {
    std::lock_guard lock(mutex_);
    if (status_ != AVAssetWriterStatus::Writing) return;
    movie_.reset(); // each drops its temporary
    wave_.reset();
    pcm_.clear();
    status_ = AVAssetWriterStatus::Cancelled;
}

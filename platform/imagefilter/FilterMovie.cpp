#include "platform/imagefilter/FilterMovie.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/GLContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/MovieWriter.h"
#include "platform/ui/CALayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// Units per second of the written pictures' times: every common frame rate lands on whole units.
constexpr int kFilterMovieTimeScale = 90000;

// H.264 in 4:2:0 takes even sides only: an odd side is encoded one pixel shorter, its last column or row
// cropped, so that the picture keeps its pixels one to one rather than being stretched.
int filterMovieEncodedSide(int side) {
    return side - side % 2;
}

double filterMovieWallSeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Pictures decoded ahead of the graph, and frames waiting for the encoder: enough to keep both workers busy
// while the main thread filters, few enough that a long movie never piles up in memory.
constexpr std::size_t kFilterMoviePicturesAhead = 3;
// ... and no more than this many bytes of the pictures out of a queue (one always may): four 1080p pictures,
// one 4K picture, so that a large movie's copies do not pile up in every queue.
constexpr std::size_t kFilterMovieBytesAhead = 32u << 20;
// The decoder's threads: the pictures are taken at the encoder's pace, which two threads keep well ahead of,
// each of the others holding a picture more in flight (12 MB at 3840x2160).
constexpr OSType kFilterMovieDecoderThreads = 2;
// Frames read back and waiting for the converter (see openFile).
constexpr std::size_t kFilterMovieReadBackAhead = 1;

} // namespace

// One picture handed between the main thread and a worker.
struct FilterMoviePicture {
    std::shared_ptr<CVPixelBuffer> image; // as decoded, in RGBA: the reader's own, back to it once let go
    std::vector<std::uint8_t> rgba;
    std::unique_ptr<MoviePicture> converted; // the encoder's, made from `rgba`
    int width = 0;
    int height = 0;
    double seconds = 0;     // its presentation time, as decoded
    std::int64_t time = -1; // its time in the written movie
};

// Pictures passed from one thread to another in order, a few at most: the giving side waits for room, the
// taking side for a picture. What is bounded is all the pictures out of the queue, from room() to giveBack(),
// so both sides give back every picture they got. Counting the picture being filled and the one taken as
// well, a 4K picture is decoded only once the last was taken and used, not beside two others. Pictures given
// back are filled again, so that no picture's memory is made anew.
class FilterMoviePictureQueue {
public:
    // `limit` + 1 pictures out at most and, past the first, no more than kFilterMovieBytesAhead bytes of
    // them, the next counted as large as the last.
    explicit FilterMoviePictureQueue(std::size_t limit) : limit_(limit) {}

    // A picture to fill (one given back, if there is one), once there is room; nullopt once the queue is
    // closed.
    std::optional<FilterMoviePicture> room() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return closed_ || hasRoom(); });
        if (closed_) return std::nullopt;
        ++out_;
        FilterMoviePicture picture;
        if (!spare_.empty()) {
            picture = std::move(spare_.back());
            spare_.pop_back();
        }
        return picture;
    }
    void give(FilterMoviePicture picture) {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        outBytes_ += filterMoviePictureBytes(picture);
        lastBytes_ = filterMoviePictureBytes(picture);
        waiting_.push_back(std::move(picture));
        changed_.notify_all();
    }
    // The next picture; nullopt once the queue is closed and what waited in it taken.
    std::optional<FilterMoviePicture> take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return closed_ || !waiting_.empty(); });
        if (waiting_.empty()) return std::nullopt;
        FilterMoviePicture picture = std::move(waiting_.front());
        waiting_.pop_front();
        return picture;
    }
    void giveBack(FilterMoviePicture picture) {
        std::lock_guard lock(mutex_);
        if (out_ > 0) --out_;
        outBytes_ -= std::min(outBytes_, filterMoviePictureBytes(picture));
        changed_.notify_all();
        if (spare_.size() <= limit_) spare_.push_back(std::move(picture));
    }
    // No more pictures come; those waiting are still taken, or dropped with `dropWaiting`.
    void close(bool dropWaiting) {
        std::lock_guard lock(mutex_);
        closed_ = true;
        if (dropWaiting) waiting_.clear();
        changed_.notify_all();
    }

private:
    // A picture's size as its RGBA would take (its converted form takes less).
    static std::size_t filterMoviePictureBytes(const FilterMoviePicture& picture) {
        return std::size_t(picture.width) * std::size_t(picture.height) * 4;
    }
    bool hasRoom() const {
        return out_ == 0 || (out_ <= limit_ && outBytes_ + lastBytes_ <= kFilterMovieBytesAhead);
    }

    const std::size_t limit_;
    std::size_t out_ = 0;       // from room() to giveBack()
    std::size_t outBytes_ = 0;  // of those given
    std::size_t lastBytes_ = 0; // the last one given, as the next will be
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<FilterMoviePicture> waiting_;
    std::vector<FilterMoviePicture> spare_;
    bool closed_ = false;
};

FilterMovie::FilterMovie(std::shared_ptr<AVAsset> asset) : asset_(std::move(asset)) {}

FilterMovie::~FilterMovie() {
    stopDecoding();
}

std::shared_ptr<FilterMovie> FilterMovie::create(std::shared_ptr<AVAsset> asset) {
    if (!asset) {
        TLOG_ERROR("FilterMovie: no movie to read");
        return nullptr;
    }
    return std::make_shared<FilterMovie>(std::move(asset));
}

void FilterMovie::startProcessing() {
    if (processing_) return;
    processing_ = true;
    framesSent_ = 0;
    firstFrameTime_ = -1;
    startedAt_ = filterMovieWallSeconds();
    playingSince_ = RunLoop::main().now();
    auto videoTracks = asset_->tracksWithMediaType(AVMediaTypeVideo);
    std::optional<AVError> error;
    reader_ = AVAssetReader::assetReaderWithAsset(asset_, &error);
    if (reader_ && !videoTracks.empty()) {
        // The graph's RGBA straight from the decoder's pictures: no copy to swap red and blue.
        auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(
            videoTracks.front(), {{kCVPixelBufferPixelFormatTypeKey, kCVPixelFormatType_32RGBA},
                                  {kVTDecompressionPropertyKey_ThreadCount, kFilterMovieDecoderThreads}});
        if (reader_->canAddOutput(output)) {
            reader_->addOutput(output);
            output_ = output;
        }
    }
    auto audioTarget = audioTarget_.lock();
    std::shared_ptr<AVAssetReaderOutput> sound;
    auto soundTracks = asset_->tracksWithMediaType(AVMediaTypeAudio);
    if (output_ && audioTarget && audioTarget->shouldPassthroughAudio() && !soundTracks.empty()) {
        sound = AVAssetReaderAudioMixOutput::audioMixOutputWithAudioTracks(soundTracks);
        if (reader_->canAddOutput(sound))
            reader_->addOutput(sound);
        else
            sound.reset();
    }
    if (!output_ || !reader_->startReading()) {
        TLOG_ERROR("FilterMovie: the movie's pictures cannot be read");
        // Ended on a later turn, as a movie read to its end is.
        auto self = shared_from_this();
        DispatchQueue::main().async([self] { self->endProcessing(); });
        return;
    }
    // The pictures are decoded on a worker, a few ahead of the one being filtered; the output is read on that
    // thread only, until stopDecoding. The reader's pictures themselves go through the queue, and each goes
    // back to the reader once uploaded: a 4K movie holds one, decoded while the last is filtered.
    decoded_ = std::make_unique<FilterMoviePictureQueue>(kFilterMoviePicturesAhead);
    decoder_ = std::thread([queue = decoded_.get(), output = output_] {
        while (auto picture = queue->room()) {
            auto buffer = output->copyNextSampleBuffer();
            if (!buffer || !buffer->imageBuffer()) break;
            picture->image = buffer->imageBuffer();
            picture->width = picture->image->width();
            picture->height = picture->image->height();
            picture->seconds = CMTimeGetSeconds(buffer->presentationTimeStamp());
            queue->give(std::move(*picture));
        }
        queue->close(false);
    });
    // The file interleaves sound and pictures from the start: the writer takes all the sound first.
    if (sound) {
        std::vector<float> samples;
        while (auto buffer = sound->copyNextSampleBuffer())
            samples.insert(samples.end(), buffer->soundSamples().begin(), buffer->soundSamples().end());
        audioTarget->processAudio(samples);
    }
    // The filters' GL context, whose first use starts the driver (a tenth of a second or two), is made while
    // the worker decodes the first picture rather than once it is there.
    FilterContext::shared();
    auto self = shared_from_this();
    DispatchQueue::main().async([self] { self->processNextFrame(); });
}

void FilterMovie::cancelProcessing() {
    if (!processing_) return;
    stopDecoding();
    if (reader_) reader_->cancelReading();
    endProcessing();
}

void FilterMovie::stopDecoding() {
    if (decoded_) decoded_->close(true);
    if (decoder_.joinable()) decoder_.join();
    decoded_.reset();
}

void FilterMovie::processNextFrame() {
    if (!processing_) return;
    auto picture = decoded_ ? decoded_->take() : std::nullopt;
    if (!picture) {
        endProcessing();
        return;
    }
    const double seconds = picture->seconds;
    const int width = picture->width, height = picture->height;
    FilterFramebufferPtr frame;
    {
        FilterContext::Scope scope;
        if (scope.ok())
            frame = FilterContext::shared().framebufferWithPixels(width, height,
                                                                  picture->image->baseAddressOfPlane(0));
    }
    // Uploaded: the picture's memory is the reader's again, for the next picture.
    picture->image.reset();
    decoded_->giveBack(std::move(*picture));
    if (!frame) {
        TLOG_ERROR("FilterMovie: a picture of {}x{} could not be uploaded", width, height);
        stopDecoding();
        if (reader_) reader_->cancelReading();
        endProcessing();
        return;
    }
    auto writer = synchronizedWriter_.lock();
    if (writer) writer->setFrameTime(seconds);
    sendFrame(frame);
    // The first frame compiled every drawing state the graph uses: the driver's compiler is idle from here.
    if (++framesSent_ == 1) GLContext::dropDriverCompilerCode();

    auto self = shared_from_this();
    double delay = 0;
    if (playAtActualSpeed_) {
        // The next frame at its own time after this one, on the run loop's clock (a scripted run's stepped
        // clock plays the movie at the same frames on any machine, and as fast as it can be stepped). A
        // synchronized writer may hold it back further, never bring it forward.
        if (firstFrameTime_ < 0) firstFrameTime_ = seconds;
        delay = std::max(0.0, (seconds - firstFrameTime_) - (RunLoop::main().now() - playingSince_));
    }
    if (delay > 0)
        DispatchQueue::main().asyncAfter(delay, [self] { self->processNextFrame(); });
    else
        DispatchQueue::main().async([self] { self->processNextFrame(); });
}

void FilterMovie::endProcessing() {
    if (!processing_) return;
    processing_ = false;
    stopDecoding();
    // The decoder has stopped: the reader's status is ours to ask. A reader that failed midway (it logged
    // why) ended the pictures early, and what was sent is not the movie.
    std::optional<std::string> readFailure;
    if (reader_ && reader_->status() == AVAssetReaderStatus::Failed) {
        auto error = reader_->error();
        readFailure = error ? error->localizedDescription : "the movie could not be read";
    }
    if (reader_) reader_->cancelReading();
    reader_.reset();
    output_.reset();
    // The movie's pictures no longer come: its framebuffers waiting in the pool go (the graph's last frame
    // is still held by whoever keeps it).
    FilterContext::shared().releasePooledFramebuffers();
    if (runBenchmark_) {
        const double elapsed = filterMovieWallSeconds() - startedAt_;
        TLOG_INFO("FilterMovie: {} frames, {:.1f} ms a frame", framesSent_,
                  framesSent_ ? 1000 * elapsed / double(framesSent_) : 0.0);
    }
    // The writers at the end of the graph hear of it (the synchronized one and the sound's, at least).
    std::vector<std::shared_ptr<FilterMovieWriter>> writers;
    for (const auto& weak : {synchronizedWriter_, audioTarget_})
        if (auto writer = weak.lock();
            writer && std::find(writers.begin(), writers.end(), writer) == writers.end())
            writers.push_back(writer);
    for (const auto& writer : writers) {
        if (readFailure) writer->failProcessing(*readFailure);
        writer->endProcessing();
    }
}

std::shared_ptr<FilterMovieWriter> FilterMovieWriter::create(std::string path, int width, int height) {
    return std::make_shared<FilterMovieWriter>(std::move(path), width, height);
}

FilterMovieWriter::FilterMovieWriter(std::string path, int width, int height)
    : path_(std::move(path)), width_(width), height_(height) {}

FilterMovieWriter::~FilterMovieWriter() {
    stopEncoding(true);
}

void FilterMovieWriter::fail(const std::string& why) {
    TLOG_ERROR("FilterMovieWriter: \"{}\": {}", path_, why);
    status_ = FilterMovieWriterStatus::Failed;
    stopEncoding(true);
    movie_.reset(); // the temporary goes with it
}

void FilterMovieWriter::stopEncoding(bool dropWaiting) {
    // The converter closes the encoder's queue when it has converted what it was given.
    if (toConvert_) toConvert_->close(dropWaiting);
    if (toEncode_ && dropWaiting) toEncode_->close(true);
    if (converter_.joinable()) converter_.join();
    if (encoder_.joinable()) encoder_.join();
    toConvert_.reset();
    toEncode_.reset();
}

bool FilterMovieWriter::startRecording() {
    if (status_ != FilterMovieWriterStatus::Unknown) return status_ == FilterMovieWriterStatus::Writing;
    if (filterMovieEncodedSide(width_) <= 0 || filterMovieEncodedSide(height_) <= 0) {
        fail("no picture size");
        return false;
    }
    status_ = FilterMovieWriterStatus::Writing;
    return true;
}

void FilterMovieWriter::openFile() {
    MovieWriter::Settings settings;
    settings.container = "mov";
    settings.width = filterMovieEncodedSide(width_);
    settings.height = filterMovieEncodedSide(height_);
    settings.sound = soundGiven_;
    settings.timeScale = kFilterMovieTimeScale;
    movie_ = std::make_unique<MovieWriter>();
    // From here the movie is the workers' until stopEncoding: one converts the frames read back into the
    // encoder's format, the other opens the file (the encoders' start takes a tenth of a second or so, which
    // the main thread spends on the first frames meanwhile) and encodes them. A file that cannot be opened or
    // the first picture they cannot take stops them, and the main thread hears of it with the next frame or
    // at the end. A frame read back waits for the converter only while it has none: the converter keeps pace
    // with the main thread. Full-size RGBA copies are two at most, the one read back and the one being
    // converted, and one at 3840x2160 (33 MB each), where the encoder sets the pace and the converter waits
    // for it anyway. For the same reason such a movie's converted pictures (which carry no size, and are
    // bound by their count alone) are two at most, the one encoded and the next.
    toConvert_ = std::make_unique<FilterMoviePictureQueue>(kFilterMovieReadBackAhead);
    const std::size_t pictureBytes = std::size_t(width_) * std::size_t(height_) * 4;
    toEncode_ = std::make_unique<FilterMoviePictureQueue>(std::clamp<std::size_t>(
        kFilterMovieBytesAhead / std::max<std::size_t>(pictureBytes, 1), 1, kFilterMoviePicturesAhead));
    converter_ = std::thread([this, from = toConvert_.get(), to = toEncode_.get()] {
        while (auto picture = from->take()) {
            auto converted = to->room();
            if (!converted) break;
            if (!converted->converted) converted->converted = std::make_unique<MoviePicture>();
            // An odd side loses its last column or row here.
            if (!encodingFailed_ &&
                !converted->converted->convert(picture->rgba.data(), picture->width * 4,
                                               filterMovieEncodedSide(picture->width),
                                               filterMovieEncodedSide(picture->height), true))
                encodingFailed_ = true;
            converted->time = picture->time;
            from->giveBack(std::move(*picture));
            // Once a picture failed the rest are dropped, each given back: the pictures out are counted.
            if (encodingFailed_)
                to->giveBack(std::move(*converted));
            else
                to->give(std::move(*converted));
        }
        to->close(false);
    });
    encoder_ = std::thread(
        [this, queue = toEncode_.get(), movie = movie_.get(), settings, sound = std::move(sound_)] {
            std::string reason;
            if (!movie->open(path_, settings, &reason))
                openFailure_ = reason;
            else if (!sound.empty() && !movie->addSound(sound))
                openFailure_ = "the sound could not be encoded";
            if (!openFailure_.empty())
                encodingFailed_ = true; // after the reason, which the main thread reads then
            while (auto picture = queue->take()) {
                if (!encodingFailed_ && !movie->addConvertedPicture(*picture->converted, picture->time))
                    encodingFailed_ = true;
                queue->giveBack(std::move(*picture));
            }
        });
    sound_ = {};
}

void FilterMovieWriter::processAudio(const std::vector<float>& samples) {
    if (!passthroughAudio_ || status_ != FilterMovieWriterStatus::Writing || movie_) return;
    sound_.insert(sound_.end(), samples.begin(), samples.end());
    soundGiven_ = !sound_.empty();
    // All the sound comes before the first frame: the file is opened now, while the source decodes it.
    if (soundGiven_) openFile();
}

std::string FilterMovieWriter::encodingFailure() const {
    return openFailure_.empty() ? "a picture could not be encoded" : openFailure_;
}

void FilterMovieWriter::newFrameReady(const FilterFramebufferPtr& frame, int) {
    if (status_ != FilterMovieWriterStatus::Writing || ended_ || !frame) return;
    if (!movie_) openFile();
    if (encodingFailed_) {
        fail(encodingFailure());
        return;
    }
    auto picture = toConvert_->room();
    if (!picture) return;
    std::vector<std::uint8_t>& pixels = picture->rgba;
    {
        FilterContext::Scope scope;
        if (scope.ok())
            frame->readPixels(pixels);
        else
            pixels.clear();
    }
    if (frame->width() != width_ || frame->height() != height_ ||
        pixels.size() != std::size_t(width_) * std::size_t(height_) * 4) {
        fail("a frame of " + std::to_string(frame->width()) + "x" + std::to_string(frame->height()) +
             " for a movie of " + std::to_string(width_) + "x" + std::to_string(height_));
        return;
    }
    std::int64_t time = -1;
    if (frameTime_ >= 0) {
        time = std::llround(frameTime_ * kFilterMovieTimeScale);
        // A time that does not move on is the next unit: the encoder needs increasing times.
        if (time <= lastTime_) time = lastTime_ + 1;
        lastTime_ = time;
        frameTime_ = -1;
    } else {
        time = lastTime_ + kFilterMovieTimeScale / 30;
        lastTime_ = time;
    }
    picture->width = width_;
    picture->height = height_;
    picture->time = time;
    toConvert_->give(std::move(*picture));
    ++frames_;
}

void FilterMovieWriter::failProcessing(const std::string& why) {
    if (status_ == FilterMovieWriterStatus::Writing) fail("its movie was not read whole: " + why);
}

void FilterMovieWriter::endProcessing() {
    if (ended_) return;
    ended_ = true;
    if (completionBlock_) {
        // The block usually lets go of the writer; it lives until the block is done.
        auto block = std::move(completionBlock_);
        block();
    } else {
        finishRecording();
    }
}

void FilterMovieWriter::finishRecording() {
    ended_ = true;
    if (status_ != FilterMovieWriterStatus::Writing) return;
    if (!movie_ || frames_ == 0) {
        fail("no frames were written");
        return;
    }
    stopEncoding(false);
    if (encodingFailed_) {
        fail(encodingFailure());
        return;
    }
    std::string reason;
    if (!movie_->finish(&reason)) {
        fail(reason);
        return;
    }
    movie_.reset();
    status_ = FilterMovieWriterStatus::Completed;
}

void FilterMovieWriter::cancelRecording() {
    ended_ = true;
    if (status_ != FilterMovieWriterStatus::Writing) return;
    stopEncoding(true);
    movie_.reset();
    status_ = FilterMovieWriterStatus::Cancelled;
}

void FilterView::newFrameReady(const FilterFramebufferPtr& frame, int) {
    if (!frame) return;
    std::vector<std::uint8_t> pixels;
    {
        FilterContext::Scope scope;
        if (scope.ok()) pixels = frame->readPixels();
    }
    if (pixels.empty()) return;
    layer().setContents(UIImage::imageWithPixels(frame->width(), frame->height(), std::move(pixels), 1));
}

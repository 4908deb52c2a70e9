#pragma once
// Movies through the filter graph: a movie source that sends an asset's pictures, one frame at a time, to its
// targets; a movie writer, a target that encodes the frames it gets into a QuickTime movie (H.264, with the
// source's sound passed through as AAC); and a view that shows the frames it gets.
//
//     auto movie = FilterMovie::create(asset);
//     auto pixellate = FilterOperations::pixellate();
//     movie->addTarget(pixellate);
//     auto writer = FilterMovieWriter::create(path, width, height);
//     pixellate->addTarget(writer);
//     writer->setShouldPassthroughAudio(true);
//     movie->setAudioEncodingTarget(writer);
//     movie->enableSynchronizedEncodingUsingMovieWriter(writer);
//     writer->setCompletionBlock([...] { ...; writer->finishRecording(); ... writer->status() ... });
//     writer->startRecording();
//     movie->startProcessing();
//
// Like the rest of the graph this runs on the main thread: the source sends one frame each turn of the main
// queue, so startProcessing returns at once and the screen stays live while a movie is filtered. Around the
// graph the work runs side by side: a worker decodes the next few pictures while the main thread filters
// one, and the writer's two workers convert and encode the last few, in order. With synchronized encoding the
// writer holds the pace back (a frame waits while the encoder is that many behind); playing at the movie's
// real speed sends each frame no earlier than its time on the run loop's clock, so that a movie filtered
// while it is shown takes its own length (a stepped clock, as in a scripted run, moves as fast as it is
// stepped).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/imagefilter/ImageFilter.h"
#include "platform/ui/UIView.h"

class AVAsset;
class AVAssetReader;
class AVAssetReaderOutput;
class MovieWriter;

class FilterMovieWriter;
class FilterMoviePictureQueue;

class FilterMovie : public FilterOutput, public std::enable_shared_from_this<FilterMovie> {
public:
    // nullptr, logged, for a nil asset.
    static std::shared_ptr<FilterMovie> create(std::shared_ptr<AVAsset> asset);
    explicit FilterMovie(std::shared_ptr<AVAsset> asset);
    ~FilterMovie() override;

    // Logs the frames sent and the average time a frame took when processing ends.
    bool runBenchmark() const { return runBenchmark_; }
    void setRunBenchmark(bool run) { runBenchmark_ = run; }
    // Frames are sent at their presentation times on the run loop's clock rather than at once.
    bool playAtActualSpeed() const { return playAtActualSpeed_; }
    void setPlayAtActualSpeed(bool play) { playAtActualSpeed_ = play; }

    // The writer that takes the movie's sound (all of it, mixed to stereo, before the first frame).
    void setAudioEncodingTarget(const std::shared_ptr<FilterMovieWriter>& writer) { audioTarget_ = writer; }
    // Frames are read only as fast as this writer encodes them.
    void enableSynchronizedEncodingUsingMovieWriter(const std::shared_ptr<FilterMovieWriter>& writer) {
        synchronizedWriter_ = writer;
    }

    // Starts sending the first video track's frames; at the end (or when the movie cannot be read, logged)
    // every movie writer among the targets is told the processing ended. A movie whose reader failed midway
    // (a file cut short, too many damaged pictures) fails those writers first: their movie is not written.
    void startProcessing();
    void cancelProcessing();
    bool isProcessing() const { return processing_; }
    std::size_t framesSent() const { return framesSent_; }

private:
    void processNextFrame();
    void endProcessing();
    void stopDecoding();

    std::shared_ptr<AVAsset> asset_;
    bool runBenchmark_ = false;
    bool playAtActualSpeed_ = false;
    std::weak_ptr<FilterMovieWriter> audioTarget_;
    std::weak_ptr<FilterMovieWriter> synchronizedWriter_;
    std::shared_ptr<AVAssetReader> reader_;
    std::shared_ptr<AVAssetReaderOutput> output_;
    std::vector<std::shared_ptr<FilterInput>> writers_; // the targets told at the end
    bool processing_ = false;
    std::size_t framesSent_ = 0;
    double startedAt_ = 0;    // wall seconds, for the benchmark's line
    double playingSince_ = 0; // the run loop's clock, for playing at the movie's speed
    double firstFrameTime_ = -1;
    // The pictures decoded ahead, as the graph's RGBA, and the worker decoding them.
    std::unique_ptr<FilterMoviePictureQueue> decoded_;
    std::thread decoder_;
};

enum class FilterMovieWriterStatus { Unknown, Writing, Completed, Failed, Cancelled };

class FilterMovieWriter : public FilterInput {
public:
    // A writer of a QuickTime movie of that pixel size at the file path (an existing file there is replaced
    // only when the new one is whole). The frames it takes are of that size; the movie's sides are even, as
    // the encoder needs: an odd side loses its last column or row.
    static std::shared_ptr<FilterMovieWriter> create(std::string path, int width, int height);
    FilterMovieWriter(std::string path, int width, int height);
    ~FilterMovieWriter() override;

    const std::string& path() const { return path_; }
    int width() const { return width_; }
    int height() const { return height_; }
    FilterMovieWriterStatus status() const { return status_; }

    // Takes the source's sound (as given to processAudio) into the movie.
    bool shouldPassthroughAudio() const { return passthroughAudio_; }
    void setShouldPassthroughAudio(bool passthrough) { passthroughAudio_ = passthrough; }

    // Runs once when the source's processing ended; it is expected to call finishRecording. Without one,
    // the writer finishes by itself.
    void setCompletionBlock(std::function<void()> block) { completionBlock_ = std::move(block); }

    // False, logged, when the file cannot be started (status Failed).
    bool startRecording();
    // Ends the file; status() then says whether it was written (Completed) or not (Failed, logged).
    void finishRecording();
    void cancelRecording();

    // The source's sound: interleaved stereo float at 44,100 Hz, all of it before the first frame.
    void processAudio(const std::vector<float>& samples);
    // The next frame's presentation time, in seconds from the movie's start.
    void setFrameTime(double seconds) { frameTime_ = seconds; }
    // The source has no more frames.
    void endProcessing();
    // The source could not be read to its end (told before endProcessing): the movie is not written, and
    // the status is Failed once finished.
    void failProcessing(const std::string& why);

    void newFrameReady(const FilterFramebufferPtr& frame, int index) override;

private:
    // Starts the workers, the encoder's opening the file before it takes the first picture.
    void openFile();
    // Why the workers stopped: the file's opening, or a picture.
    std::string encodingFailure() const;
    void fail(const std::string& why);
    // Waits for the encoder's worker to have encoded what it was given (or dropped it) and ends it.
    void stopEncoding(bool dropWaiting);

    std::string path_;
    int width_;
    int height_;
    bool passthroughAudio_ = false;
    std::function<void()> completionBlock_;
    FilterMovieWriterStatus status_ = FilterMovieWriterStatus::Unknown;
    std::unique_ptr<MovieWriter> movie_;
    std::vector<float> sound_;
    bool soundGiven_ = false;
    double frameTime_ = -1;
    std::int64_t lastTime_ = -1;
    std::size_t frames_ = 0;
    bool ended_ = false;
    // The frames read back, waiting for the worker that converts them into the encoder's format, and those
    // converted, waiting for the worker that encodes them into `movie_`.
    std::unique_ptr<FilterMoviePictureQueue> toConvert_;
    std::unique_ptr<FilterMoviePictureQueue> toEncode_;
    std::thread converter_;
    std::thread encoder_;
    std::atomic<bool> encodingFailed_{false};
    std::string openFailure_; // set by the encoder's worker before encodingFailed_
};

// A view that shows the frames it is given, stretched over its bounds.
class FilterView : public UIView, public FilterInput {
public:
    void newFrameReady(const FilterFramebufferPtr& frame, int index) override;
};

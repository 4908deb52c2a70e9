#pragma once
// Writes media given buffer by buffer to a new file: MPEG-4 with one H.264 picture track at an average bit
// rate (no sound, no transform), or a WAVE file of 16-bit little-endian linear PCM. The file appears only
// when writing has finished well (until then it is held in memory or in a temporary beside it).
//
//     auto writer = AVAssetWriter::assetWriterWithURL(url, AVFileTypeMPEG4, &error);
//     auto input = AVAssetWriterInput::assetWriterInputWithMediaType(AVMediaTypeVideo, settings);
//     writer->addInput(input);
//     writer->startWriting();
//     writer->startSessionAtSourceTime(firstTime);
//     ... input->appendSampleBuffer(buffer) ...
//     input->markAsFinished();
//     writer->finishWritingWithCompletionHandler([writer] { ... writer->status() ... });
//
// Appending happens on one thread at a time (the caller's or the queue given to
// requestMediaDataWhenReadyOnQueue); the completion handler runs on a worker thread, never the main thread.
// Once the process is ending (ProcessExit::isEnding) no input is ready for more data, a writer fed through
// requestMediaDataWhenReadyOnQueue is cancelled (its temporary removed), and a completion handler may be
// dropped unrun with the queues' other blocks: a caller that waits for it must be released by its release.

#include "platform/media/AVAsset.h"
#include "platform/media/AVAssetExportSession.h"
#include "platform/media/CMSampleBuffer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DispatchQueue;
class MovieWriter;

inline const std::string AVFileTypeWAVE = "com.microsoft.waveform-audio";
inline const std::string AVVideoCodecTypeH264 = "avc1";

inline constexpr OSType kAudioFormatLinearPCM = 0x6c70636d; // 'lpcm'
inline constexpr std::uint32_t kAudioChannelLayoutTag_Stereo = (101u << 16) | 2u;

// The channel-layout record of the platform (32 bytes with no channel descriptions).
struct AudioChannelLayout {
    std::uint32_t mChannelLayoutTag = 0;
    std::uint32_t mChannelBitmap = 0;
    std::uint32_t mNumberChannelDescriptions = 0;
    std::uint32_t reserved[5] = {};
};
static_assert(sizeof(AudioChannelLayout) == 32);

struct AVVideoOutputSettings {
    std::string codec = AVVideoCodecTypeH264;
    int width = 0;
    int height = 0;
    float averageBitRate = 0; // bits per second; 0: the encoder's constant quality
};

// Linear PCM only; what this writer cannot write is refused by canAddInput.
struct AVAudioOutputSettings {
    OSType formatID = kAudioFormatLinearPCM;
    double sampleRate = 44100;
    int numberOfChannels = 2;
    std::optional<AudioChannelLayout> channelLayout;
    int bitDepth = 16;
    bool nonInterleaved = false;
    bool isFloat = false;
    bool isBigEndian = false;
};

enum class AVAssetWriterStatus { Unknown, Writing, Completed, Failed, Cancelled };

class AVAssetWriter;

class AVAssetWriterInput : public std::enable_shared_from_this<AVAssetWriterInput> {
public:
    static std::shared_ptr<AVAssetWriterInput>
    assetWriterInputWithMediaType(const std::string& mediaType, AVVideoOutputSettings settings,
                                  std::optional<CMFormatDescription> sourceFormatHint = std::nullopt);
    static std::shared_ptr<AVAssetWriterInput>
    assetWriterInputWithMediaType(const std::string& mediaType, AVAudioOutputSettings settings,
                                  std::optional<CMFormatDescription> sourceFormatHint = std::nullopt);

    const std::string& mediaType() const { return mediaType_; }
    bool expectsMediaDataInRealTime() const { return realTime_; }
    void setExpectsMediaDataInRealTime(bool realTime) { realTime_ = realTime; }

    // True while the writer is writing, the input has not been marked finished and the process is not
    // ending.
    bool isReadyForMoreMediaData() const;
    // A picture buffer (on a video input) or a sound buffer in the settings' rate and channels (on an audio
    // input), at a time not before the session's start. False, with the writer failed, otherwise.
    bool appendSampleBuffer(const std::shared_ptr<CMSampleBuffer>& buffer);
    void markAsFinished();
    // Runs `block` on `queue` now and again while the input wants data, until it is marked finished or the
    // writer stops writing. The input keeps the block (and what it holds) until then.
    void requestMediaDataWhenReadyOnQueue(std::shared_ptr<DispatchQueue> queue, std::function<void()> block);

private:
    friend class AVAssetWriter;
    friend class AVAssetWriterInputPixelBufferAdaptor;
    AVAssetWriterInput() = default;
    bool appendPicture(const CVPixelBuffer& picture, CMTime time);
    void pump();

    std::string mediaType_;
    std::optional<AVVideoOutputSettings> video_;
    std::optional<AVAudioOutputSettings> audio_;
    std::optional<CMFormatDescription> hint_;
    bool realTime_ = false;
    std::atomic<bool> finished_{false};
    std::weak_ptr<AVAssetWriter> writer_;
    std::shared_ptr<DispatchQueue> queue_;
    std::function<void()> block_;
};

class AVAssetWriterInputPixelBufferAdaptor {
public:
    static std::shared_ptr<AVAssetWriterInputPixelBufferAdaptor>
    assetWriterInputPixelBufferAdaptorWithAssetWriterInput(std::shared_ptr<AVAssetWriterInput> input);
    const std::shared_ptr<AVAssetWriterInput>& assetWriterInput() const { return input_; }
    bool appendPixelBuffer(const std::shared_ptr<CVPixelBuffer>& pixelBuffer, CMTime presentationTime);

private:
    std::shared_ptr<AVAssetWriterInput> input_;
};

namespace FileSystem {
class AtomicFile;
}

class AVAssetWriter : public std::enable_shared_from_this<AVAssetWriter> {
public:
    ~AVAssetWriter();
    // Nullptr, with `error` set, for a file type other than MPEG-4 and WAVE, a file already at the URL (as
    // on the platform: callers remove it first) or a folder that does not exist.
    static std::shared_ptr<AVAssetWriter> assetWriterWithURL(const std::string& url,
                                                             const std::string& fileType,
                                                             std::optional<AVError>* error = nullptr);

    const std::string& outputURL() const { return url_; }
    const std::string& outputFileType() const { return fileType_; }
    AVAssetWriterStatus status() const { return status_.load(); }
    std::optional<AVError> error() const;

    // MPEG-4 takes one H.264 video input; WAVE one linear PCM input of 16 bits, interleaved, little-endian,
    // 1 or 2 channels (a stereo layout with 2).
    bool canAddInput(const std::shared_ptr<AVAssetWriterInput>& input) const;
    void addInput(std::shared_ptr<AVAssetWriterInput> input);
    // False, with the writer failed, when the file cannot be started.
    bool startWriting();
    void startSessionAtSourceTime(CMTime startTime);
    // Ends the file and then runs the handler once on a worker thread; status() then says how it went.
    void finishWritingWithCompletionHandler(std::function<void()> handler);
    void cancelWriting();

private:
    friend class AVAssetWriterInput;
    AVAssetWriter() = default;
    bool appendPicture(const CVPixelBuffer& picture, CMTime time);
    bool appendSound(const CMSampleBuffer& buffer);
    bool fail(std::string reason);
    bool finishFile();

    std::string url_;
    std::string path_;
    std::string fileType_;
    std::vector<std::shared_ptr<AVAssetWriterInput>> inputs_;
    std::atomic<AVAssetWriterStatus> status_{AVAssetWriterStatus::Unknown};
    mutable std::mutex mutex_; // the error and the file state, touched by the appending and finishing threads
    std::optional<AVError> error_;
    CMTime sessionStart_ = kCMTimeInvalid;
    std::unique_ptr<MovieWriter> movie_;
    std::int64_t lastPictureTime_ = -1;
    // A WAVE file is written as the sound comes, through a staging buffer, and its header completed at the
    // end.
    std::unique_ptr<FileSystem::AtomicFile> wave_;
    std::vector<std::int16_t> pcm_;
    std::uint64_t waveSamples_ = 0;
    bool flushSound();
};

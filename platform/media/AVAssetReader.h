#pragma once
// Reads an asset's decoded media in order, one sample buffer at a time: a track output gives a file track's
// pictures as '420f' (or 32-bit BGRA or RGBA) pixel buffers, an audio-mix output the sound of several tracks
// mixed into one stereo stream of 32-bit float at 44,100 Hz (its only format: it takes no settings).
//
//     auto reader = AVAssetReader::assetReaderWithAsset(asset, &error);
//     auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(track, settings);
//     if (reader->canAddOutput(output)) reader->addOutput(output);
//     reader->startReading();
//     while (auto buffer = output->copyNextSampleBuffer()) ...
//
// The reader works on the caller's thread; an output is read from one thread at a time. An output that
// cannot decode what it was asked for fails the reader (one line logged): its next buffer is nullptr and the
// reader's status is Failed, so that a nullptr is not taken for the end. So does a file cut short or
// unreadable midway, and a picture track more than MoviePictureDamage::kMaxDamagedShare of whose pictures
// the decoder reported damaged (fewer are said in one warning line at the end). Once every output has given
// its last buffer the status is Completed. Ask status() on the thread that reads. A track output's pixel
// buffers, once every holder let them go (on any thread), are filled again with later pictures of their size,
// two at most kept for that: a reader handing out one picture after another makes its pictures' memory once.

#include "platform/media/AVAsset.h"
#include "platform/media/AVAssetExportSession.h"
#include "platform/media/CMSampleBuffer.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MovieSoundDecoder;

enum class AVAssetReaderStatus { Unknown, Reading, Completed, Failed, Cancelled };

inline const std::string kCVPixelBufferPixelFormatTypeKey = "PixelFormatType";
// The most threads a track output's decoder may use (the platform's decompression property, here a setting of
// its own): fewer than its own choice (MovieFile::decoderThreadCount) hold fewer pictures in flight.
inline const std::string kVTDecompressionPropertyKey_ThreadCount = "ThreadCount";

class AVAssetReaderOutput {
public:
    virtual ~AVAssetReaderOutput() = default;
    const std::string& mediaType() const { return mediaType_; }
    // The next buffer in presentation order; nullptr at the end, after a failure (logged; the reader's
    // status is then Failed) or before the reader has started.
    std::shared_ptr<CMSampleBuffer> copyNextSampleBuffer();

protected:
    friend class AVAssetReader;
    // Ends the output with the reason, logged once; the reader then reports Failed.
    void failReading(std::string reason);
    // False, with the reason, when the output cannot read its tracks.
    virtual bool start(std::string& error) = 0;
    virtual std::shared_ptr<CMSampleBuffer> next() = 0;
    virtual void stop() = 0;

    std::string mediaType_;
    bool reading_ = false;
    bool ended_ = false;
    std::optional<std::string> failure_;
};

class AVAssetReaderTrackOutput : public AVAssetReaderOutput {
public:
    // Settings: kCVPixelBufferPixelFormatTypeKey with '420f', BGRA or RGBA, the three picture formats, and
    // kVTDecompressionPropertyKey_ThreadCount optionally; sound tracks are not read through a track output
    // here.
    static std::shared_ptr<AVAssetReaderTrackOutput>
    assetReaderTrackOutputWithTrack(std::shared_ptr<AVAssetTrack> track,
                                    const std::map<std::string, OSType>& outputSettings);
    ~AVAssetReaderTrackOutput() override;
    const std::shared_ptr<AVAssetTrack>& track() const { return track_; }

private:
    friend class AVAssetReader;
    bool start(std::string& error) override;
    std::shared_ptr<CMSampleBuffer> next() override;
    void stop() override;
    bool decodeNext();
    // At the last picture: fails the reader when the file was cut short or too many pictures were damaged,
    // says in one line how many were when a few were.
    void endOfPictures();

    std::shared_ptr<AVAssetTrack> track_;
    std::optional<OSType> pixelFormat_;
    int threadLimit_ = 0; // none
    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
};

class AVAssetReaderAudioMixOutput : public AVAssetReaderOutput {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr std::size_t kFramesPerBuffer = 8192;

    // `audioSettings` must be empty: the mix has one format.
    static std::shared_ptr<AVAssetReaderAudioMixOutput>
    audioMixOutputWithAudioTracks(std::vector<std::shared_ptr<AVAssetTrack>> audioTracks,
                                  const std::map<std::string, OSType>& audioSettings = {});
    ~AVAssetReaderAudioMixOutput() override;
    const std::vector<std::shared_ptr<AVAssetTrack>>& audioTracks() const { return tracks_; }

private:
    friend class AVAssetReader;
    bool start(std::string& error) override;
    std::shared_ptr<CMSampleBuffer> next() override;
    void stop() override;

    std::vector<std::shared_ptr<AVAssetTrack>> tracks_;
    bool settingsGiven_ = false;
    std::vector<std::unique_ptr<MovieSoundDecoder>> decoders_; // one a track, in step
    std::vector<float> track_;                                 // a further track's buffer, to add in
    std::size_t frames_ = 0;
    std::size_t nextFrame_ = 0;
};

class AVAssetReader {
public:
    // Nullptr, with `error` set, for an asset that cannot be read (an unreadable file).
    static std::shared_ptr<AVAssetReader> assetReaderWithAsset(std::shared_ptr<AVAsset> asset,
                                                               std::optional<AVError>* error = nullptr);

    const std::shared_ptr<AVAsset>& asset() const { return asset_; }
    // Failed also once an output failed while reading; Completed once every output reached its end.
    AVAssetReaderStatus status() const;
    std::optional<AVError> error() const;
    const std::vector<std::shared_ptr<AVAssetReaderOutput>>& outputs() const { return outputs_; }

    // A track output needs a picture track of a file with '420f', BGRA or RGBA asked for; an audio-mix output
    // needs at least one track, all of them sound tracks of files. Nothing is added once reading started.
    bool canAddOutput(const std::shared_ptr<AVAssetReaderOutput>& output) const;
    void addOutput(std::shared_ptr<AVAssetReaderOutput> output);
    // False, with status Failed and the error set, when an output cannot read its tracks.
    bool startReading();
    // Stops every output: later reads give nullptr.
    void cancelReading();

private:
    std::shared_ptr<AVAsset> asset_;
    AVAssetReaderStatus status_ = AVAssetReaderStatus::Unknown;
    std::optional<AVError> error_;
    std::vector<std::shared_ptr<AVAssetReaderOutput>> outputs_;
};

// The video editor's two operations that read decoded media and write it again: the reversal and the WAV
// conversion.

#include "editing/VideoEditor/VideoEditor.h"

#include "editing/VideoEditor/ReplacedOutput.h"
#include "editing/VideoEditor/ReversalFrames.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessExit.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/AVAssetWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <malloc.h>
#include <thread>

namespace {

// How long the reversal waits before asking a busy writer input again.
constexpr auto kReverseInputWait = std::chrono::milliseconds(100);

std::string avErrorText(const std::optional<AVError>& error) {
    return error ? error->localizedDescription + " (" + std::to_string(error->code) + ")" : "unknown error";
}

// True, with one line, once the process is ending: the reversal then stops between two pictures and writes
// nothing.
bool reversalCancelled(const char* during) {
    if (!ProcessExit::isEnding()) return false;
    TLOG_INFO("VideoEditor: the reversal stops {}: the process is ending", during);
    return true;
}

// Decodes every picture of the track into the bounded store (the oldest spilled to a file), their times
// kept in order; false, logged, when the track has none, they cannot be held or the process is ending.
bool readPicturesToReverse(AVAssetReader& reader, AVAssetReaderOutput& output, const AVAssetTrack& track,
                           ReversalFrames& frames, std::vector<CMTime>& times) {
    const double seconds = CMTimeGetSeconds(track.timeRange().duration);
    const double pictures = std::ceil(std::max(seconds, 0.0) * double(track.nominalFrameRate()));
    if (!frames.reserve(std::size_t(std::min(pictures, 1e9)), int(track.naturalSize().width),
                        int(track.naturalSize().height)))
        return false;
    reader.startReading();
    while (auto sample = output.copyNextSampleBuffer()) {
        times.push_back(sample->presentationTimeStamp());
        if (!frames.push(sample->imageBuffer())) {
            reader.cancelReading();
            TLOG_ERROR("VideoEditor: the video track cannot be held for reversing");
            return false;
        }
        DispatchQueue::noteProgress();
        if (reversalCancelled("while decoding")) {
            reader.cancelReading();
            return false;
        }
    }
    // A reader that failed midway (it logged why) would reverse only the pictures before.
    bool whole = reader.status() != AVAssetReaderStatus::Failed;
    // The decoder goes before the encoder comes, and the memory its threads freed goes back to the system
    // rather than stay in their arenas beside the encoder's.
    reader.cancelReading();
    ::malloc_trim(0);
    if (!whole) return false;
    if (times.empty()) {
        TLOG_ERROR("VideoEditor: nothing to reverse: the video track has no frames");
        return false;
    }
    return true;
}

// The last picture at the first time, and so on, each let go once written; false when the writer failed
// or the process is ending.
bool writePicturesReversed(AVAssetWriter& writer, AVAssetWriterInputPixelBufferAdaptor& adaptor,
                           ReversalFrames& frames, const std::vector<CMTime>& times) {
    const AVAssetWriterInput& input = *adaptor.assetWriterInput();
    for (const CMTime& time : times) {
        auto picture = frames.popLast();
        while (!input.isReadyForMoreMediaData() && writer.status() == AVAssetWriterStatus::Writing &&
               !ProcessExit::isEnding())
            std::this_thread::sleep_for(kReverseInputWait);
        if (reversalCancelled("while encoding")) return false;
        if (!picture || !adaptor.appendPixelBuffer(picture, time)) return false;
    }
    return true;
}

// Ends the writer's file and waits for it; the completion handler owns what releases the wait, so a handler
// that the queues drop at the process's end releases it too. Whether the file is whole.
bool finishReversedFile(AVAssetWriter& writer) {
    auto finished = std::make_shared<std::promise<void>>();
    auto done = finished->get_future();
    writer.finishWritingWithCompletionHandler([finished = std::move(finished)] { finished->set_value(); });
    done.wait();
    return writer.status() == AVAssetWriterStatus::Completed;
}

// One WAV conversion under way: what its data requests read from and write to, until the writer has
// finished and the callback has been called.
struct WavConversion {
    std::shared_ptr<AVAssetReader> reader;
    std::shared_ptr<AVAssetReaderOutput> output;
    std::shared_ptr<AVAssetWriter> writer;
    std::shared_ptr<AVAssetWriterInput> input;
    ReplacedOutput wav;
    std::string url;
    VideoEditor::CallBack callBack;
    bool appended = false;
};

// The sound editor's own format: 44,100 Hz 16-bit stereo linear PCM, interleaved, little-endian.
AVAudioOutputSettings wavOutputSettings() {
    AVAudioOutputSettings settings;
    settings.formatID = kAudioFormatLinearPCM;
    settings.sampleRate = 44100.0;
    settings.numberOfChannels = 2;
    AudioChannelLayout layout;
    layout.mChannelLayoutTag = kAudioChannelLayoutTag_Stereo;
    settings.channelLayout = layout;
    settings.bitDepth = 16;
    settings.nonInterleaved = false;
    settings.isFloat = false;
    settings.isBigEndian = false;
    return settings;
}

// A reader of every track of the asset mixed into one sound; nullptr, logged, when there is none.
std::shared_ptr<AVAssetReader> openSoundReader(const std::shared_ptr<AVAsset>& asset,
                                               const std::string& url) {
    std::optional<AVError> error;
    auto reader = AVAssetReader::assetReaderWithAsset(asset, &error);
    if (!reader) {
        TLOG_ERROR("error: {}", avErrorText(error));
        return nullptr;
    }
    auto output = AVAssetReaderAudioMixOutput::audioMixOutputWithAudioTracks(asset->tracks());
    if (!reader->canAddOutput(output)) {
        // The editor's own words, then what they mean for this file.
        TLOG_ERROR("can't add reder output...die! (\"{}\" {})", url,
                   asset->tracksWithMediaType(AVMediaTypeVideo).empty() ? "holds no sound that can be read"
                                                                        : "is a movie, not a sound");
        return nullptr;
    }
    reader->addOutput(output);
    return reader;
}

// The WAV writer and its input beside "mixAudio.wav", with the reader it copies from; nullptr, logged, when
// the writer cannot be made.
std::shared_ptr<WavConversion> openWavWriter(const std::shared_ptr<AVAssetReader>& reader,
                                             const std::string& url, VideoEditor::CallBack callBack) {
    // The data folder may not have been made yet on a fresh install.
    std::string folder = FolderUtility::applicationTavikDataDirectory();
    FolderUtility::initFolder(folder);
    // The last conversion's file stays until the new one is whole and moved over it.
    ReplacedOutput wav(FileSystem::joinPath(folder, VideoEditor::kWavFileName));
    std::optional<AVError> error;
    auto writer = AVAssetWriter::assetWriterWithURL(wav.temporaryPath(), AVFileTypeWAVE, &error);
    if (!writer) {
        TLOG_ERROR("error: {}", avErrorText(error));
        return nullptr;
    }
    auto input = AVAssetWriterInput::assetWriterInputWithMediaType(AVMediaTypeAudio, wavOutputSettings());
    if (!writer->canAddInput(input)) {
        TLOG_ERROR("VideoEditor: the WAV writer refuses its sound settings");
        return nullptr;
    }
    input->setExpectsMediaDataInRealTime(false);
    writer->addInput(input);
    return std::make_shared<WavConversion>(
        WavConversion{reader, reader->outputs().front(), writer, input, wav, url, std::move(callBack)});
}

// The writer has all the sound: the file is moved over "mixAudio.wav" once whole.
void finishWav(WavConversion& conversion) {
    conversion.writer->finishWritingWithCompletionHandler(
        [writer = conversion.writer, callBack = conversion.callBack, wav = conversion.wav] {
            bool finished = writer->status() == AVAssetWriterStatus::Completed;
            if (!finished) {
                wav.discard();
                TLOG_ERROR("VideoEditor: \"{}\" was not written: {}", wav.path(),
                           avErrorText(writer->error()));
            }
            bool written = finished && wav.commit();
            if (callBack) callBack(written ? wav.path() : "");
        });
}

// One data request: sound is copied while the input takes it; at its end the file is finished, or given up
// when the sound stopped decoding or there was none.
void copySoundWhileReady(WavConversion& conversion) {
    AVAssetWriterInput& input = *conversion.input;
    AVAssetWriter& writer = *conversion.writer;
    while (input.isReadyForMoreMediaData()) {
        if (auto buffer = conversion.output->copyNextSampleBuffer()) {
            conversion.appended = input.appendSampleBuffer(buffer) || conversion.appended;
            continue;
        }
        // The end of the sound, or a sound that stopped decoding: only the end is written.
        input.markAsFinished();
        bool decoded = conversion.reader->status() != AVAssetReaderStatus::Failed;
        conversion.reader->cancelReading();
        if (decoded && conversion.appended) return finishWav(conversion);
        writer.cancelWriting();
        conversion.wav.discard();
        if (decoded) TLOG_ERROR("VideoEditor: \"{}\" holds no sound to convert", conversion.url);
        if (conversion.callBack) conversion.callBack("");
        return;
    }
    // A failed writer stops asking for data: finish it anyway so the callback comes.
    if (writer.status() == AVAssetWriterStatus::Failed) {
        input.markAsFinished();
        conversion.reader->cancelReading();
        writer.finishWritingWithCompletionHandler([writer = conversion.writer, callBack = conversion.callBack,
                                                   wav = conversion.wav] {
            wav.discard();
            TLOG_ERROR("VideoEditor: \"{}\" was not written: {}", wav.path(), avErrorText(writer->error()));
            if (callBack) callBack("");
        });
    }
}
} // namespace

std::shared_ptr<AVAsset> VideoEditor::assetByReversingAsset(const std::shared_ptr<AVAsset>& asset,
                                                            const std::string& outputURL) {
    std::optional<AVError> error;
    auto reader = AVAssetReader::assetReaderWithAsset(asset, &error);
    auto videoTracks = asset ? asset->tracksWithMediaType(AVMediaTypeVideo) : decltype(asset->tracks()){};
    if (!reader || videoTracks.empty()) {
        TLOG_ERROR("VideoEditor: nothing to reverse: the source has no video track");
        return nullptr;
    }
    auto track = videoTracks.back();
    auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(
        track, {{kCVPixelBufferPixelFormatTypeKey, kCVPixelFormatType_420YpCbCr8BiPlanarFullRange}});
    if (!reader->canAddOutput(output)) {
        TLOG_ERROR("VideoEditor: the video track cannot be read for reversing");
        return nullptr;
    }
    reader->addOutput(output);
    ReversalFrames frames;
    std::vector<CMTime> times;
    if (!readPicturesToReverse(*reader, *output, *track, frames, times)) return nullptr;

    // Written beside the output and moved over it once whole, so a file there stays until then.
    ReplacedOutput reversed(AVFilePathFromURL(outputURL));
    auto writer = reversed.path().empty()
                      ? nullptr
                      : AVAssetWriter::assetWriterWithURL(reversed.temporaryPath(), AVFileTypeMPEG4, &error);
    if (!writer) {
        TLOG_ERROR("VideoEditor: cannot write the reversed video to \"{}\": {}", outputURL,
                   avErrorText(error));
        return nullptr;
    }
    AVVideoOutputSettings settings;
    settings.width = int(track->naturalSize().width);
    settings.height = int(track->naturalSize().height);
    settings.averageBitRate = track->estimatedDataRate();
    auto formats = track->formatDescriptions();
    auto input = AVAssetWriterInput::assetWriterInputWithMediaType(
        AVMediaTypeVideo, settings, formats.empty() ? std::nullopt : std::optional(formats.back()));
    input->setExpectsMediaDataInRealTime(false);
    auto adaptor =
        AVAssetWriterInputPixelBufferAdaptor::assetWriterInputPixelBufferAdaptorWithAssetWriterInput(input);
    if (!writer->canAddInput(input)) {
        TLOG_ERROR("VideoEditor: cannot write a video of {}x{}", settings.width, settings.height);
        return nullptr;
    }
    writer->addInput(input);
    if (!writer->startWriting()) {
        TLOG_ERROR("VideoEditor: the reversed video cannot be started: {}", avErrorText(writer->error()));
        return nullptr;
    }
    writer->startSessionAtSourceTime(times.front());

    // The asset is handed back only once the file is whole: before that it could not be read.
    if (!writePicturesReversed(*writer, *adaptor, frames, times) && ProcessExit::isEnding()) {
        writer->cancelWriting(); // its temporary goes
        reversed.discard();
        return nullptr;
    }
    if (!finishReversedFile(*writer)) {
        TLOG_ERROR("VideoEditor: the reversed video was not written: {}", avErrorText(writer->error()));
        reversed.discard();
        return nullptr;
    }
    if (!reversed.commit()) return nullptr;
    return AVURLAsset::URLAssetWithURL(outputURL);
}

void VideoEditor::convertAudioFileTypeToWavWithFile(const std::string& url, CallBack callBack) {
    // Failures call back too, on a worker as a finished conversion does, never before this returns.
    auto callBackWithout = [&callBack] {
        if (callBack) DispatchQueue::global().async([callBack] { callBack(""); });
    };
    auto asset = AVURLAsset::URLAssetWithURL(url);
    auto reader = openSoundReader(asset, url);
    if (!reader) return callBackWithout();
    auto conversion = openWavWriter(reader, url, callBack);
    if (!conversion) return callBackWithout();
    if (!conversion->writer->startWriting()) return callBackWithout(); // the writer logged why
    if (!reader->startReading()) {                                     // so did the reader
        conversion->writer->cancelWriting();
        return callBackWithout();
    }
    auto tracks = asset->tracks();
    conversion->writer->startSessionAtSourceTime(
        CMTimeMake(0, tracks.front()->timeRange().duration.timescale));

    // The block holds the conversion until the writer has finished.
    auto input = conversion->input;
    input->requestMediaDataWhenReadyOnQueue(DispatchQueue::create("mediaInputQueue"),
                                            [conversion] { copySoundWhileReady(*conversion); });
}

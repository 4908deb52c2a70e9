#pragma once
// Writes an asset (a movie file or a composition) to a new file with a preset's encoding, on a worker thread.
// Each output picture's time is mapped through the video tracks' edit lists to a source picture, which is
// drawn through its layer instruction (transform, crop, opacity) into the render size and encoded; the sound
// tracks are mixed, each window resampled to the length it is played over. A sound track whose sound cannot
// be decoded fails the export (nothing is written): silence in its place would pass for the sound. So does
// a source cut short, or one more than MoviePictureDamage::kMaxDamagedShare of whose decoded pictures were
// damaged (AVErrorDecodeFailed); fewer damaged pictures are said in one warning line with the result.
//
//     auto session = AVAssetExportSession::exportSessionWithAsset(composition,
//     AVAssetExportPresetHighestQuality); session->setOutputURL(path);
//     session->setOutputFileType(AVFileTypeQuickTimeMovie);
//     session->setVideoComposition(videoComposition);
//     session->exportAsynchronouslyWithCompletionHandler([session] { ... session->status() ... });
//
// The completion handler runs once, on the export's worker thread (not the main thread). A file already at
// the output URL makes the export fail, as on the platform: a caller that replaces a file exports beside it
// and renames the result over it. The worker reads the
// asset and the video composition while it runs: leave them unchanged until the handler has run.

#include "platform/media/AVAsset.h"
#include "platform/media/AVVideoComposition.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class MovieWriter;

// H.264 pictures (x264, constant quality 18) and 128 kbit/s AAC sound in a QuickTime or MPEG-4 movie at the
// render size (or the first picture track's size) and the video composition's frame rate (or 30 per second).
inline const std::string AVAssetExportPresetHighestQuality = "AVAssetExportPresetHighestQuality";
// 128 kbit/s AAC stereo at 44,100 Hz in an MPEG-4 audio file.
inline const std::string AVAssetExportPresetAppleM4A = "AVAssetExportPresetAppleM4A";

inline const std::string AVFileTypeQuickTimeMovie = "com.apple.quicktime-movie";
inline const std::string AVFileTypeMPEG4 = "public.mpeg-4";
inline const std::string AVFileTypeAppleM4A = "com.apple.m4a-audio";

enum class AVAssetExportSessionStatus { Unknown, Waiting, Exporting, Completed, Failed, Cancelled };

enum AVErrorCode : int {
    AVErrorUnknown = -11800,
    AVErrorFileAlreadyExists = -11823,
    AVErrorInvalidVideoComposition = -11841,
    AVErrorExportFailed = -11820,
    AVErrorDecodeFailed = -11821,
    AVErrorNoDataCaptured = -11805,
    AVErrorOperationCancelled = -11818,
};

struct AVError {
    int code = AVErrorUnknown;
    std::string localizedDescription;
};

class AVAssetExportSession : public std::enable_shared_from_this<AVAssetExportSession> {
public:
    // Sound is mixed whole before it is encoded: longer exports are refused.
    static constexpr double kMaxSoundSeconds = 15 * 60;
    static constexpr int kSoundSampleRate = 44100;

    // Nullptr (logged) for a preset this platform does not have.
    static std::shared_ptr<AVAssetExportSession> exportSessionWithAsset(std::shared_ptr<AVAsset> asset,
                                                                        const std::string& presetName);
    static std::vector<std::string> allExportPresets();

    const std::shared_ptr<AVAsset>& asset() const { return asset_; }
    const std::string& presetName() const { return preset_; }
    // A path or a "file://" URL.
    const std::string& outputURL() const { return outputURL_; }
    void setOutputURL(std::string url) { outputURL_ = std::move(url); }
    const std::string& outputFileType() const { return fileType_; }
    void setOutputFileType(std::string type) { fileType_ = std::move(type); }
    std::vector<std::string> supportedFileTypes() const;
    // The index at the front of the file, so a player can start before all of it has arrived.
    bool shouldOptimizeForNetworkUse() const { return fastStart_; }
    void setShouldOptimizeForNetworkUse(bool optimize) { fastStart_ = optimize; }
    const std::shared_ptr<AVMutableVideoComposition>& videoComposition() const { return videoComposition_; }
    void setVideoComposition(std::shared_ptr<AVMutableVideoComposition> composition) {
        videoComposition_ = std::move(composition);
    }

    AVAssetExportSessionStatus status() const { return status_.load(); }
    std::optional<AVError> error() const;
    // What a completed export wrote past, in a few words ("3 of 90 pictures were damaged"), as its warning
    // line says; empty when nothing.
    std::string warning() const;
    float progress() const { return progress_.load(); }

    // Starts the export on a worker thread; a second call is ignored (logged).
    void exportAsynchronouslyWithCompletionHandler(std::function<void()> handler);
    // The export stops at its next picture with the status Cancelled, writing nothing; so does every export
    // once the process is ending (ProcessExit::isEnding).
    void cancelExport() { cancelled_ = true; }

private:
    struct Plan;
    void run();
    // False with error_ set. The steps, in order: the request's checks, the tracks drawn and heard, the
    // pictures' size and rate, the sound mixed whole, then the pictures drawn and encoded.
    bool write(const std::string& path);
    bool checkRequest(const std::string& path, Plan& plan);
    bool chooseTracks(Plan& plan);
    bool frameThePictures(Plan& plan);
    bool mixSound(const Plan& plan, std::vector<float>& mix);
    bool writePictures(const Plan& plan, MovieWriter& writer);
    void fail(int code, std::string description);
    bool stopped() const; // cancelled, or the process is ending

    std::shared_ptr<AVAsset> asset_;
    std::string preset_;
    std::string outputURL_;
    std::string fileType_;
    bool fastStart_ = false;
    std::shared_ptr<AVMutableVideoComposition> videoComposition_;

    std::atomic<AVAssetExportSessionStatus> status_{AVAssetExportSessionStatus::Unknown};
    std::atomic<float> progress_{0};
    std::atomic<bool> cancelled_{false};
    mutable std::mutex errorMutex_;
    std::optional<AVError> error_;
    std::string warning_;
    std::function<void()> handler_;
};

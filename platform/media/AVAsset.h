#pragma once
// Timed media as the editing kit sees it (media types are the strings AVMediaTypeVideo and AVMediaTypeAudio):
// an asset (a movie file, or a composition of pieces of others) holds tracks of one media type each. A
// track's timeline is a list of segments, each a window of a file's stream placed at a time (or an empty
// stretch); a file's own track is one segment, itself.
//
//     auto asset = AVURLAsset::URLAssetWithURL("/path/clip.mov");
//     auto video = asset->tracksWithMediaType(AVMediaTypeVideo); // empty when the file has none
//     CMTime length = asset->duration();

#include "platform/graphics/Geometry.h"
#include "platform/media/CMTime.h"

#include <memory>
#include <string>
#include <vector>

inline const std::string AVMediaTypeVideo = "vide";
inline const std::string AVMediaTypeAudio = "soun";

using CMPersistentTrackID = std::int32_t;
// Asking for this ID when adding a track lets the composition choose one.
inline constexpr CMPersistentTrackID kCMPersistentTrackID_Invalid = 0;

// What a track's samples are: the media type, FFmpeg's codec name and the picture or sound format.
struct CMFormatDescription {
    std::string mediaType;
    std::string codecName;
    CGSize dimensions; // pixels, for pictures
    int sampleRate = 0;
    int channels = 0;
};

class AVAssetTrack : public std::enable_shared_from_this<AVAssetTrack> {
public:
    // One stretch of a track's timeline: `sourceRange` of a file track played over `targetRange` (faster or
    // slower when the two durations differ), or silence and no picture when `source` is null.
    struct Segment {
        std::shared_ptr<const AVAssetTrack> source;
        CMTimeRange sourceRange = kCMTimeRangeZero;
        CMTimeRange targetRange = kCMTimeRangeZero;
    };

    AVAssetTrack(CMPersistentTrackID trackID, std::string mediaType);
    virtual ~AVAssetTrack() = default;

    CMPersistentTrackID trackID() const { return trackID_; }
    const std::string& mediaType() const { return mediaType_; }
    virtual CMTimeRange timeRange() const { return timeRange_; }
    virtual CGSize naturalSize() const { return naturalSize_; }
    CGAffineTransform preferredTransform() const { return preferredTransform_; }
    float estimatedDataRate() const { return estimatedDataRate_; } // bits per second
    float nominalFrameRate() const { return nominalFrameRate_; }
    virtual std::vector<CMFormatDescription> formatDescriptions() const { return formats_; }
    virtual std::vector<Segment> segments() const;

    // The file and FFmpeg stream behind a file's track (empty and -1 for a composition's).
    const std::string& filePath() const { return filePath_; }
    int streamIndex() const { return streamIndex_; }

protected:
    CMPersistentTrackID trackID_;
    std::string mediaType_;
    CMTimeRange timeRange_ = kCMTimeRangeZero;
    CGSize naturalSize_;
    CGAffineTransform preferredTransform_;
    float estimatedDataRate_ = 0;
    float nominalFrameRate_ = 0;
    std::vector<CMFormatDescription> formats_;
    std::string filePath_;
    int streamIndex_ = -1;

    friend class AVURLAsset;
};

class AVAsset {
public:
    virtual ~AVAsset() = default;
    virtual CMTime duration() const = 0;
    virtual std::vector<std::shared_ptr<AVAssetTrack>> tracks() const = 0;
    // In track order; empty when there is none.
    std::vector<std::shared_ptr<AVAssetTrack>> tracksWithMediaType(const std::string& mediaType) const;
    std::shared_ptr<AVAssetTrack> trackWithTrackID(CMPersistentTrackID trackID) const;
};

// A movie or sound file. Movies come from outside: see MovieFile for what is refused. A file that cannot be
// read gives an asset that is not readable, with no tracks and a zero duration (and a logged error).
class AVURLAsset : public AVAsset {
public:
    // A path or a "file://" URL.
    static std::shared_ptr<AVURLAsset> URLAssetWithURL(const std::string& url);

    const std::string& URL() const { return url_; }
    bool isReadable() const { return readable_; }
    // Why the file cannot be read, in a few words without its path ("no such file", "not a movie (...)");
    // empty when it can. A screen shows it where the log has the whole line.
    const std::string& unreadableReason() const { return unreadableReason_; }
    CMTime duration() const override { return duration_; }
    std::vector<std::shared_ptr<AVAssetTrack>> tracks() const override { return tracks_; }

private:
    std::string url_;
    bool readable_ = false;
    std::string unreadableReason_;
    CMTime duration_ = kCMTimeZero;
    std::vector<std::shared_ptr<AVAssetTrack>> tracks_;
};

// A "file://" URL's path; anything else as it is.
std::string AVFilePathFromURL(const std::string& url);

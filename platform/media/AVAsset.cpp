/*
 * Turns a movie or sound file into an asset with a list of tracks. The URL becomes a path,
 * MovieFile reads it, and each stream's properties are copied into a track of its own; the lookups
 * by media type and ID then scan that list in order. Each track records its file path and stream
 * index, so it can name its source without the asset.
 */
#include "platform/media/AVAsset.h"

#include "platform/core/Log.h"
#include "platform/media/MovieFile.h"

AVAssetTrack::AVAssetTrack(CMPersistentTrackID trackID, std::string mediaType)
    : trackID_(trackID), mediaType_(std::move(mediaType)) {}

// shared_from_this needs the track to be owned by a shared_ptr already. Source and target ranges
// are equal, so the file plays at its own speed.
std::vector<AVAssetTrack::Segment> AVAssetTrack::segments() const {
    // A composition that takes a window of this track keeps the track (not its asset) alive.
    return {Segment{shared_from_this(), timeRange_, timeRange_}};
}

std::vector<std::shared_ptr<AVAssetTrack>> AVAsset::tracksWithMediaType(const std::string& mediaType) const {
    std::vector<std::shared_ptr<AVAssetTrack>> found;
    for (auto& track : tracks())
        if (track->mediaType() == mediaType) found.push_back(track);
    return found;
}

std::shared_ptr<AVAssetTrack> AVAsset::trackWithTrackID(CMPersistentTrackID trackID) const {
    for (auto& track : tracks())
        if (track->trackID() == trackID) return track;
    return nullptr;
}

std::string AVFilePathFromURL(const std::string& url) {
    constexpr std::string_view kScheme = "file://";
    if (url.compare(0, kScheme.size(), kScheme) == 0) return url.substr(kScheme.size());
    return url;
}

std::shared_ptr<AVURLAsset> AVURLAsset::URLAssetWithURL(const std::string& url) {
    auto asset = std::make_shared<AVURLAsset>();
    asset->url_ = url;
    std::string path = AVFilePathFromURL(url);
    std::string error;
    auto file = MovieFile::open(path, &error);
    // Failure still returns an asset, so callers must test isReadable, not the pointer.
    if (!file) {
        TLOG_ERROR("AVURLAsset: cannot read \"{}\": {}", path, error);
        asset->unreadableReason_ = error;
        return asset;
    }
    asset->readable_ = true;
    asset->duration_ = file->duration();
    // Starts at 1 because 0 is kCMPersistentTrackID_Invalid.
    CMPersistentTrackID nextID = 1;
    for (const auto& stream : file->streams()) {
        // Any stream that is not video is labelled audio.
        bool video = stream.kind == MovieFile::StreamKind::Video;
        auto track = std::make_shared<AVAssetTrack>(nextID++, video ? AVMediaTypeVideo : AVMediaTypeAudio);
        track->timeRange_ = stream.timeRange;
        track->naturalSize_ = stream.naturalSize;
        track->preferredTransform_ = stream.preferredTransform;
        track->estimatedDataRate_ = stream.estimatedDataRate;
        track->nominalFrameRate_ = float(stream.frameRate);
        track->formats_ = {CMFormatDescription{track->mediaType(), stream.codecName, stream.naturalSize,
                                               stream.sampleRate, stream.channels}};
        track->filePath_ = path;
        track->streamIndex_ = stream.index;
        asset->tracks_.push_back(track);
    }
    return asset;
}

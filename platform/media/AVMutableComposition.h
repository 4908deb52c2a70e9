#pragma once
// A composition: an asset made of windows of other assets' tracks, edited in place. Each of its tracks is an
// edit list (see AVAssetTrack::Segment); inserting a window shifts what follows the insert time, scaling a
// range makes its segments play faster or slower. Nothing is decoded until an export reads it.
//
//     auto composition = AVMutableComposition::composition();
//     auto video = composition->addMutableTrackWithMediaType(AVMediaTypeVideo, kCMPersistentTrackID_Invalid);
//     video->insertTimeRange(window, source->tracksWithMediaType(AVMediaTypeVideo)[0], kCMTimeZero);
//     video->scaleTimeRange(CMTimeRangeMake(kCMTimeZero, window.duration), longer);

#include "platform/media/AVAsset.h"

#include <memory>
#include <string>
#include <vector>

class AVMutableCompositionTrack : public AVAssetTrack {
public:
    AVMutableCompositionTrack(CMPersistentTrackID trackID, std::string mediaType);

    // [0, end of the last segment).
    CMTimeRange timeRange() const override;
    // The size of the first picture source placed, unless set.
    CGSize naturalSize() const override;
    void setNaturalSize(CGSize size) { ownNaturalSize_ = size; }
    void setPreferredTransform(CGAffineTransform transform) { preferredTransform_ = transform; }
    std::vector<CMFormatDescription> formatDescriptions() const override;
    std::vector<Segment> segments() const override { return segments_; }

    // Places the part of `timeRange` that `track` holds at `startTime`, moving everything from there on
    // later by its length; a start past the end leaves an empty stretch before it. False, with the reason,
    // for a missing track, another media type, or a window outside the track.
    bool insertTimeRange(CMTimeRange timeRange, const std::shared_ptr<const AVAssetTrack>& track,
                         CMTime startTime, std::string* error = nullptr);
    // Plays the material of `timeRange` over `duration`, moving what follows by the difference.
    void scaleTimeRange(CMTimeRange timeRange, CMTime duration);
    // Inserts an empty stretch (no picture, silence).
    void insertEmptyTimeRange(CMTimeRange timeRange);

private:
    // Splits the segment that spans `time`, so that a segment starts there.
    void splitAt(CMTime time);

    std::vector<Segment> segments_;
    CGSize ownNaturalSize_;
};

class AVMutableComposition : public AVAsset {
public:
    static std::shared_ptr<AVMutableComposition> composition();

    // The end of its longest track.
    CMTime duration() const override;
    std::vector<std::shared_ptr<AVAssetTrack>> tracks() const override;
    std::vector<std::shared_ptr<AVMutableCompositionTrack>> mutableTracks() const { return tracks_; }

    // A new empty track; a preferred ID of kCMPersistentTrackID_Invalid or one in use lets the composition
    // choose the next free ID.
    std::shared_ptr<AVMutableCompositionTrack>
    addMutableTrackWithMediaType(const std::string& mediaType,
                                 CMPersistentTrackID preferredTrackID = kCMPersistentTrackID_Invalid);
    void removeTrack(const std::shared_ptr<AVMutableCompositionTrack>& track);

private:
    std::vector<std::shared_ptr<AVMutableCompositionTrack>> tracks_;
};

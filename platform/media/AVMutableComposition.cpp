/*
 * Edits media timelines by rearranging references to source ranges; no media is copied. A track
 * keeps its segments in time order, pairing a range of the source with the range it fills on the
 * track, and a segment without a source is an empty stretch. Edits first cut segments at the
 * edited edges, then move or stretch whole segments, which keeps source and target ranges in
 * proportion. The composition holds the tracks, gives them their IDs and lasts as long as its
 * longest track.
 */
#include "platform/media/AVMutableComposition.h"

#include <algorithm>
#include <numeric>

namespace {

// offset × to / from, exactly when the timescales allow, at the timescale of `to`.
CMTime scaledTime(CMTime offset, CMTime to, CMTime from) {
    // A zero or negative length gives no usable ratio, and zero would mean a division by zero
    // below.
    if (CMTimeCompare(from, kCMTimeZero) <= 0) return kCMTimeZero;
    CMTimeScale scale = to.timescale;
    // Uses 128-bit integers because the product of two 64-bit values and a timescale can exceed 64
    // bits. For an offset of 300/600, to 1200/600 and from 600/600, both products are 216000000,
    // so the result is 600/600: half of one second maps to half of two.
    __int128 numerator = __int128(offset.value) * to.value * from.timescale;
    __int128 denominator = __int128(offset.timescale) * from.value * to.timescale;
    numerator *= scale;
    // Adding half the denominator rounds a non-negative offset to the nearest tick: 7/2 becomes (7
    // + 1) / 2 = 4.
    __int128 q = (numerator + denominator / 2) / denominator;
    return CMTimeMake(CMTimeValue(q), scale);
}

bool emptyRange(CMTimeRange range) {
    return CMTimeCompare(range.duration, kCMTimeZero) <= 0;
}

} // namespace

AVMutableCompositionTrack::AVMutableCompositionTrack(CMPersistentTrackID trackID, std::string mediaType)
    : AVAssetTrack(trackID, std::move(mediaType)) {}

// Counts from zero, so an empty stretch at the start is included. Reading only the last segment
// works because the edits keep segments in time order.
CMTimeRange AVMutableCompositionTrack::timeRange() const {
    if (segments_.empty()) return kCMTimeRangeZero;
    return CMTimeRangeMake(kCMTimeZero, CMTimeRangeGetEnd(segments_.back().targetRange));
}

CGSize AVMutableCompositionTrack::naturalSize() const {
    // The track's own size counts only if both sides are positive; otherwise the first segment
    // with a source decides.
    if (ownNaturalSize_.width > 0 && ownNaturalSize_.height > 0) return ownNaturalSize_;
    for (const auto& segment : segments_)
        if (segment.source) return segment.source->naturalSize();
    return CGSizeZero;
}

std::vector<CMFormatDescription> AVMutableCompositionTrack::formatDescriptions() const {
    std::vector<CMFormatDescription> formats;
    for (const auto& segment : segments_) {
        if (!segment.source) continue;
        for (const auto& format : segment.source->formatDescriptions()) {
            // Formats equal in these four fields count as one, so several pieces cut from one
            // source do not repeat its format.
            bool known = std::any_of(formats.begin(), formats.end(), [&](const CMFormatDescription& f) {
                return f.codecName == format.codecName && f.dimensions == format.dimensions &&
                       f.sampleRate == format.sampleRate && f.channels == format.channels;
            });
            if (!known) formats.push_back(format);
        }
    }
    return formats;
}

// Cuts the segment that strictly contains the time, so that an edit can start on a segment
// boundary; a time on an edge or outside the segments changes nothing. A segment filling 0–4 s
// from source 10–12 s, cut at 1 s, becomes 0–1 s from 10–10.5 s and 1–4 s from 10.5–12 s.
void AVMutableCompositionTrack::splitAt(CMTime time) {
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        Segment& segment = segments_[i];
        CMTime start = segment.targetRange.start;
        CMTime end = CMTimeRangeGetEnd(segment.targetRange);
        if (CMTimeCompare(time, start) <= 0 || CMTimeCompare(time, end) >= 0) continue;
        // Copied before the head is shortened, because the tail's source end is still read from
        // the full range.
        Segment tail = segment;
        CMTime head = CMTimeSubtract(time, start);
        CMTime sourceHead = segment.source
                                ? scaledTime(head, segment.sourceRange.duration, segment.targetRange.duration)
                                : head;
        segment.targetRange.duration = head;
        segment.sourceRange.duration = sourceHead;
        tail.targetRange = CMTimeRangeFromTimeToTime(time, end);
        tail.sourceRange = CMTimeRangeFromTimeToTime(CMTimeAdd(tail.sourceRange.start, sourceHead),
                                                     CMTimeRangeGetEnd(tail.sourceRange));
        // The insertion can move the vector's storage and leave `segment` dangling, so the
        // function returns at once.
        segments_.insert(segments_.begin() + std::ptrdiff_t(i) + 1, tail);
        return;
    }
}

bool AVMutableCompositionTrack::insertTimeRange(CMTimeRange timeRange,
                                                const std::shared_ptr<const AVAssetTrack>& track,
                                                CMTime startTime, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // All refusals come before segments_ is touched, so a false return leaves the track unchanged.
    // Collecting the pieces first also allows a track to be inserted into itself.
    if (!track) return fail("no track to insert from");
    if (track->mediaType() != mediaType()) return fail("the track holds another media type");
    if (!CMTIME_IS_NUMERIC(timeRange.start) || !CMTIME_IS_NUMERIC(timeRange.duration) ||
        !CMTIME_IS_NUMERIC(startTime) || CMTimeCompare(startTime, kCMTimeZero) < 0)
        return fail("an invalid time range");
    // The pieces of the source's timeline inside the window, placed from the insert time on.
    std::vector<Segment> pieces;
    CMTime windowEnd = CMTimeRangeGetEnd(timeRange);
    for (const Segment& piece : track->segments()) {
        // Clips the piece to the window. With a window of 2–5 s inserted at 10 s, a piece at 3–8 s
        // is clipped to 3–5 s and placed at 11–13 s.
        CMTime from = CMTimeMaximum(piece.targetRange.start, timeRange.start);
        CMTime to = CMTimeMinimum(CMTimeRangeGetEnd(piece.targetRange), windowEnd);
        if (CMTimeCompare(from, to) >= 0) continue;
        Segment placed;
        // Takes the piece's own source, so a segment of another composition leads to the
        // underlying media and not to that composition's track.
        placed.source = piece.source;
        placed.targetRange =
            CMTimeRangeFromTimeToTime(CMTimeAdd(startTime, CMTimeSubtract(from, timeRange.start)),
                                      CMTimeAdd(startTime, CMTimeSubtract(to, timeRange.start)));
        // The piece may itself be stretched, so its clipped edges are scaled back to source time.
        // If the 3–8 s piece plays 10 s of source, the clipped 3–5 s takes the first 4 s.
        CMTime sourceFrom = scaledTime(CMTimeSubtract(from, piece.targetRange.start),
                                       piece.sourceRange.duration, piece.targetRange.duration);
        CMTime sourceTo = scaledTime(CMTimeSubtract(to, piece.targetRange.start), piece.sourceRange.duration,
                                     piece.targetRange.duration);
        placed.sourceRange = CMTimeRangeFromTimeToTime(CMTimeAdd(piece.sourceRange.start, sourceFrom),
                                                       CMTimeAdd(piece.sourceRange.start, sourceTo));
        pieces.push_back(placed);
    }
    if (pieces.empty())
        return fail("the window " + CMTimeRangeDescription(timeRange) + " lies outside the track");
    // What the source does not hold at the window's start stays an empty stretch, so timing is kept.
    CMTime placedLength = CMTimeSubtract(CMTimeRangeGetEnd(pieces.back().targetRange), startTime);

    // The parameter hides the method of the same name, hence `this->`.
    CMTime trackEnd = CMTimeRangeGetEnd(this->timeRange());
    if (CMTimeCompare(startTime, trackEnd) > 0)
        segments_.push_back(Segment{nullptr, CMTimeRangeFromTimeToTime(trackEnd, startTime),
                                    CMTimeRangeFromTimeToTime(trackEnd, startTime)});
    // After the cut no segment straddles the insert time, so the loop below can move whole
    // segments.
    splitAt(startTime);
    // The segment count doubles as "not found yet": if no segment starts at or after the insert
    // time, the pieces go at the end.
    std::size_t at = segments_.size();
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        Segment& segment = segments_[i];
        if (CMTimeCompare(segment.targetRange.start, startTime) >= 0) {
            if (at == segments_.size()) at = i;
            segment.targetRange.start = CMTimeAdd(segment.targetRange.start, placedLength);
        }
    }
    segments_.insert(segments_.begin() + std::ptrdiff_t(at), pieces.begin(), pieces.end());
    return true;
}

void AVMutableCompositionTrack::insertEmptyTimeRange(CMTimeRange timeRange) {
    if (emptyRange(timeRange)) return;
    CMTime trackEnd = CMTimeRangeGetEnd(this->timeRange());
    // At or past the end nothing needs moving. The new stretch starts at the track's end, so a
    // track of 4 s given 6–8 s gets one empty segment over 4–8 s.
    if (CMTimeCompare(timeRange.start, trackEnd) >= 0) {
        segments_.push_back(
            Segment{nullptr, timeRange, CMTimeRangeFromTimeToTime(trackEnd, CMTimeRangeGetEnd(timeRange))});
        return;
    }
    splitAt(timeRange.start);
    std::size_t at = segments_.size();
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        Segment& segment = segments_[i];
        if (CMTimeCompare(segment.targetRange.start, timeRange.start) >= 0) {
            if (at == segments_.size()) at = i;
            segment.targetRange.start = CMTimeAdd(segment.targetRange.start, timeRange.duration);
        }
    }
    segments_.insert(segments_.begin() + std::ptrdiff_t(at), Segment{nullptr, timeRange, timeRange});
}

void AVMutableCompositionTrack::scaleTimeRange(CMTimeRange timeRange, CMTime duration) {
    if (emptyRange(timeRange) || !CMTIME_IS_NUMERIC(duration) || CMTimeCompare(duration, kCMTimeZero) <= 0)
        return;
    CMTime rangeEnd = CMTimeRangeGetEnd(timeRange);
    // Cutting at both edges leaves segments either wholly inside or wholly outside the range.
    // Source ranges are not altered afterwards, so the same media plays faster or slower.
    splitAt(timeRange.start);
    splitAt(rangeEnd);
    // Negative when the range shrinks: 2–6 s scaled to 2 s gives -2 s, and a segment starting at 6
    // s moves to 4 s.
    CMTime shift = CMTimeSubtract(duration, timeRange.duration);
    for (Segment& segment : segments_) {
        CMTime start = segment.targetRange.start;
        if (CMTimeCompare(start, rangeEnd) >= 0) {
            segment.targetRange.start = CMTimeAdd(start, shift);
        } else if (CMTimeCompare(start, timeRange.start) >= 0) {
            // Both ends are scaled as offsets from the range's start, not as a start and a length,
            // so neighbouring segments round to the same edge and no gap opens. With 2–6 s scaled
            // to 2 s, a segment at 3–5 s lands on 2.5–3.5 s.
            CMTime offset = CMTimeSubtract(start, timeRange.start);
            CMTime newStart = CMTimeAdd(timeRange.start, scaledTime(offset, duration, timeRange.duration));
            CMTime newEnd =
                CMTimeAdd(timeRange.start, scaledTime(CMTimeAdd(offset, segment.targetRange.duration),
                                                      duration, timeRange.duration));
            segment.targetRange = CMTimeRangeFromTimeToTime(newStart, newEnd);
        }
    }
}

std::shared_ptr<AVMutableComposition> AVMutableComposition::composition() {
    return std::make_shared<AVMutableComposition>();
}

CMTime AVMutableComposition::duration() const {
    CMTime longest = kCMTimeZero;
    for (const auto& track : tracks_)
        longest = CMTimeMaximum(longest, CMTimeRangeGetEnd(track->timeRange()));
    return longest;
}

// The list is a new vector, but it shares the track objects: changing the list does not affect the
// composition, while editing a track does.
std::vector<std::shared_ptr<AVAssetTrack>> AVMutableComposition::tracks() const {
    return {tracks_.begin(), tracks_.end()};
}

std::shared_ptr<AVMutableCompositionTrack>
AVMutableComposition::addMutableTrackWithMediaType(const std::string& mediaType,
                                                   CMPersistentTrackID preferredTrackID) {
    auto inUse = [&](CMPersistentTrackID id) {
        return std::any_of(tracks_.begin(), tracks_.end(), [&](auto& t) { return t->trackID() == id; });
    };
    CMPersistentTrackID id = preferredTrackID;
    // A preferred ID that is invalid or taken is replaced by one above the highest in use: with
    // tracks 1 and 5 the new one is 6, and with none it is 1.
    if (id <= kCMPersistentTrackID_Invalid || inUse(id)) {
        id = 1;
        for (const auto& track : tracks_)
            id = std::max(id, track->trackID() + 1);
    }
    auto track = std::make_shared<AVMutableCompositionTrack>(id, mediaType);
    tracks_.push_back(track);
    return track;
}

// Matches by object identity, so null or a track of another composition removes nothing.
void AVMutableComposition::removeTrack(const std::shared_ptr<AVMutableCompositionTrack>& track) {
    tracks_.erase(std::remove(tracks_.begin(), tracks_.end(), track), tracks_.end());
}

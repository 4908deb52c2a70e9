// The video editor's time and geometry arithmetic on compositions, without decoding or encoding anything:
// the sources are compositions whose tracks stand for movies of a given length, size and turn.

#include "editing/VideoEditor/VideoEditor.h"

#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVVideoComposition.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// A movie of `seconds` (timescale 600) with one picture track of the size and turn given, and sound.
std::shared_ptr<AVMutableComposition> standIn(double seconds, CGSize natural = {1920, 1080},
                                              CGAffineTransform turn = CGAffineTransformIdentity) {
    // Empty ranges give both tracks a length and segments without any media behind them, which is
    // all the time and geometry arithmetic reads. Natural size and turn are kept apart, as in a
    // recorded movie: a portrait one is still 1920 by 1080 with a quarter turn.
    auto movie = AVMutableComposition::composition();
    auto video = movie->addMutableTrackWithMediaType(AVMediaTypeVideo);
    auto sound = movie->addMutableTrackWithMediaType(AVMediaTypeAudio);
    CMTimeRange all = CMTimeRangeMake(kCMTimeZero, CMTimeMakeWithSeconds(seconds, 600));
    video->insertEmptyTimeRange(all);
    sound->insertEmptyTimeRange(all);
    video->setNaturalSize(natural);
    video->setPreferredTransform(turn);
    return movie;
}

// Timescale 600 holds the times used here as whole units: 0.1 s is 60 and 3.99 s is 2394, so
// comparisons at a boundary do not depend on rounding.
CMTime secs(double s) {
    return CMTimeMakeWithSeconds(s, 600);
}

// The asset must have a picture track, since front() on an empty list is undefined.
std::shared_ptr<AVAssetTrack> videoOf(const std::shared_ptr<AVAsset>& asset) {
    return asset->tracksWithMediaType(AVMediaTypeVideo).front();
}

// Where each segment of a track plays and what it plays, in seconds.
struct Placed {
    double targetStart, targetEnd, sourceStart, sourceEnd;
};

// Segments come out in the track's own order, and range ends are worked out from start and
// duration, so a gap or an overlap shows as a mismatch between one end and the next start.
std::vector<Placed> placed(const AVAssetTrack& track) {
    std::vector<Placed> out;
    for (const auto& s : track.segments())
        out.push_back(
            {CMTimeGetSeconds(s.targetRange.start), CMTimeGetSeconds(CMTimeRangeGetEnd(s.targetRange)),
             CMTimeGetSeconds(s.sourceRange.start), CMTimeGetSeconds(CMTimeRangeGetEnd(s.sourceRange))});
    return out;
}

// The count is asserted before the loop so that no index runs past the shorter list. A failed
// ASSERT here returns only from this helper; the calling test goes on, marked as failed.
void expectPlaced(const AVAssetTrack& track, const std::vector<Placed>& expected) {
    auto actual = placed(track);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(actual[i].targetStart, expected[i].targetStart);
        EXPECT_DOUBLE_EQ(actual[i].targetEnd, expected[i].targetEnd);
        EXPECT_DOUBLE_EQ(actual[i].sourceStart, expected[i].sourceStart);
        EXPECT_DOUBLE_EQ(actual[i].sourceEnd, expected[i].sourceEnd);
    }
}

// Maps a point (x, y) to (1080 - y, x), so a 1920 by 1080 picture lands upright on 0 to 1080
// across and 0 to 1920 down. The translation of 1080 brings it back from negative x.
constexpr CGAffineTransform kQuarterTurn{0, 1, -1, 0, 1080, 0}; // portrait, as phones record it

TEST(VideoEditorComposition, CutKeepsOrScalesTheWindowByTheSinglePrecisionValue) {
    struct Case {
        const char* name;
        float scale;
        CMTimeValue value;
    };
    // The window is 1800 units of 1/600 s, that is 3 s, and the expected value is 1800 times the
    // scale with the fraction dropped: 1800 * 1.0005 is 1800.9 and gives 1800, not 1801. Scale 0
    // means no change of speed, not an empty result.
    const Case cases[] = {{"scale 0 keeps it", 0, 1800},
                          {"scale 2 doubles it", 2, 3600},
                          {"scale 0.5 halves it", 0.5f, 900},
                          {"truncated toward zero", 1.0005f, 1800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = standIn(10);
        auto composition = AVMutableComposition::composition();
        auto track = composition->addMutableTrackWithMediaType(AVMediaTypeVideo);
        // The window is given as a start and a length, so it covers source seconds 2 to 5, and it
        // is placed at the start of the track.
        VideoEditor::cutTrackWithAvasset(source, composition, track, AVMediaTypeVideo,
                                         CMTimeRangeMake(secs(2), CMTimeMake(1800, 600)), kCMTimeZero,
                                         c.scale);
        CMTime length = track->timeRange().duration;
        EXPECT_EQ(length.value, c.value);
        EXPECT_EQ(length.timescale, 600);
        // The material is the window whatever its speed.
        expectPlaced(*track, {{0, double(c.value) / 600, 2, 5}});
    }
}

TEST(VideoEditorComposition, SlowMotionStretchesOnlyItsWindow) {
    auto source = standIn(10);
    auto composition = AVMutableComposition::composition();
    auto track = composition->addMutableTrackWithMediaType(AVMediaTypeVideo);
    // The two times are the start and the end of the window, not a start and a length. The 2 s
    // between them play for 4 s, and everything after moves back by the 2 s gained: 2 + 4 + 6 =
    // 12.
    VideoEditor::sloVideoWithAvasset(source, composition, track, AVMediaTypeVideo, secs(2), secs(4),
                                     kCMTimeZero, 2);
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(composition->duration()), 12);
    expectPlaced(*track, {{0, 2, 0, 2}, {2, 6, 2, 4}, {6, 12, 4, 10}});
}

TEST(VideoEditorComposition, JoinPlacesEachWindowAfterTheLastAsPlayed) {
    auto first = standIn(5), second = standIn(5);
    VideoEditorTime a, b;
    a.setStartTime(secs(1));
    a.setEndTime(secs(4));
    b.setStartTime(secs(0));
    b.setEndTime(secs(2));
    // secondAt is where the second window begins in the joined movie, and end is the joined
    // length. The windows last 3 s and 2 s, so they give 3 and 5 unscaled, and 6 and 10 at half
    // speed.
    struct Case {
        float scale;
        double secondAt, end;
    };
    for (Case c : {Case{0, 3, 5}, Case{2, 6, 10}}) {
        SCOPED_TRACE(c.scale);
        auto composed =
            VideoEditor::composeMutableVideoWithAvassetArray({first, second}, {a, b}, {320, 320}, c.scale, 0);
        ASSERT_TRUE(composed);
        EXPECT_DOUBLE_EQ(CMTimeGetSeconds(composed->composition->duration()), c.end);
        // Sound has to be placed and stretched exactly like the picture, or the second window
        // would play out of step.
        for (const auto& type : {AVMediaTypeVideo, AVMediaTypeAudio}) {
            auto track = composed->composition->tracksWithMediaType(type).front();
            expectPlaced(*track, {{0, c.secondAt, 1, 4}, {c.secondAt, c.end, 0, 2}});
        }
        // Each window's layer shows from its place and disappears at its end.
        ASSERT_EQ(composed->layers.size(), 2u);
        // The first layer must be gone at the very moment the second window begins, otherwise it
        // would go on covering it. 0.1 s earlier it is still fully shown.
        EXPECT_EQ(composed->layers[0]->opacityAtTime(secs(c.secondAt - 0.1)), 1.0f);
        EXPECT_EQ(composed->layers[0]->opacityAtTime(secs(c.secondAt)), 0.0f);
        EXPECT_EQ(composed->layers[1]->opacityAtTime(secs(c.end - 0.1)), 1.0f);
        EXPECT_EQ(composed->layers[1]->opacityAtTime(secs(c.end)), 0.0f);
        // The second layer's transform has to be in force from its own place in the joined movie,
        // not from zero of its source.
        EXPECT_NE(composed->layers[1]->transformAtTime(secs(c.secondAt)), CGAffineTransformIdentity);
    }
}

TEST(VideoEditorComposition, JoinRefusesMissingVideosAndPictureTracks) {
    VideoEditorTime window;
    window.setEndTime(secs(1));
    // Has a length but no picture track, so it gets past the check on counts and fails on its
    // tracks.
    auto soundOnly = AVMutableComposition::composition();
    soundOnly->addMutableTrackWithMediaType(AVMediaTypeAudio)
        ->insertEmptyTimeRange(CMTimeRangeMake(kCMTimeZero, secs(3)));
    LogCapture log(true);
    // Each video needs its own window. A mismatch refuses the whole join, so no window is dropped
    // or used twice.
    EXPECT_FALSE(
        VideoEditor::composeMutableVideoWithAvassetArray({standIn(3)}, {window, window}, {320, 320}, 0, 0));
    EXPECT_TRUE(log.contains("2 windows for 1 videos", LogFlagError));
    // Videos are numbered from zero in the message, so the second one is video 1. One unusable
    // video refuses the join even though the first is good.
    EXPECT_FALSE(VideoEditor::composeMutableVideoWithAvassetArray({standIn(3), soundOnly}, {window, window},
                                                                  {320, 320}, 0, 0));
    EXPECT_TRUE(log.contains("video 1 has no picture track", LogFlagError));
    EXPECT_FALSE(VideoEditor::composeMutableVideoWithAvassetArray({nullptr}, {window}, {320, 320}, 0, 0));
}

TEST(VideoEditorComposition, OrientationComparesOnlyTheTurn) {
    struct Case {
        const char* name;
        CGAffineTransform transform;
        long code;
        bool portrait;
    };
    // The four turning numbers a, b, c, d must match one of the known turns exactly and the
    // translation is ignored, so (0, 1, -1, 0) is code 3 with or without an offset. Whatever
    // matches none, such as a mirror or a scale, falls back to 0. Codes 2 and 3 are the portrait
    // ones.
    const Case cases[] = {
        {"upright", {1, 0, 0, 1, 0, 0}, 0, false},
        {"upside down", {-1, 0, 0, -1, 1920, 1080}, 1, false},
        {"quarter turn one way", {0, -1, 1, 0, 0, 1920}, 2, true},
        {"quarter turn the other way", {0, 1, -1, 0, 0, 0}, 3, true},
        {"quarter turn with a translation", {0, 1, -1, 0, 1080, 40}, 3, true},
        {"mirrored counts as upright", {-1, 0, 0, 1, 0, 0}, 0, false},
        {"a scale counts as upright", {2, 0, 0, 2, 0, 0}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto track = videoOf(standIn(1, {1920, 1080}, c.transform));
        EXPECT_EQ(VideoEditor::decideAvassetOrientationWithAVAssetTrack(track), c.code);
        EXPECT_EQ(VideoEditor::decideAvassetIsPortraitWithAVAssetTrack(track), c.portrait);
    }
    // A missing track is answered like an upright one, not treated as an error.
    EXPECT_EQ(VideoEditor::decideAvassetOrientationWithAVAssetTrack(nullptr), 0);
    EXPECT_FALSE(VideoEditor::decideAvassetIsPortraitWithAVAssetTrack(nullptr));
}

TEST(VideoEditorComposition, RenderSizeOfEachFrameShape) {
    struct Case {
        long shape;
        CGSize view;
        std::optional<CGSize> size;
    };
    // Shape 0 is a square on the view's width. Shape 1 keeps the width and takes 9/16 of it as
    // height: 320 gives 180. Shape 2 keeps the height and takes 9/16 of it as width: 568 gives
    // 319.5, not rounded. Other numbers have no size, which callers must check before using the
    // result.
    const Case cases[] = {
        {0, {320, 568}, CGSize{320, 320}},   {1, {320, 320}, CGSize{320, 180}},
        {2, {320, 568}, CGSize{319.5, 568}}, {3, {320, 568}, std::nullopt},
        {-1, {320, 568}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        EXPECT_EQ(VideoEditor::renderSizeForVideoLayerType(c.view, c.shape), c.size);
    }
}

// Every shape fills its render size with the middle of the upright picture: the turned, moved and scaled
// picture covers the render rectangle and is centred on it.
TEST(VideoEditorComposition, EachTransformRowFillsTheFrameWithTheUprightMiddle) {
    struct Case {
        const char* name;
        CGAffineTransform turn;
        long shape;
    };
    const Case cases[] = {
        {"portrait square", kQuarterTurn, 0},
        {"portrait wide", kQuarterTurn, 1},
        {"portrait tall", kQuarterTurn, 2},
        {"landscape square", CGAffineTransformIdentity, 0},
        {"landscape wide", CGAffineTransformIdentity, 1},
        {"landscape tall", CGAffineTransformIdentity, 2},
    };
    const CGSize view{320, 568};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = standIn(4, {1920, 1080}, c.turn);
        auto composition = AVMutableComposition::composition();
        // The composition needs its 4 s of picture here because the layer is hidden at the
        // composition's end, as the opacity checks below show.
        composition->addMutableTrackWithMediaType(AVMediaTypeVideo)
            ->insertTimeRange(CMTimeRangeMake(kCMTimeZero, secs(4)), videoOf(source), kCMTimeZero);
        auto layer = AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstruction();
        VideoEditor::transformVideoOrientationWithAVMutableComposition(
            composition, videoOf(source), layer,
            VideoEditor::decideAvassetIsPortraitWithAVAssetTrack(videoOf(source)), view, secs(1), c.shape);
        // Dereferenced without a check because the cases use only shapes 0 to 2, which have a
        // size.
        CGSize render = *VideoEditor::renderSizeForVideoLayerType(view, c.shape);
        // The natural rectangle is sent through the layer's transform to find where the picture
        // lands in the render rectangle. Turns are by quarters, so the bounding box is the picture
        // itself and its edges can be compared directly.
        CGRect picture =
            CGRectApplyAffineTransform(CGRectMake(0, 0, 1920, 1080), layer->transformAtTime(secs(1)));
        EXPECT_NEAR(CGRectGetMidX(picture), render.width / 2, 1e-9);
        EXPECT_NEAR(CGRectGetMidY(picture), render.height / 2, 1e-9);
        // The picture may reach past the frame but must not fall short of an edge, since that
        // would leave an empty strip. The 1e-9 allows for rounding where an edge should meet the
        // frame exactly.
        EXPECT_LE(CGRectGetMinX(picture), 1e-9);
        EXPECT_LE(CGRectGetMinY(picture), 1e-9);
        EXPECT_GE(CGRectGetMaxX(picture), render.width - 1e-9);
        EXPECT_GE(CGRectGetMaxY(picture), render.height - 1e-9);
        // Upright: a picture taller than wide stays so when the source is portrait.
        EXPECT_EQ(picture.size.height > picture.size.width, c.turn == kQuarterTurn);
        // The transform starts at 1 s but the layer lasts until 4 s, the composition's end, not
        // until 1 s plus the source's length.
        EXPECT_EQ(layer->opacityAtTime(secs(3.99)), 1.0f);
        EXPECT_EQ(layer->opacityAtTime(secs(4)), 0.0f);
    }
}

TEST(VideoEditorComposition, PortraitWideInASquareView) {
    auto source = standIn(2, {1920, 1080}, kQuarterTurn);
    auto layer = AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstruction();
    VideoEditor::transformVideoOrientationWithAVMutableComposition(
        AVMutableComposition::composition(), videoOf(source), layer, true, {320, 320}, kCMTimeZero, 1);
    // The upright picture is 1080 wide, so this scale makes it 320 wide and 1920 * 320 / 1080 =
    // 568.9 high.
    CGFloat s = 320.0 / 1080;
    // Concat applies its first argument first: turn, then move in source pixels, then scale. A
    // 16:9 strip of a 1080-wide picture is 607.5 high, so (1920 - 607.5) / 2 = 656.25 is cut above
    // it. After scaling that is a shift of -194.4; moving after the scale would shift by the full
    // 656.25.
    CGAffineTransform expected = CGAffineTransformConcat(
        CGAffineTransformConcat(kQuarterTurn, CGAffineTransformMakeTranslation(0, -656.25)),
        CGAffineTransformMakeScale(s, s));
    CGAffineTransform actual = layer->transformAtTime(kCMTimeZero);
    for (auto [a, e] : {std::pair{actual.a, expected.a},
                        {actual.b, expected.b},
                        {actual.c, expected.c},
                        {actual.d, expected.d},
                        {actual.tx, expected.tx},
                        {actual.ty, expected.ty}})
        EXPECT_NEAR(a, e, 1e-9);
    EXPECT_EQ(*VideoEditor::renderSizeForVideoLayerType({320, 320}, 1), (CGSize{320, 180}));
}

TEST(VideoEditorComposition, NoShapeSetsNoTransformButStillHidesTheLayerAtTheEnd) {
    auto source = standIn(3, {1920, 1080}, kQuarterTurn);
    auto composition = AVMutableComposition::composition();
    composition->addMutableTrackWithMediaType(AVMediaTypeVideo)
        ->insertTimeRange(CMTimeRangeMake(kCMTimeZero, secs(3)), videoOf(source), kCMTimeZero);
    auto layer = AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstruction();
    // A transform that is not the identity is set beforehand, so that a call that reset the layer
    // could be told from one that left it alone.
    layer->setTransform(CGAffineTransformMakeScale(3, 3), kCMTimeZero);
    VideoEditor::transformVideoOrientationWithAVMutableComposition(composition, videoOf(source), layer, true,
                                                                   {320, 568}, kCMTimeZero, 3);
    EXPECT_EQ(layer->transformAtTime(secs(1)), CGAffineTransformMakeScale(3, 3));
    EXPECT_EQ(layer->opacityAtTime(secs(3)), 0.0f);
}

TEST(VideoEditorComposition, PlacedInAScrolledViewCropsByOrientationAndLogs) {
    // The crop is in source pixels, and the three lines are the log texts expected for it, in the
    // order they are written.
    struct Case {
        const char* name;
        CGAffineTransform turn;
        CGRect crop;
        const char* cropLine;
        const char* scretyLine;
        const char* fatioLine;
    };
    // The crop's origin is the scroll offset (10, 20) in source pixels. Upright, the factor is
    // 1920 / 320 = 6, giving (60, 120), and upside down negates both. Under a quarter turn the
    // factor is 1080 / 320 = 3.375 and the axes swap: 20 gives x = 67.5 and 10 gives y = -33.75,
    // or 1920 - 607.5 + 33.75 = 1346.25 the other way. The size is then 180 and 320 times 3.375.
    const Case cases[] = {
        {"upright",
         {1, 0, 0, 1, 0, 0},
         {{60, 120}, {1920, 1080}},
         "videoCropSize 的值为:(60.000000, 120.000000, 1920.000000, 1080.000000)",
         "screty : -840.000000",
         "fatio : 1.901408, 0.316901, 6.000000"},
        {"upside down",
         {-1, 0, 0, -1, 1920, 1080},
         {{-60, -120}, {1920, 1080}},
         "videoCropSize 的值为:(-60.000000, -120.000000, 1920.000000, 1080.000000)",
         "screty : -840.000000",
         "fatio : 1.901408, 0.316901, 6.000000"},
        {"quarter turn one way",
         {0, -1, 1, 0, 0, 1920},
         {{67.5, 1346.25}, {607.5, 1080}},
         "videoCropSize 的值为:(67.500000, 1346.250000, 607.500000, 1080.000000)",
         "screty : -472.500000",
         "fatio : 3.375000, 1.000000, 3.375000"},
        {"quarter turn the other way",
         kQuarterTurn,
         {{67.5, -33.75}, {607.5, 1080}},
         "videoCropSize 的值为:(67.500000, -33.750000, 607.500000, 1080.000000)",
         "screty : -472.500000",
         "fatio : 3.375000, 1.000000, 3.375000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = standIn(2, {1920, 1080}, c.turn);
        auto composition = AVMutableComposition::composition();
        // A new capture for each case, because the full list of messages is compared below and
        // lines from an earlier case would break it.
        LogCapture log(true);
        auto layer = VideoEditor::addVideoToViewWithAVMutableComposition(
            composition, source, CGRectMake(0, 0, 320, 180), CGRectMake(5, 5, 320, 568), CGPoint{10, 20});
        ASSERT_TRUE(layer);
        auto crop = layer->cropRectangleAtTime(kCMTimeZero);
        // The crop is optional, and the checks below dereference it.
        ASSERT_TRUE(crop);
        EXPECT_NEAR(crop->origin.x, c.crop.origin.x, 1e-9);
        EXPECT_NEAR(crop->origin.y, c.crop.origin.y, 1e-9);
        EXPECT_NEAR(crop->size.width, c.crop.size.width, 1e-9);
        EXPECT_NEAR(crop->size.height, c.crop.size.height, 1e-9);
        EXPECT_EQ(log.messages(), (std::vector<std::string>{c.cropLine, c.scretyLine, c.fatioLine}));
        EXPECT_TRUE(log.hasMessage(c.scretyLine, LogFlagWarning));
        EXPECT_TRUE(log.hasMessage(c.fatioLine, LogFlagError));
        // The new track holds the whole video from zero.
        ASSERT_EQ(composition->tracks().size(), 1u);
        // The layer finds its picture by track ID, so it has to carry the ID of the track just
        // added to the composition.
        EXPECT_EQ(layer->trackID(), composition->tracks().front()->trackID());
        EXPECT_DOUBLE_EQ(CMTimeGetSeconds(composition->duration()), 2);
    }
    LogCapture log(true);
    // A source without a picture track gives no layer.
    EXPECT_EQ(VideoEditor::addVideoToViewWithAVMutableComposition(
                  AVMutableComposition::composition(), AVMutableComposition::composition(), {}, {}, {}),
              nullptr);
    EXPECT_EQ(log.count({}, LogFlagError), 1);
}

TEST(VideoEditorComposition, BackgroundMusicIsCutToTheVideo) {
    auto video = standIn(4);
    // The music is longer than the video, 9 s against 4 s, so a result that took the music's
    // length would show.
    auto music = standIn(9);
    for (bool ownSound : {true, false}) {
        SCOPED_TRACE(ownSound);
        auto composition = VideoEditor::addBackgroundMusicWithVideoAsset(video, music, ownSound);
        auto tracks = composition->tracks();
        // There are three tracks whatever the arguments, in the order picture, own sound, music.
        // Leaving out the video's sound leaves its track in place without segments, so positions
        // stay the same for callers that index them.
        ASSERT_EQ(tracks.size(), 3u);
        EXPECT_EQ(tracks[0]->mediaType(), AVMediaTypeVideo);
        EXPECT_EQ(tracks[1]->mediaType(), AVMediaTypeAudio);
        EXPECT_EQ(tracks[2]->mediaType(), AVMediaTypeAudio);
        expectPlaced(*tracks[0], {{0, 4, 0, 4}});
        expectPlaced(*tracks[1], ownSound ? std::vector<Placed>{{0, 4, 0, 4}} : std::vector<Placed>{});
        expectPlaced(*tracks[2], {{0, 4, 0, 4}});
    }
    // Without music the call still succeeds, and the third track is there but empty.
    auto withoutMusic = VideoEditor::addBackgroundMusicWithVideoAsset(video, nullptr, true);
    EXPECT_EQ(withoutMusic->tracks().size(), 3u);
    EXPECT_TRUE(withoutMusic->tracks()[2]->segments().empty());
}

} // namespace

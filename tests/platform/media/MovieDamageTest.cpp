// Damaged movies as the readers meet them: a few concealed pictures are said in one line, many fail the
// reading, and a file cut short is never taken for one that ended. A picture decoded from a damaged one is
// counted damaged, as a viewer sees it, until the next key picture.

#include "platform/core/FileSystem.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AVAssetExportSession.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/MovieFrameDecoder.h"
#include "platform/media/MoviePictureDamage.h"
#include "support/DamagedClips.h"
#include "support/LogCapture.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

namespace {

std::string damagePath(const std::string& name) {
    return FileSystem::joinPath(Sandbox::tmpDirectory(), name);
}

struct Damage {
    const char* name;
    double share;  // of the picture data overwritten at random; < 0: the file cut short instead
    int picture;   // the one picture damaged (in decoding order) when share is 0; -1 for none
    bool readable; // read whole, with a warning when damaged
};

// The pattern clip has a key picture at 0, 30 and 60. Its last picture before a key is decoded from by none;
// the second key picture's damage runs on through the 29 pictures decoded from it.
const Damage kDamages[] = {
    {"clean", 0, -1, true},
    {"last before a key", 0, damagedclips::kPatternKeyInterval - 1, true},
    {"second key", 0, damagedclips::kPatternKeyInterval, false},
    {"many", 0.2, -1, false},
    {"cut", -1, -1, false},
};

// The clean pattern clip and its damaged copies, in the test's own sandbox.
class MovieDamage : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(damagedclips::writePatternClip(clean_)) << clean_; }

    std::string damagedClip(const Damage& damage) const {
        std::string path = damagePath(std::string("damage-") + damage.name + ".mov");
        if (damage.share < 0) return damagedclips::writeCutCopy(clean_, path) ? path : "";
        if (damage.picture >= 0)
            return damagedclips::writeDamagedPictureCopy(clean_, path, std::size_t(damage.picture)) ? path
                                                                                                    : "";
        if (damage.share == 0) return clean_;
        return damagedclips::writeDamagedCopy(clean_, path, damage.share, 11) ? path : "";
    }

    std::string clean_ = damagePath("damage-clean.mov");
};

TEST_F(MovieDamage, TheReaderSaysAFewDamagedPicturesAndFailsOnMoreOrACutFile) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        std::string path = damagedClip(damage);
        ASSERT_FALSE(path.empty());
        auto asset = AVURLAsset::URLAssetWithURL(path);
        auto tracks = asset->tracksWithMediaType(AVMediaTypeVideo);
        ASSERT_EQ(tracks.size(), 1u) << "the index still reads";
        auto reader = AVAssetReader::assetReaderWithAsset(asset);
        auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(
            tracks.front(), {{kCVPixelBufferPixelFormatTypeKey, kCVPixelFormatType_32BGRA}});
        ASSERT_TRUE(reader->canAddOutput(output));
        reader->addOutput(output);
        LogCapture log(true);
        ASSERT_TRUE(reader->startReading());
        int pictures = 0;
        while (output->copyNextSampleBuffer())
            ++pictures;
        Log::flush();
        const int warnings = log.count("pictures were damaged", LogFlagWarning);
        if (damage.readable) {
            EXPECT_EQ(pictures, 90);
            EXPECT_EQ(reader->status(), AVAssetReaderStatus::Completed);
            EXPECT_EQ(warnings, path != clean_ ? 1 : 0);
            EXPECT_EQ(log.count("", LogFlagError), 0);
        } else {
            EXPECT_EQ(reader->status(), AVAssetReaderStatus::Failed);
            ASSERT_TRUE(reader->error());
            EXPECT_EQ(log.count("AVAssetReader: cannot read the asset", LogFlagError), 1);
            EXPECT_EQ(warnings, 0);
        }
    }
}

TEST_F(MovieDamage, TheExportSaysAFewDamagedPicturesAndFailsOnMoreOrACutFile) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        std::string path = damagedClip(damage);
        ASSERT_FALSE(path.empty());
        auto session = AVAssetExportSession::exportSessionWithAsset(AVURLAsset::URLAssetWithURL(path),
                                                                    AVAssetExportPresetHighestQuality);
        std::string out = damagePath(std::string("damage-export-") + damage.name + ".mov");
        std::filesystem::remove(out);
        session->setOutputURL(out);
        session->setOutputFileType(AVFileTypeQuickTimeMovie);
        LogCapture log(true);
        std::promise<void> done;
        session->exportAsynchronouslyWithCompletionHandler([&done] { done.set_value(); });
        done.get_future().wait();
        Log::flush();
        const int warnings = log.count("pictures were damaged", LogFlagWarning);
        if (damage.readable) {
            EXPECT_EQ(session->status(), AVAssetExportSessionStatus::Completed);
            EXPECT_EQ(warnings, path != clean_ ? 1 : 0);
        } else {
            EXPECT_EQ(session->status(), AVAssetExportSessionStatus::Failed);
            ASSERT_TRUE(session->error());
            EXPECT_EQ(session->error()->code, damage.share < 0 ? AVErrorExportFailed : AVErrorDecodeFailed)
                << session->error()->localizedDescription;
            // The pictures decoded from the damaged key count with it.
            if (damage.picture >= 0)
                EXPECT_EQ(session->error()->localizedDescription,
                          "the source's pictures are damaged: 30 of 90 pictures were damaged");
            EXPECT_EQ(warnings, 0);
        }
    }
}

// The frame decoder's tally of the whole clip: a damaged key picture spoils the pictures decoded from it, up
// to the next key picture, and fails the clip; the last picture before a key spoils none.
TEST_F(MovieDamage, APictureDecodedFromADamagedOneCountsAsDamaged) {
    struct Case {
        const Damage* damage;
        std::size_t damaged;
    };
    for (const Case& c : {Case{&kDamages[0], 0}, Case{&kDamages[1], 1},
                          Case{&kDamages[2], std::size_t(damagedclips::kPatternKeyInterval)}}) {
        SCOPED_TRACE(c.damage->name);
        std::string path = damagedClip(*c.damage);
        ASSERT_FALSE(path.empty());
        auto decoder = MovieFrameDecoder::open(path, -1);
        ASSERT_TRUE(decoder);
        for (int n = 0; n < 90; ++n)
            ASSERT_TRUE(decoder->pictureAtTime(n / 30.0));
        decoder->pictureAtTime(3); // past the end: the decoder drains
        EXPECT_EQ(decoder->damage().pictures(), 90u);
        EXPECT_EQ(decoder->damage().damaged(), c.damaged);
        EXPECT_EQ(decoder->damage().acceptable(), c.damage->readable);
    }
}

// A picture as the decoder gives it: a key picture or not, damaged (errors concealed) or not.
AVFrame damageTestFrame(bool key, bool damaged) {
    AVFrame frame{};
#ifdef AV_FRAME_FLAG_KEY
    if (key) frame.flags |= AV_FRAME_FLAG_KEY;
#else
    frame.key_frame = key ? 1 : 0;
#endif
    frame.decode_error_flags = damaged ? FF_DECODE_ERROR_CONCEALMENT_ACTIVE : 0;
    return frame;
}

// Pictures in decoding order, one letter each: K a key picture, P another, lower case when the decoder
// reports it damaged; x a packet the decoder refused.
MoviePictureDamage tally(const std::string& pictures) {
    MoviePictureDamage damage;
    for (char letter : pictures) {
        if (letter == 'x')
            damage.countRefusedPacket();
        else
            damage.countPicture(
                damageTestFrame(letter == 'K' || letter == 'k', letter == 'k' || letter == 'p'));
    }
    return damage;
}

// 100 pictures from one key picture, the one at `at` damaged: it and all after it count.
std::string damagedFrom(std::size_t at) {
    std::string pictures = "K" + std::string(99, 'P');
    pictures[at] = 'p';
    return pictures;
}

TEST(MoviePictureDamage, CountsPicturesAsTheViewerSeesThemAndFailsPastATenth) {
    struct Case {
        const char* name;
        std::string pictures;
        std::size_t damaged;
        bool acceptable;
    };
    const Case cases[] = {
        {"clean", "K" + std::string(99, 'P'), 0, true},
        // A tenth is the most a movie may have damaged: 10 of 100 passes, 11 of 100 fails.
        {"a tenth", damagedFrom(90), 10, true},
        {"a tenth and one more", damagedFrom(89), 11, false},
        {"a damaged key spoils what follows", "KPPPPkPPPPKPPPP", 5, false},
        {"a damaged picture spoils what follows", "KPPPpPPPPPKPPPPPPPPP", 6, false},
        {"a refused packet spoils what follows", "KPPxPPKPPP", 3, false},
        {"a damaged picture just before a key", "K" + std::string(88, 'P') + "pKP", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MoviePictureDamage damage = tally(c.pictures);
        EXPECT_EQ(damage.pictures(), c.pictures.size());
        EXPECT_EQ(damage.damaged(), c.damaged);
        EXPECT_EQ(damage.acceptable(), c.acceptable);
    }
}

} // namespace

// Damaged movies as the readers meet them: a few concealed pictures are said in one line, many fail the
// reading, and a file cut short is never taken for one that ended.

#include "platform/core/FileSystem.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AVAssetExportSession.h"
#include "platform/media/AVAssetReader.h"
#include "support/DamagedClips.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

namespace {

std::string damagePath(const std::string& name) {
    return FileSystem::joinPath(Sandbox::tmpDirectory(), name);
}

struct Damage {
    const char* name;
    double share; // of the picture data overwritten; < 0: the file cut short instead
    unsigned seed;
    bool readable; // read whole, with a warning when damaged
};

const Damage kDamages[] = {
    {"clean", 0, 0, true},
    {"few", 0.002, 7, true},
    {"many", 0.2, 11, false},
    {"cut", -1, 0, false},
};

// The clean pattern clip and its damaged copies, in the test's own sandbox.
class MovieDamage : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(damagedclips::writePatternClip(clean_)) << clean_; }

    std::string damagedClip(const Damage& damage) const {
        std::string path = damagePath(std::string("damage-") + damage.name + ".mov");
        if (damage.share < 0) return damagedclips::writeCutCopy(clean_, path) ? path : "";
        if (damage.share == 0) return clean_;
        return damagedclips::writeDamagedCopy(clean_, path, damage.share, damage.seed) ? path : "";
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
            EXPECT_EQ(warnings, damage.share > 0 ? 1 : 0);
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
            EXPECT_EQ(warnings, damage.share > 0 ? 1 : 0);
        } else {
            EXPECT_EQ(session->status(), AVAssetExportSessionStatus::Failed);
            ASSERT_TRUE(session->error());
            EXPECT_EQ(session->error()->code, damage.share < 0 ? AVErrorExportFailed : AVErrorDecodeFailed)
                << session->error()->localizedDescription;
            EXPECT_EQ(warnings, 0);
        }
    }
}

} // namespace

// A damaged movie through the editor's cut and reversal: a few damaged pictures are said once with the
// result and in the callback's note, more fail the work and leave the last output byte for byte (the note
// says why), and nothing is reversed from them.

#include "editing/VideoEditor/VideoEditor.h"

#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/UIAlertView.h"
#include "support/DamagedClips.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string damageTestPath(const std::string& name) {
    return FileSystem::joinPath(Sandbox::tmpDirectory(), name);
}

class VideoEditorDamage : public testing::Test {
protected:
    void SetUp() override {
        UIAlertView::resetForTesting();
        ASSERT_TRUE(damagedclips::writePatternClip(clean_));
        // One damaged picture that no other is decoded from; a damaged key picture, whose second follows it.
        ASSERT_TRUE(
            damagedclips::writeDamagedPictureCopy(clean_, few_, damagedclips::kPatternKeyInterval - 1));
        ASSERT_TRUE(damagedclips::writeDamagedPictureCopy(clean_, key_, damagedclips::kPatternKeyInterval));
        ASSERT_TRUE(damagedclips::writeDamagedCopy(clean_, many_, 0.2, 11));
        ASSERT_TRUE(damagedclips::writeCutCopy(clean_, cut_));
    }

    // The cut of [0.5 s, 2.5 s) into `out`, waited for; the callback's URL, and its note in `note`.
    static std::string cutInto(const std::string& source, const std::string& out,
                               std::string* note = nullptr) {
        auto url = std::make_shared<std::optional<std::string>>();
        auto heard = std::make_shared<std::string>();
        VideoEditor::cutAndSaveSingleAvasset(AVURLAsset::URLAssetWithURL(source), CMTimeMake(15, 30),
                                             CMTimeMake(75, 30), 0, {160, 120}, out, 0,
                                             [url, heard](const std::string& written) {
                                                 *url = written;
                                                 *heard = VideoEditor::callBackNote();
                                             });
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return url->has_value(); }, 300)) << "no callback";
        if (note) *note = *heard;
        EXPECT_EQ(VideoEditor::callBackNote(), "") << "the note is the callback's alone";
        return url->value_or("none");
    }

    std::string clean_ = damageTestPath("pattern.mov");
    std::string few_ = damageTestPath("pattern-few.mov");
    std::string key_ = damageTestPath("pattern-key.mov");
    std::string many_ = damageTestPath("pattern-many.mov");
    std::string cut_ = damageTestPath("pattern-cut.mov");
};

TEST_F(VideoEditorDamage, ACutSaysAFewDamagedPicturesAndFailsOnManyKeepingTheLastFile) {
    const std::string out = damageTestPath("damage-cut-out.mov");
    std::string note = "none";
    ASSERT_EQ(cutInto(clean_, out, &note), out);
    EXPECT_EQ(note, "");
    const auto clean = FileSystem::readFile(out);
    ASSERT_TRUE(clean);

    // The callback's note says what the log says: why nothing was written, or the damage concealed.
    struct Case {
        const char* name;
        std::string source;
        bool written;
        std::string note;
    };
    for (const Case& c :
         {Case{"many damaged", many_, false, "the source's pictures are damaged: "},
          Case{"a damaged key picture", key_, false, "the source's pictures are damaged: 30 of "},
          Case{"cut short", cut_, false, "the file is cut short"},
          Case{"a few damaged", few_, true, "1 of "}}) {
        SCOPED_TRACE(c.name);
        LogCapture log(true);
        const std::string url = cutInto(c.source, out, &note);
        Log::flush();
        EXPECT_NE(note.find(c.note), std::string::npos) << note;
        if (c.written) EXPECT_TRUE(log.contains(note, LogFlagWarning)) << note;
        if (!c.written) EXPECT_TRUE(log.contains(note, LogFlagError)) << note;
        if (c.written) {
            EXPECT_EQ(url, out);
            EXPECT_EQ(log.count("pictures were damaged", LogFlagWarning), 1);
            EXPECT_NE(FileSystem::readFile(out), clean);
        } else {
            EXPECT_EQ(url, "");
            EXPECT_EQ(FileSystem::readFile(out), clean) << "the last cut stays byte for byte";
            EXPECT_TRUE(log.contains("VideoEditor: nothing written to", LogFlagError));
        }
    }
}

TEST_F(VideoEditorDamage, NothingIsReversedFromManyDamagedPicturesOrACutFile) {
    for (const std::string& source : {many_, key_, cut_}) {
        SCOPED_TRACE(source);
        const std::string out = damageTestPath("damage-reversed.mp4");
        LogCapture log(true);
        EXPECT_EQ(VideoEditor::assetByReversingAsset(AVURLAsset::URLAssetWithURL(source), out), nullptr);
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_TRUE(log.contains("AVAssetReader: cannot read the asset", LogFlagError));
    }
    EXPECT_NE(
        VideoEditor::assetByReversingAsset(AVURLAsset::URLAssetWithURL(few_), damageTestPath("few.mp4")),
        nullptr);
}

} // namespace

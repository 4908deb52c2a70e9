// The reversal's picture store: pictures come back last first and byte for byte, whether they stayed in
// memory or went through the spill file, and no spill file outlives its store or a killed run.

#include "editing/VideoEditor/ReversalFrames.h"

#include "editing/VideoEditor/VideoEditor.h"
#include "editing/VideoEditor/VideoTestSupport.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Sandbox.h"
#include "support/LogCapture.h"
#include "support/MovieClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A picture whose every byte says which picture it is and where the byte lies.
std::shared_ptr<CVPixelBuffer> numberedPicture(int n, int width, int height, OSType format) {
    // The byte is cut to eight bits, so picture 1 holds 31, 32, 33 in its first plane and 31, 33,
    // 35 in its second. The step of 31 gives pictures 0 to 9 different first bytes (the last is
    // 279 - 256 = 23), so pictures returned in the wrong order cannot compare equal.
    auto picture = CVPixelBuffer::create(width, height, format);
    for (int plane = 0; plane < 2; ++plane) {
        std::size_t size =
            std::size_t(picture->bytesPerRowOfPlane(plane)) * std::size_t(picture->heightOfPlane(plane));
        for (std::size_t i = 0; i < size; ++i)
            picture->baseAddressOfPlane(plane)[i] = std::uint8_t(n * 31 + int(i) * (plane + 1));
    }
    return picture;
}

// Size and format are compared first because the byte counts below come from a alone. Whole rows
// are compared, by bytes per row and not by width, so bytes past the last pixel of a row must
// survive the spill too.
bool samePicture(const CVPixelBuffer& a, const CVPixelBuffer& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.pixelFormatType() != b.pixelFormatType())
        return false;
    for (int plane = 0; plane < 2; ++plane) {
        std::size_t size = std::size_t(a.bytesPerRowOfPlane(plane)) * std::size_t(a.heightOfPlane(plane));
        if (!std::equal(a.baseAddressOfPlane(plane), a.baseAddressOfPlane(plane) + size,
                        b.baseAddressOfPlane(plane)))
            return false;
    }
    return true;
}

// Finds spill files by name, whichever store or process made them: rfind with position 0 matches
// only names that begin with the base path's file name, so suffixes like the ".tmp-2147483646-0"
// used below are caught. A missing tmp directory sets ec and gives an empty list instead of
// throwing.
std::vector<fs::path> spillFiles() {
    std::vector<fs::path> found;
    const std::string prefix = fs::path(ReversalFrames::spillBasePath()).filename().string();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Sandbox::tmpDirectory(), ec))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
}

TEST(ReversalFrames, GivesPicturesBackLastFirstThroughMemoryAndSpill) {
    // The budget is in bytes of held pictures, and spills says whether ten pushes must have made a
    // file.
    struct Case {
        const char* name;
        std::size_t budget;
        OSType format;
        bool spills;
    };
    // At 33 by 17 the colour plane has 17 by 9 samples, so a store that halved the sides downwards
    // would lose a column and a row.
    const int width = 33, height = 17; // odd sides: the colour plane rounds up
    const std::size_t pictureBytes =
        CVPixelBuffer::create(width, height, kCVPixelFormatType_420YpCbCr8BiPlanarFullRange)->dataSize();
    const Case cases[] = {
        {"all in memory", 100 * pictureBytes, kCVPixelFormatType_420YpCbCr8BiPlanarFullRange, false},
        {"three held, the rest spilled", 3 * pictureBytes, kCVPixelFormatType_420YpCbCr8BiPlanarFullRange,
         true},
        {"a budget under one picture", 1, kCVPixelFormatType_420YpCbCr8BiPlanarFullRange, true},
        {"BGRA pictures spilled", 1, kCVPixelFormatType_32BGRA, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string spill;
        {
            ReversalFrames frames(c.budget);
            for (int n = 0; n < 10; ++n)
                ASSERT_TRUE(frames.push(numberedPicture(n, width, height, c.format)));
            // The count covers spilled pictures as well as held ones, so it stays 10 whatever the
            // budget.
            EXPECT_EQ(frames.size(), 10u);
            // Held within the budget, or the newest alone when it is larger.
            const std::size_t one = CVPixelBuffer::create(width, height, c.format)->dataSize();
            EXPECT_LE(frames.heldBytes(), std::max(c.budget, one));
            // The path is copied out while the store lives, because the check that the file is
            // gone runs after the inner scope has destroyed the store.
            spill = frames.spillPath();
            EXPECT_EQ(!spill.empty(), c.spills);
            if (c.spills) EXPECT_TRUE(FileSystem::fileExists(spill));
            // With room for three pictures, at least seven of these ten have to be read back from
            // the file, and the loop crosses from memory to file without the caller seeing a
            // difference. The expected picture is built afresh from its number, so no reference
            // copies are kept.
            for (int n = 9; n >= 0; --n) {
                auto picture = frames.popLast();
                ASSERT_TRUE(picture) << n;
                EXPECT_TRUE(samePicture(*picture, *numberedPicture(n, width, height, c.format))) << n;
            }
            // Popping an empty store is allowed and gives null, which is how a caller can tell
            // that the pictures have run out.
            EXPECT_EQ(frames.popLast(), nullptr);
            EXPECT_TRUE(frames.empty());
        }
        // Leaving the scope above ran the destructor, which has to remove the file. The case that
        // stayed in memory has no path to look for.
        if (!spill.empty()) EXPECT_FALSE(FileSystem::fileExists(spill));
    }
    EXPECT_TRUE(spillFiles().empty());
}

TEST(ReversalFrames, ASpillFileAKilledRunLeftIsRemovedByTheNextSpill) {
    // Named as a temporary of a process that no longer runs (above any pid the kernel hands out).
    FileSystem::createDirectories(Sandbox::tmpDirectory());
    const std::string stale = ReversalFrames::spillBasePath() + ".tmp-2147483646-0";
    ASSERT_TRUE(FileSystem::writeFileAtomically(stale, std::string("a killed run's pictures")));
    {
        ReversalFrames frames(1);
        ASSERT_TRUE(frames.push(numberedPicture(0, 8, 8, kCVPixelFormatType_420YpCbCr8BiPlanarFullRange)));
        // With a budget of one byte the first picture is still held alone, as the newest. This
        // second push moves it out to the file, so this is where a spill starts and the stale file
        // has to go.
        ASSERT_TRUE(frames.push(numberedPicture(1, 8, 8, kCVPixelFormatType_420YpCbCr8BiPlanarFullRange)));
        EXPECT_FALSE(FileSystem::fileExists(stale));
        // The one match left is this store's own file, which shows that the clearing did not take
        // the live spill along with the stale one.
        EXPECT_EQ(spillFiles().size(), 1u);
    }
    EXPECT_TRUE(spillFiles().empty());
}

TEST(ReversalFrames, AReversalThroughTheSpillFileWritesTheSameMovie) {
    // Five seconds at one picture a second give five pictures, one for each colour checked below.
    movieclips::ClipSpec spec;
    spec.width = 96;
    spec.height = 64;
    spec.seconds = 5;
    spec.frameRate = 1;
    std::string source = FileSystem::joinPath(Sandbox::tmpDirectory(), "spill-source.mov");
    std::string output = FileSystem::joinPath(Sandbox::tmpDirectory(), "spill-reversed.mp4");
    ASSERT_TRUE(movieclips::writeClip(source, spec));

    // Every picture but the last goes through the file.
    ReversalFrames::setMemoryBudgetForTesting(1);
    auto reversed = VideoEditor::assetByReversingAsset(AVURLAsset::URLAssetWithURL(source), output);
    // Put back before the ASSERT, which returns from the test at once when it fails and would
    // leave the one-byte budget in force for the tests that follow.
    ReversalFrames::setMemoryBudgetForTesting(0);

    ASSERT_TRUE(reversed);
    // Each second is sampled at its middle, away from the change of picture. Second 0 of the
    // output must show the source's colour 4, and second 4 its colour 0.
    for (int i = 0; i < 5; ++i)
        videotest::expectColour(videotest::colourAt(output, i + 0.5),
                                movieclips::kClipColours[std::size_t(4 - i)],
                                "frame at " + std::to_string(i) + " s");
    EXPECT_TRUE(spillFiles().empty());
}

// The spill is measured before any picture is decoded: what passes the memory budget, with the margin, must
// fit in the free space.
TEST(ReversalFrames, ReservesOnlyASpillThatLeavesTheMarginFree) {
    const int width = 33, height = 17;
    const std::uint64_t picture =
        CVPixelBuffer::create(width, height, kCVPixelFormatType_420YpCbCr8BiPlanarFullRange)->dataSize();
    // Only pictures beyond the budget count as spill. Ten pictures with room for three need seven
    // pictures plus the margin: exactly that much free space passes and one byte less does not.
    // With nothing to spill the margin is not asked for either, so a full disk is accepted.
    const struct {
        const char* name;
        std::size_t count;
        std::size_t budget;
        std::uint64_t free;
        bool fits;
    } cases[] = {
        {"all within the budget, on a full disk", 10, std::size_t(10 * picture), 0, true},
        {"seven spilled, room for them and the margin", 10, std::size_t(3 * picture),
         7 * picture + ReversalFrames::kSpillMargin, true},
        {"seven spilled, a byte short", 10, std::size_t(3 * picture),
         7 * picture + ReversalFrames::kSpillMargin - 1, false},
        {"a budget under one picture keeps the newest", 2, 1, picture + ReversalFrames::kSpillMargin, true},
        {"an hour of 4K", 108000, ReversalFrames::kMemoryBudget, std::uint64_t(1) << 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReversalFrames::setFreeSpaceForTesting(c.free);
        // The count of 108000, an hour at 30 pictures a second, also selects the 4K size. At 12
        // bits a pixel such a picture takes 12441600 bytes, so the hour comes to about 1.34e12
        // bytes against the 2^40 (about 1.10e12) said to be free.
        const int w = c.count == 108000 ? 3840 : width, h = c.count == 108000 ? 2160 : height;
        LogCapture log(true);
        EXPECT_EQ(ReversalFrames(c.budget).reserve(c.count, w, h), c.fits);
        EXPECT_EQ(log.count("too long to reverse here", LogFlagError), c.fits ? 0 : 1);
    }
    // The setting is shared by all stores, so it is cleared for the tests that follow.
    ReversalFrames::setFreeSpaceForTesting(std::nullopt);
}

// A movie whose spill would not fit is refused before a picture is decoded, in one line, through the
// editor's failure (nullptr); the file it would have replaced stays, and nothing is left in tmp.
TEST(ReversalFrames, AReversalWhoseSpillWouldNotFitIsRefusedInOneLine) {
    movieclips::ClipSpec spec;
    spec.width = 96;
    spec.height = 64;
    spec.seconds = 2;
    std::string source = FileSystem::joinPath(Sandbox::tmpDirectory(), "unfit-source.mov");
    std::string output = FileSystem::joinPath(Sandbox::tmpDirectory(), "unfit-reversed.mp4");
    ASSERT_TRUE(movieclips::writeClip(source, spec));
    // Stands for an earlier result at the output path, so that a refusal that truncated or removed
    // it would show.
    ASSERT_TRUE(FileSystem::writeFileAtomically(output, std::string("the last reversal")));

    ReversalFrames::setMemoryBudgetForTesting(1);
    // Free space equal to the margin leaves nothing for pictures, so a spill of any size is
    // refused, and a one-byte budget makes 59 of the 60 pictures spill.
    ReversalFrames::setFreeSpaceForTesting(ReversalFrames::kSpillMargin);
    LogCapture log(true);
    auto reversed = VideoEditor::assetByReversingAsset(AVURLAsset::URLAssetWithURL(source), output);
    ReversalFrames::setFreeSpaceForTesting(std::nullopt);
    ReversalFrames::setMemoryBudgetForTesting(0);

    EXPECT_FALSE(reversed);
    EXPECT_EQ(log.count("VideoEditor: the movie is too long to reverse here: its 60 pictures of 96x64 need",
                        LogFlagError),
              1)
        << ::testing::PrintToString(log.messages());
    EXPECT_EQ(log.count("", LogFlagError), 1) << "the refusal is the only error";
    std::ifstream kept(output, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the last reversal");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Sandbox::tmpDirectory()))
        left.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before the exact
    // comparison, which any leftover temporary file would break.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"unfit-reversed.mp4", "unfit-source.mov"}));
}

} // namespace

// The "video" screen of `editkit` over a movie the test writes: each operation writes its result into the
// data folder and logs one line, and the preview shows the result's first picture.

#include <gtest/gtest.h>

#include "EditKitTestSupport.h"
#include "VideoKitScreen.h"
#include "ads/TavikAD.h"
#include "appshell/AppShellTestSupport.h"
#include "editing/VideoEditor/ReversalFrames.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/host/Host.h"
#include "platform/host/HostTestDriver.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "support/DamagedClips.h"
#include "support/GoldenImage.h"
#include "support/HostDriving.h"
#include "support/LogCapture.h"
#include "support/MovieClips.h"

#include "platform/media/SoundFixtures.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace {

class VideoKitScreenTest : public editkittest::EditKitHostTest {
protected:
    std::shared_ptr<VideoKitScreen> open(const std::vector<std::string>& arguments,
                                         const std::string& device = "iphone6plus") {
        if (!launch("video", device, arguments)) return nullptr;
        auto screen = std::dynamic_pointer_cast<VideoKitScreen>(shownScreen());
        // The movie opens on a worker.
        if (screen) EXPECT_TRUE(RunLoop::main().runUntil([&] { return !screen->isLoading(); }, 120));
        return screen;
    }

    // Work on other threads hops to the main queue; the pixellation plays the movie at its own speed on the
    // run loop's clock, so the clock moves a frame whenever nothing came for a moment.
    void waitUntilDone(VideoKitScreen& screen) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (screen.isBusy() && std::chrono::steady_clock::now() < limit)
            if (!RunLoop::main().runUntil([&] { return !screen.isBusy(); }, 0.05)) driver->step(1.0 / 30);
        ASSERT_FALSE(screen.isBusy());
        driver->step(1);
    }

    LogCapture log{true};
};

TEST_F(VideoKitScreenTest, RunsTheOperationsOnTheGivenMovie) {
    movieclips::ClipSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.seconds = 3;
    spec.transform = {0, 1, -1, 0, 90, 0};
    spec.lowerHalfMarker = true;
    std::string movie = FileSystem::joinPath(Sandbox::tmpDirectory(), "mine.mov");
    ASSERT_TRUE(movieclips::writeClip(movie, spec));
    auto screen = open({movie});
    if (!driver) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(screen);
    EXPECT_TRUE(log.contains("editkit: the video screen opened"));

    std::string data = FolderUtility::applicationTavikDataDirectory();
    struct Case {
        const char* name;
        void (VideoKitScreen::*run)();
        long shape;
        std::string file;
    };
    const Case cases[] = {{"cut", &VideoKitScreen::cut, 1, "editkit-video-cut.mov"},
                          {"slow", &VideoKitScreen::slow, 0, "editkit-video-slow.mov"},
                          {"join", &VideoKitScreen::join, 2, "editkit-video-join.mov"},
                          {"music", &VideoKitScreen::music, 0, "editkit-video-music.mov"},
                          {"sound", &VideoKitScreen::sound, 0, "MixVideo.m4a"},
                          {"reverse", &VideoKitScreen::reverse, 0, "editkit-video-reversed.mp4"},
                          {"pixellate", &VideoKitScreen::pixellate, 0, "effectMovie.MOV"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen->setVideoLayerType(c.shape);
        ((*screen).*c.run)();
        EXPECT_TRUE(screen->isBusy());
        waitUntilDone(*screen);
        std::string path = FileSystem::joinPath(data, c.file);
        EXPECT_TRUE(log.contains(std::string("editkit: ") + c.name + " written to " + path)) << path;
        EXPECT_TRUE(FileSystem::fileExists(path));
        hostdriving::snapshot(*driver, std::string("editkit-video-") + c.name);
    }
    screen->place();
    EXPECT_TRUE(log.contains("editkit: placed with transform"));
    EXPECT_TRUE(log.contains("videoCropSize", LogFlagError));
}

// The movie is opened and its picture decoded on a worker: the screen's load returns at once with the movie
// named as opening and its buttons off, and the picture comes at the preview's pixel size, not the stored
// one.
TEST_F(VideoKitScreenTest, OpensTheMovieOffTheMainQueueAtThePreviewsSize) {
    movieclips::ClipSpec spec;
    spec.width = 1280;
    spec.height = 720;
    spec.toneHz = 0;
    std::string movie = FileSystem::joinPath(Sandbox::tmpDirectory(), "wide.mov");
    ASSERT_TRUE(movieclips::writeClip(movie, spec));
    auto shown = open({}, "iphone4");
    if (!driver) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(shown);

    // Loaded by hand, without turning the main queue: nothing of the movie can have reached the screen.
    auto screen = std::dynamic_pointer_cast<VideoKitScreen>(VideoKitScreen::make({movie}));
    ASSERT_TRUE(screen && screen->view());
    EXPECT_TRUE(screen->isLoading());
    EXPECT_EQ(screen->info()->text(), "wide.mov: opening...");
    EXPECT_FALSE(screen->preview()->image());
    for (const auto& button : screen->operationButtons())
        EXPECT_FALSE(button->isEnabled());

    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !screen->isLoading(); }, 120));
    EXPECT_EQ(screen->info()->text(), "wide.mov: 1.0 s, 1280 x 720, no sound");
    auto image = screen->preview()->image();
    ASSERT_TRUE(image);
    const CGSize pixels = screen->previewPixelSize();
    ASSERT_LT(pixels.width, 1280);
    // Fitted within the preview keeping its shape: as wide or as high as the preview, 16:9.
    EXPECT_LE(image->pixelWidth(), int(pixels.width));
    EXPECT_LE(image->pixelHeight(), int(pixels.height));
    EXPECT_TRUE(image->pixelWidth() == int(pixels.width) || image->pixelHeight() == int(pixels.height));
    EXPECT_NEAR(image->pixelHeight(), image->pixelWidth() * 9.0 / 16, 1);
    for (const auto& button : screen->operationButtons())
        EXPECT_TRUE(button->isEnabled());
}

TEST_F(VideoKitScreenTest, AMovieWithoutPicturesIsRefusedByTheEditor) {
    std::string notes = FileSystem::joinPath(Sandbox::tmpDirectory(), "notes.txt");
    ASSERT_TRUE(FileSystem::writeFileAtomically(notes, std::string("no movie")));
    auto screen = open({notes});
    if (!driver) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(screen);
    screen->cut();
    waitUntilDone(*screen);
    EXPECT_TRUE(log.contains("editkit: cut wrote nothing"));
    EXPECT_TRUE(log.contains("VideoEditor: the source has no picture track", LogFlagError));
    EXPECT_EQ(screen->status()->text(), "cut: nothing written: the source has no picture track");
}

// Music that cannot be heard fails as the editor's refusals do, rather than writing a movie that lost its own
// sound for nothing and calling it written.
TEST_F(VideoKitScreenTest, MusicThatCannotBeReadWritesNothing) {
    movieclips::ClipSpec spec;
    spec.width = 96;
    spec.height = 64;
    std::string movie = FileSystem::joinPath(Sandbox::tmpDirectory(), "mine.mov");
    ASSERT_TRUE(movieclips::writeClip(movie, spec));
    std::string notMusic = FileSystem::joinPath(Sandbox::tmpDirectory(), "notes.m4a");
    ASSERT_TRUE(FileSystem::writeFileAtomically(notMusic, std::string("no sound in here")));
    std::string written =
        FileSystem::joinPath(FolderUtility::applicationTavikDataDirectory(), "editkit-video-music.mov");
    auto screen = open({movie, notMusic});
    if (!driver) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(screen);
    screen->music();
    EXPECT_TRUE(screen->isBusy());
    waitUntilDone(*screen);
    // Named once, by the asset that cannot read it, and on the status line with what is wrong.
    EXPECT_EQ(log.count(notMusic, LogFlagError), 1);
    EXPECT_TRUE(log.contains("AVURLAsset: cannot read \"" + notMusic + "\": not a movie (", LogFlagError));
    EXPECT_EQ(screen->status()->text().substr(0, 41), "music: nothing written: notes.m4a: not a ");
    EXPECT_TRUE(log.contains("editkit: music wrote nothing"));
    EXPECT_FALSE(log.contains("editkit: music written"));
    EXPECT_FALSE(FileSystem::fileExists(written));
}

// Nothing in the file can be shown or edited: the preview says so instead of showing a picture, and every
// button that needs the movie is off; the WAV conversion stays on for a music file.
TEST_F(VideoKitScreenTest, AnUnreadableMovieIsNamedInThePreviewAndWhatNeedsItIsOff) {
    std::string notes = FileSystem::joinPath(Sandbox::tmpDirectory(), "notes.txt");
    ASSERT_TRUE(FileSystem::writeFileAtomically(notes, std::string("no movie")));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool wavOn;
    };
    const Case cases[] = {{"movie alone", {notes}, false}, {"with music", {notes, notes}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open(c.arguments, "iphone4");
        if (!driver) GTEST_SKIP() << "no OpenGL ES";
        ASSERT_TRUE(screen);
        EXPECT_FALSE(screen->preview()->image());
        ASSERT_EQ(screen->preview()->subviews().size(), 1u);
        auto notice = std::dynamic_pointer_cast<UILabel>(screen->preview()->subviews().front());
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text(), "The movie \"notes.txt\" cannot be read");
        EXPECT_EQ(screen->info()->text(),
                  "notes.txt: not a movie (Invalid data found when processing input)");
        EXPECT_TRUE(log.contains("AVURLAsset: cannot read \"" + notes + "\": not a movie (", LogFlagError));
        for (const auto& button : screen->shapeButtons())
            EXPECT_FALSE(button->isEnabled());
        for (const auto& button : screen->operationButtons()) {
            const std::string title = button->titleForState(UIControlStateNormal).value_or("");
            EXPECT_EQ(button->isEnabled(), c.wavOn && title == "WAV") << title;
        }
        if (!c.wavOn) EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "editkit-video-unreadable"));
        driver.reset();
    }
}

// The line above the preview says what is wrong with a movie that cannot be opened, and the file is logged
// once, by the asset.
TEST_F(VideoKitScreenTest, WhatIsWrongWithTheMovieIsSaid) {
    std::string folder = Sandbox::tmpDirectory();
    std::string pipe = FileSystem::joinPath(folder, "pipe.mov");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string link = FileSystem::joinPath(folder, "link.mov");
    std::filesystem::create_symlink(FileSystem::joinPath(folder, "gone.mov"), link);
    struct Case {
        std::string path, info;
    };
    const Case cases[] = {
        {FileSystem::joinPath(folder, "missing.mov"), "missing.mov: no such file"},
        {pipe, "pipe.mov: a named pipe, not a regular file"},
        {link, "link.mov: a link to a file that is not there"},
        {folder, std::filesystem::path(folder).filename().string() + ": a folder, not a file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture opened(true);
        auto screen = open({c.path}, "iphone4");
        if (!driver) GTEST_SKIP() << "no OpenGL ES";
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->info()->text(), c.info);
        EXPECT_EQ(opened.count(c.path, LogFlagError), 1);
        driver.reset();
    }
}

// The WAV conversion of a file that is no sound says what it is; of a sound that cannot be decoded, it and
// the music leave what they wrote before as it was.
TEST_F(VideoKitScreenTest, ASoundThatIsNoneIsNamedAndReplacesNothing) {
    movieclips::ClipSpec spec;
    spec.width = 96;
    spec.height = 64;
    std::string movie = FileSystem::joinPath(Sandbox::tmpDirectory(), "mine.mov");
    ASSERT_TRUE(movieclips::writeClip(movie, spec));
    auto screen = open({movie, movie});
    if (!driver) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(screen);
    screen->convert();
    waitUntilDone(*screen);
    EXPECT_EQ(screen->status()->text(), "wav: nothing written: mine.mov is a movie, not a sound");
    EXPECT_TRUE(log.contains("can't add reder output...die! (\"" + movie + "\" is a movie, not a sound)",
                             LogFlagError));
    driver.reset();

    std::string data = FolderUtility::applicationTavikDataDirectory();
    std::string good = FileSystem::joinPath(Sandbox::tmpDirectory(), "good.wav");
    ASSERT_TRUE(FileSystem::writeFileAtomically(good, SoundFixtures::sineWav(1.0, 44100, 2)));
    screen = open({movie, good});
    ASSERT_TRUE(screen);
    for (void (VideoKitScreen::*run)() : {&VideoKitScreen::convert, &VideoKitScreen::music}) {
        (*screen.*run)();
        waitUntilDone(*screen);
    }
    std::string wav = FileSystem::joinPath(data, "mixAudio.wav");
    std::string withMusic = FileSystem::joinPath(data, "editkit-video-music.mov");
    auto wavBefore = FileSystem::readFile(wav);
    auto movieBefore = FileSystem::readFile(withMusic);
    ASSERT_TRUE(wavBefore && movieBefore);
    driver.reset();

    std::string bad = FileSystem::joinPath(Sandbox::tmpDirectory(), "65535-channels.wav");
    ASSERT_TRUE(FileSystem::writeFileAtomically(bad, SoundFixtures::wavClaimingChannels(65535)));
    screen = open({movie, bad});
    ASSERT_TRUE(screen);
    // The export behind the music says why; the conversion's reason is taken from the log.
    struct Case {
        const char* name;
        void (VideoKitScreen::*run)();
        std::string status;
    };
    for (const Case& c :
         {Case{"wav", &VideoKitScreen::convert,
               "wav: nothing written: cannot read the asset (cannot decode the sound of "
               "\"65535-channels.wav\""},
          Case{"music", &VideoKitScreen::music,
               "music: nothing written: cannot read the sound of \"65535-channels.wav\": "}}) {
        SCOPED_TRACE(c.name);
        LogCapture ran(true);
        (*screen.*c.run)();
        waitUntilDone(*screen);
        EXPECT_EQ(screen->status()->text().substr(0, c.status.size()), c.status);
        EXPECT_TRUE(ran.contains("cannot decode the sound of \"" + bad + "\"", LogFlagError) ||
                    ran.contains("cannot read the sound of \"" + bad + "\"", LogFlagError));
    }
    EXPECT_EQ(FileSystem::readFile(wav), wavBefore);
    EXPECT_EQ(FileSystem::readFile(withMusic), movieBefore);
}

// A portrait 4K clip as phones record it, coded upright (no turn in its header): it opens with its picture,
// though the decoder pads its 2160-pixel rows past the 3840x2160 bound, and cuts.
TEST_F(VideoKitScreenTest, APortrait4KClipOpensWithItsPictureAndCuts) {
    movieclips::ClipSpec spec;
    spec.width = 2160;
    spec.height = 3840;
    spec.seconds = 0.5;
    spec.toneHz = 0;
    std::string movie = FileSystem::joinPath(Sandbox::tmpDirectory(), "portrait.mov");
    ASSERT_TRUE(movieclips::writeClip(movie, spec));
    auto screen = open({movie}, "iphone4");
    if (!driver) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->info()->text(), "portrait.mov: 0.5 s, 2160 x 3840, no sound");
    auto image = screen->preview()->image();
    ASSERT_TRUE(image) << "a black preview";
    EXPECT_NEAR(image->pixelWidth(), image->pixelHeight() * 9.0 / 16, 1);
    EXPECT_EQ(image->pixelHeight(), int(screen->previewPixelSize().height));
    for (const auto& button : screen->operationButtons())
        EXPECT_TRUE(button->isEnabled());

    screen->setVideoLayerType(2);
    screen->cut();
    waitUntilDone(*screen);
    EXPECT_EQ(screen->status()->text(), "cut: editkit-video-cut.mov written");
    EXPECT_TRUE(FileSystem::fileExists(
        FileSystem::joinPath(FolderUtility::applicationTavikDataDirectory(), "editkit-video-cut.mov")));
    EXPECT_EQ(log.count("max pixel count"), 0);
    EXPECT_EQ(log.count("VideoEditor", LogFlagError), 0);
}

// The status line says what the log says: a result written from a movie with a damaged picture says so, and
// a cut that the damage fails says why (a damaged key picture spoils the second after it), instead of
// sending the user to the log.
TEST_F(VideoKitScreenTest, TheStatusSaysADamagedMovieAndWhyNothingWasWritten) {
    const std::string folder = Sandbox::tmpDirectory();
    const std::string clean = FileSystem::joinPath(folder, "pattern.mov");
    ASSERT_TRUE(damagedclips::writePatternClip(clean));
    struct Case {
        const char* name;
        std::size_t picture; // the one damaged
        std::string statusStart, statusEnd;
    };
    const Case cases[] = {
        {"few.mov", damagedclips::kPatternKeyInterval - 1, "cut: editkit-video-cut.mov written (1 of ",
         " pictures were damaged)"},
        {"key.mov", damagedclips::kPatternKeyInterval,
         "cut: nothing written: the source's pictures are damaged: 30 of ", " pictures were damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string movie = FileSystem::joinPath(folder, c.name);
        ASSERT_TRUE(damagedclips::writeDamagedPictureCopy(clean, movie, c.picture));
        auto screen = open({movie}, "iphone4");
        if (!driver) GTEST_SKIP() << "no OpenGL ES";
        ASSERT_TRUE(screen);
        screen->cut();
        waitUntilDone(*screen);
        const std::string status = screen->status()->text();
        EXPECT_EQ(status.substr(0, c.statusStart.size()), c.statusStart) << status;
        EXPECT_TRUE(status.ends_with(c.statusEnd)) << status;
        hostdriving::snapshot(*driver, std::string("editkit-video-damaged-") + c.name);
        driver.reset();
    }
}

// The reversal calls back with a path alone: the status line says why it wrote nothing, and what it wrote
// despite, from what the editor and the movie reader logged while it ran.
TEST_F(VideoKitScreenTest, TheStatusSaysWhyAReversalWroteNothingOrWhatItWasWrittenDespite) {
    const std::string folder = Sandbox::tmpDirectory();
    const std::string clean = FileSystem::joinPath(folder, "pattern.mov");
    ASSERT_TRUE(damagedclips::writePatternClip(clean));
    const std::string damaged = FileSystem::joinPath(folder, "few.mov");
    ASSERT_TRUE(damagedclips::writeDamagedPictureCopy(clean, damaged, damagedclips::kPatternKeyInterval - 1));
    struct Case {
        const char* name;
        std::string movie;
        std::optional<std::uint64_t> freeSpace;
        std::string statusStart, statusPart;
    };
    const Case cases[] = {
        {"no room to spill", clean, 1,
         "reverse: nothing written: the movie is too long to reverse here: ", "need"},
        {"damaged", damaged, std::nullopt, "reverse: editkit-video-reversed.mp4 written (", "damage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open({c.movie}, "iphone4");
        if (!driver) GTEST_SKIP() << "no OpenGL ES";
        ASSERT_TRUE(screen);
        ReversalFrames::setMemoryBudgetForTesting(1);
        ReversalFrames::setFreeSpaceForTesting(c.freeSpace);
        screen->reverse();
        waitUntilDone(*screen);
        ReversalFrames::setMemoryBudgetForTesting(0);
        ReversalFrames::setFreeSpaceForTesting(std::nullopt);
        const std::string status = screen->status()->text();
        EXPECT_EQ(status.substr(0, c.statusStart.size()), c.statusStart) << status;
        EXPECT_NE(status.find(c.statusPart), std::string::npos) << status;
        EXPECT_EQ(status.find(folder), std::string::npos) << "files by name: " << status;
        driver.reset();
    }
}

} // namespace

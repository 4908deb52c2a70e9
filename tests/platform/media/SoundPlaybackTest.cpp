/*
 * Plays bundle sound effects through SoundPlayback into a silent audio engine and checks lengths,
 * overlap, caching and logging. The run loop runs on a manual clock, so sounds progress only as a
 * test calls runFor, and preloads happen only as it runs idle blocks. The run loop, engine,
 * playback cache and main bundle are shared by the whole process, so the fixture resets them
 * around each test. Results are read from the engine's recorded events, its voice count and the
 * cache size.
 */
#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/SoundPlayback.h"
#include "support/LogCapture.h"

using SoundFixtures::TempFolder;

namespace {

class SoundPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock(0);
        AudioEngine::sharedInstance().resetForTesting();
        AudioEngine::sharedInstance().useSilentSink();
        SoundPlayback::resetForTesting();
        // 0.25 s at the default 44,100 Hz is exactly 11,025 frames, so the tests can compare the
        // length as an exact double.
        bundle.write("click.wav", SoundFixtures::sineWav(0.25));
        bundle.write("broken.mp3", std::string("not a sound"));
        Bundle::mainBundle().setBundlePath(bundle.path());
    }
    void TearDown() override {
        Bundle::mainBundle().resetForTesting();
        SoundPlayback::resetForTesting();
        AudioEngine::sharedInstance().resetForTesting();
        RunLoop::main().resetForTesting();
    }

    // Totals cover the whole test so far, not the time since the last call.
    int count(AudioEvent::Type type) {
        int n = 0;
        for (auto& e : AudioEngine::sharedInstance().recordedEvents())
            n += e.type == type;
        return n;
    }

    // Destroyed after TearDown, so the folder outlives the bundle path that points to it.
    TempFolder bundle;
};

TEST_F(SoundPlaybackTest, PlaysBundleSoundsOnceAndAnswersTheirLength) {
    EXPECT_DOUBLE_EQ(SoundPlayback::playSoundFileNamed("click.wav"), 0.25);
    RunLoop::main().runFor(0.1);
    // Overlapping effects each play to their end.
    EXPECT_DOUBLE_EQ(SoundPlayback::playSoundFileNamed("click.wav"), 0.25);
    EXPECT_EQ(SoundPlayback::cachedSoundCount(), 1u);
    EXPECT_EQ(AudioEngine::sharedInstance().voiceCount(), 2u);
    // The clock reaches 0.25: the first voice, started at 0, ends, while the second, started at
    // 0.1, runs until 0.35.
    RunLoop::main().runFor(0.15);
    EXPECT_EQ(count(AudioEvent::Type::Finish), 1);
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(count(AudioEvent::Type::Finish), 2);
    EXPECT_EQ(count(AudioEvent::Type::Play), 2);
    EXPECT_EQ(AudioEngine::sharedInstance().voiceCount(), 0u);
    EXPECT_EQ(AudioEngine::sharedInstance().recordedEvents().front().name, "click.wav");
}

TEST_F(SoundPlaybackTest, APreloadedSoundLoadsWhenTheMainThreadIsNextIdle) {
    LogCapture log(true);
    for (const char* name : {"click.wav", "boom.wav", "broken.mp3"})
        SoundPlayback::preloadSoundFileNamed(name);
    // Preloading only queues an idle block; nothing is loaded until the loop below drains the
    // queue.
    EXPECT_EQ(SoundPlayback::cachedSoundCount(), 0u);
    while (RunLoop::main().runIdleBlock()) {
    }
    EXPECT_EQ(SoundPlayback::cachedSoundCount(), 1u);
    EXPECT_EQ(count(AudioEvent::Type::Play), 0); // loaded, not played
    EXPECT_DOUBLE_EQ(SoundPlayback::playSoundFileNamed("click.wav"), 0.25);
    EXPECT_DOUBLE_EQ(SoundPlayback::playSoundFileNamed("boom.wav"), 0);
    EXPECT_DOUBLE_EQ(SoundPlayback::playSoundFileNamed("broken.mp3"), 0);
    EXPECT_EQ(SoundPlayback::cachedSoundCount(), 1u);
    EXPECT_EQ(count(AudioEvent::Type::Play), 1);
    SoundPlayback::preloadSoundFileNamed("click.wav"); // kept already: nothing to wait for
    EXPECT_EQ(RunLoop::main().idleBlockCount(), 0u);
    // Missing or broken ones are told once, as when played.
    EXPECT_EQ(log.count("Sound file[boom.wav] not found in the bundle", LogFlagError), 1);
    EXPECT_EQ(log.count("broken.mp3", LogFlagError), 1);
}

TEST_F(SoundPlaybackTest, MissingOrBrokenSoundsLastNoTimeAndLogOnce) {
    LogCapture log(true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(SoundPlayback::playSoundFileNamed("boom.wav"), 0);
        EXPECT_DOUBLE_EQ(SoundPlayback::playSoundFileNamed("broken.mp3"), 0);
        EXPECT_DOUBLE_EQ(SoundPlayback::playSoundFileNamed("../outside.wav"), 0);
    }
    // Three rounds of failed plays still give one line per file.
    EXPECT_EQ(log.count("Sound file[boom.wav] not found in the bundle", LogFlagError), 1);
    EXPECT_EQ(log.count("broken.mp3", LogFlagError), 1);
    EXPECT_EQ(count(AudioEvent::Type::Play), 0);
}

} // namespace

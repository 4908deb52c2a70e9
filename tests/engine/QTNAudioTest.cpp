// The shared music and sound-effect players, on the silent recorded sink and the manual clock.
#include <gtest/gtest.h>

#include "engine/QTNAudio.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AVAudioPlayer.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/SoundFixtures.h"

using SoundFixtures::TempFolder;

namespace {

class QTNAudioTest : public ::testing::Test {
protected:
    // The engine is reset before the silent sink is chosen, so the choice is not undone. The tunes
    // last one and two seconds, which the times in the tests rely on, and broken.mp3 exists but
    // holds no audio.
    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock(0);
        AudioEngine::sharedInstance().resetForTesting();
        AudioEngine::sharedInstance().useSilentSink();
        bundle.write("timber_ninja_background.mp3.wav", SoundFixtures::sineWav(1.0));
        bundle.write("two-car-Music.wav", SoundFixtures::sineWav(2.0));
        bundle.write("broken.mp3", std::string("not a sound"));
        Bundle::mainBundle().setBundlePath(bundle.path());
    }
    // The players go first, while the engine they play on is still set up.
    void TearDown() override {
        QTNAudio::resetForTesting();
        Bundle::mainBundle().resetForTesting();
        AudioEngine::sharedInstance().resetForTesting();
        RunLoop::main().resetForTesting();
    }

    TempFolder bundle;
    QTNAudio& audio = QTNAudio::sharedInstance();
};

} // namespace

TEST_F(QTNAudioTest, MusicLoopsForeverAndANewTuneReplacesTheOld) {
    EXPECT_FALSE(audio.backgroundPlaying());
    ASSERT_TRUE(audio.playBackgroundMusic("timber_ninja_background.mp3.wav"));
    auto first = audio.backgroundMusicPlayer();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->numberOfLoops(), -1);
    // The tune lasts one second, so at 3.5 s it is in its fourth pass.
    RunLoop::main().runFor(3.5);
    EXPECT_TRUE(audio.backgroundPlaying()) << "still playing after three passes";

    ASSERT_TRUE(audio.playBackgroundMusic("two-car-Music.wav"));
    EXPECT_NE(audio.backgroundMusicPlayer(), first);
    EXPECT_FALSE(first->isPlaying()) << "the old tune stopped";
    EXPECT_NEAR(audio.backgroundMusicPlayer()->currentTime(), 0, 1e-9);
    // One voice means that the old tune was really taken off the engine and not just silenced.
    EXPECT_EQ(AudioEngine::sharedInstance().voiceCount(), 1u);
}

TEST_F(QTNAudioTest, AMissingOrBrokenFileStopsTheMusicAndLeavesNoPlayer) {
    for (const char* name : {"missing.mp3", "broken.mp3"}) {
        SCOPED_TRACE(name);
        // Starts real music in each round, so the failed call has something to stop. Falling back
        // to the old tune would be wrong here.
        ASSERT_TRUE(audio.playBackgroundMusic("two-car-Music.wav"));
        EXPECT_FALSE(audio.playBackgroundMusic(name));
        EXPECT_EQ(audio.backgroundMusicPlayer(), nullptr);
        EXPECT_FALSE(audio.backgroundPlaying());
        EXPECT_FALSE(audio.continueBackgroundMusic());
        EXPECT_EQ(AudioEngine::sharedInstance().voiceCount(), 0u);
    }
}

TEST_F(QTNAudioTest, PauseThenContinueResumesWhereItStopped) {
    // Without a player, pausing does nothing and continuing answers false.
    audio.pauseBackgroundMusic(); // nothing to pause yet
    EXPECT_FALSE(audio.continueBackgroundMusic());

    ASSERT_TRUE(audio.playBackgroundMusic("two-car-Music.wav"));
    RunLoop::main().runFor(0.5);
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.backgroundPlaying());
    // The clock runs on during the pause, but the position must not: it is still 0.5 afterwards,
    // not 1.5.
    RunLoop::main().runFor(1.0);
    EXPECT_TRUE(audio.continueBackgroundMusic());
    EXPECT_NEAR(audio.backgroundMusicPlayer()->currentTime(), 0.5, 1e-6);
    audio.setBackgroundMusciVolume(0.25);
    EXPECT_FLOAT_EQ(audio.backgroundMusicPlayer()->volume(), 0.25f);
}

TEST_F(QTNAudioTest, TheSoundEffectPlaysOnce) {
    ASSERT_TRUE(audio.playSoundEffect("timber_ninja_background.mp3.wav"));
    EXPECT_EQ(audio.soundEffectPlayer()->numberOfLoops(), 0);
    EXPECT_TRUE(audio.soundPlaying());
    // Slightly longer than the one-second sound, so it has ended by itself.
    RunLoop::main().runFor(1.1);
    EXPECT_FALSE(audio.soundPlaying());
    EXPECT_FALSE(audio.playSoundEffect("missing.wav"));
    // A failed start also drops the finished player of the earlier effect.
    EXPECT_EQ(audio.soundEffectPlayer(), nullptr);
}

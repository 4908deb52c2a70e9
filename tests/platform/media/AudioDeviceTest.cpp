// The SDL_mixer output, opened on SDL's dummy driver (a device that plays into nothing in real time).
// Sound times still run on the run loop's manual clock; these tests check decoding into the device's
// format and that channels follow play, pause, seek and stop.

#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AVAudioPlayer.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioEngine.h"

#include <SDL_mixer.h>

#include <cstdlib>

using SoundFixtures::TempFolder;

namespace {

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock(0);
        engine.resetForTesting();
        ASSERT_TRUE(engine.startDevice());
    }
    void TearDown() override {
        engine.resetForTesting();
        RunLoop::main().resetForTesting();
    }

    // How many mixer channels are busy (playing or paused).
    static int busyChannels() { return Mix_Playing(-1); }

    AudioEngine& engine = AudioEngine::sharedInstance();
    TempFolder folder;
};

TEST_F(AudioDeviceTest, OpensTheDeviceAndDecodesIntoItsFormat) {
    EXPECT_EQ(engine.backend(), AudioEngine::Backend::Device);
    auto format = engine.deviceFormat();
    ASSERT_TRUE(format);
    EXPECT_GT(format->sampleRate, 0);
    EXPECT_EQ(format->bytesPerFrame, format->channels * 2);

    // SDL_mixer reads the WAV itself.
    auto wav =
        AudioClip::clipWithContentsOfFile(folder.write("tone.wav", SoundFixtures::sineWav(0.5, 22050, 1)));
    ASSERT_TRUE(wav);
    ASSERT_NE(wav->chunk(), nullptr);
    EXPECT_NEAR(wav->duration(), 0.5, 1.0 / format->sampleRate);
    EXPECT_EQ(wav->numberOfChannels(), 1);

    // It cannot read a header-less stream of AAC-less junk, nor can FFmpeg: no clip.
    EXPECT_FALSE(AudioClip::clipWithData(Data(2000, 0x55)));
}

TEST_F(AudioDeviceTest, PlayersDriveMixerChannels) {
    auto player =
        AVAudioPlayer::playerWithContentsOfURL(folder.write("tone.wav", SoundFixtures::sineWav(0.5)));
    ASSERT_TRUE(player);
    player->setNumberOfLoops(1);
    player->setVolume(0.5f);
    ASSERT_TRUE(player->play());
    EXPECT_EQ(busyChannels(), 1);
    player->pause();
    EXPECT_EQ(Mix_Paused(-1), 1);
    EXPECT_TRUE(player->play());
    EXPECT_EQ(Mix_Paused(-1), 0);

    // Moved into the middle of a pass: the rest of that pass, then the remaining whole pass.
    RunLoop::main().runFor(0.1);
    player->setCurrentTime(0.2);
    EXPECT_EQ(busyChannels(), 1);
    RunLoop::main().runFor(0.3);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->currentTime(), 0, 1e-9);
    EXPECT_EQ(busyChannels(), 1);
    player->stop();
    EXPECT_EQ(busyChannels(), 0);
    EXPECT_EQ(engine.voiceCount(), 0u);

    // The finish still comes from the run loop's clock.
    player->setCurrentTime(0);
    ASSERT_TRUE(player->play());
    RunLoop::main().runFor(0.9999);
    EXPECT_TRUE(player->isPlaying());
    RunLoop::main().runFor(0.0001);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(AudioDeviceTest, SoundsOutliveTheDeviceClosing) {
    auto player =
        AVAudioPlayer::playerWithContentsOfURL(folder.write("tone.wav", SoundFixtures::sineWav(0.5)));
    ASSERT_TRUE(player);
    player->play();
    RunLoop::main().runFor(0.2);
    engine.useSilentSink();
    EXPECT_FALSE(engine.deviceFormat());
    EXPECT_TRUE(player->isPlaying());
    RunLoop::main().runFor(0.3);
    EXPECT_FALSE(player->isPlaying());

    // Reopened, the device gets freshly decoded samples of the same sound.
    ASSERT_TRUE(engine.startDevice());
    EXPECT_TRUE(player->prepareToPlay());
    ASSERT_TRUE(player->play());
    EXPECT_EQ(busyChannels(), 1);
}

} // namespace

/*
 * Drives the system sound calls from registration to disposal and reads the outcome back from the
 * events the audio engine records. The run loop, the engine and the sound ids are shared by the
 * whole process, so the fixture resets them before and after each test. The run loop's clock is
 * set by hand and moves when a test calls runFor, so event times can be compared with exact
 * numbers.
 */
#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/AudioServices.h"
#include "support/LogCapture.h"

using SoundFixtures::TempFolder;

namespace {

class AudioServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock(0);
        AudioEngine::sharedInstance().resetForTesting();
        AudioEngine::sharedInstance().useSilentSink();
        AudioServicesResetForTesting();
    }
    void TearDown() override {
        AudioServicesResetForTesting();
        AudioEngine::sharedInstance().resetForTesting();
        RunLoop::main().resetForTesting();
    }

    // Copies the matching events in recorded order. Nothing is cleared between calls, so counts
    // add up over a test: one played sound is still counted when the second is checked.
    std::vector<AudioEvent> events(AudioEvent::Type type) {
        std::vector<AudioEvent> out;
        for (auto& e : AudioEngine::sharedInstance().recordedEvents()) {
            if (e.type == type) out.push_back(e);
        }
        return out;
    }

    TempFolder folder;
};

TEST_F(AudioServicesTest, RegistersPlaysAndDisposesSystemSounds) {
    std::string sosumi = folder.write("Sosumi.wav", SoundFixtures::sineWav(0.2));
    SystemSoundID first = 0;
    SystemSoundID second = 0;
    ASSERT_EQ(AudioServicesCreateSystemSoundID(sosumi, &first), kAudioServicesNoError);
    // The same file registered again, this time with a scheme, gets an id of its own.
    ASSERT_EQ(AudioServicesCreateSystemSoundID("file://" + sosumi, &second), kAudioServicesNoError);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, kSystemSoundID_Vibrate);
    EXPECT_NE(first, second);

    RunLoop::main().runFor(1);
    AudioServicesPlaySystemSound(first);
    auto played = events(AudioEvent::Type::SystemSound);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "Sosumi.wav");
    EXPECT_EQ(played[0].options, first);
    EXPECT_DOUBLE_EQ(played[0].time, 1);
    ASSERT_EQ(events(AudioEvent::Type::Play).size(), 1u);
    // Started at 1 s and 0.2 s long, the sound must finish at 1.2 s.
    RunLoop::main().runFor(0.2);
    auto finished = events(AudioEvent::Type::Finish);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_NEAR(finished[0].time, 1.2, 1e-9);

    EXPECT_EQ(AudioServicesDisposeSystemSoundID(first), kAudioServicesNoError);
    // An id is good for one disposal; the second reports an error.
    EXPECT_NE(AudioServicesDisposeSystemSoundID(first), kAudioServicesNoError);
    AudioServicesPlaySystemSound(first);  // disposed: nothing
    AudioServicesPlaySystemSound(123456); // never made: nothing
    EXPECT_EQ(events(AudioEvent::Type::SystemSound).size(), 1u);
    // Disposing the first id leaves the second playable, though both name one file.
    AudioServicesPlaySystemSound(second);
    EXPECT_EQ(events(AudioEvent::Type::SystemSound).size(), 2u);
}

TEST_F(AudioServicesTest, DisposingDoesNotCutASoundUnderWay) {
    SystemSoundID id = 0;
    ASSERT_EQ(AudioServicesCreateSystemSoundID(folder.write("a.wav", SoundFixtures::sineWav(0.5)), &id), 0);
    // The clock stands still between play and dispose, so the sound has its whole 0.5 s ahead when
    // its id goes.
    AudioServicesPlaySystemSound(id);
    AudioServicesDisposeSystemSoundID(id);
    RunLoop::main().runFor(0.5);
    EXPECT_EQ(events(AudioEvent::Type::Finish).size(), 1u);
}

TEST_F(AudioServicesTest, MissingOrOverlongFilesMakeNoId) {
    LogCapture log(true);
    // A value no failure should leave behind: reading 0 afterwards proves the call wrote to it.
    SystemSoundID id = 77;
    EXPECT_EQ(AudioServicesCreateSystemSoundID(folder.path() + "/Sosumi.wav", &id),
              kAudioServicesSystemSoundUnspecifiedError);
    EXPECT_EQ(id, 0u);
    EXPECT_TRUE(
        log.contains("Can't open sound[" + folder.path() + "/Sosumi.wav]: no such file", LogFlagError));

    // One second over the 30 the message names.
    std::string longSound = folder.write("long.wav", SoundFixtures::sineWav(31, 8000, 1));
    id = 77;
    EXPECT_EQ(AudioServicesCreateSystemSoundID(longSound, &id),
              kAudioServicesSystemSoundExceededMaximumDurationError);
    EXPECT_EQ(id, 0u);
    EXPECT_TRUE(log.contains("more than 30", LogFlagError));

    // A refused file with nowhere to put the id still comes back as an error code.
    EXPECT_NE(AudioServicesCreateSystemSoundID(longSound, nullptr), kAudioServicesNoError);
}

TEST_F(AudioServicesTest, VibrationIsOnlyRecorded) {
    // This id needs no registration. It leaves a SystemSound event but starts no playback.
    AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
    auto played = events(AudioEvent::Type::SystemSound);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "vibrate");
    EXPECT_TRUE(events(AudioEvent::Type::Play).empty());
}

} // namespace

/*
 * Checks that the shared audio session keeps the category, options and active state it is given,
 * and that AudioEngine records each accepted change as an event. The session, the engine and the
 * main run loop are shared by the whole process, so the fixture resets them before and after each
 * test. One test follows accepted changes through the session's getters and then the engine's
 * event list; the other shows that refused values reach neither.
 */
#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/media/AVAudioSession.h"
#include "platform/media/AudioEngine.h"
#include "support/LogCapture.h"

namespace {

class AVAudioSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().resetForTesting();
        // The clock stands still at 3, so the time stamped on an event can be compared with an
        // exact value.
        RunLoop::main().useManualClock(3);
        AudioEngine::sharedInstance().resetForTesting();
        AVAudioSession::sharedInstance().resetForTesting();
    }
    void TearDown() override {
        AVAudioSession::sharedInstance().resetForTesting();
        AudioEngine::sharedInstance().resetForTesting();
        RunLoop::main().resetForTesting();
    }
    AVAudioSession& session = AVAudioSession::sharedInstance();
};

TEST_F(AVAudioSessionTest, KeepsAndRecordsTheCategoryAndActivation) {
    EXPECT_EQ(session.category(), AVAudioSessionCategorySoloAmbient);
    EXPECT_FALSE(session.isActive());
    EXPECT_FALSE(session.isOtherAudioPlaying());

    std::string error;
    EXPECT_TRUE(session.setCategory(AVAudioSessionCategoryPlayback, AVAudioSessionCategoryOptionMixWithOthers,
                                    &error));
    EXPECT_TRUE(session.setActive(true, &error));
    EXPECT_EQ(session.category(), AVAudioSessionCategoryPlayback);
    EXPECT_EQ(session.categoryOptions(), unsigned(AVAudioSessionCategoryOptionMixWithOthers));
    EXPECT_TRUE(session.isActive());
    // Setting a category without options also clears the MixWithOthers given before.
    EXPECT_TRUE(session.setCategory(AVAudioSessionCategoryAmbient));
    EXPECT_EQ(session.categoryOptions(), 0u);

    auto events = AudioEngine::sharedInstance().recordedEvents();
    // Three accepted calls give three events in call order; the assertion stops the test before a
    // shorter list is indexed.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, AudioEvent::Type::SessionCategory);
    EXPECT_EQ(events[0].name, AVAudioSessionCategoryPlayback);
    EXPECT_EQ(events[0].options, 1u);
    EXPECT_DOUBLE_EQ(events[0].time, 3);
    EXPECT_EQ(events[1].type, AudioEvent::Type::SessionActive);
    EXPECT_EQ(events[1].name, "active");
    EXPECT_EQ(events[2].name, AVAudioSessionCategoryAmbient);
    // Recording the session chooses no output.
    EXPECT_EQ(AudioEngine::sharedInstance().deviceFormat(), std::nullopt);
}

TEST_F(AVAudioSessionTest, RefusesUnknownCategoriesAndOptions) {
    LogCapture log(true);
    std::string error;
    EXPECT_FALSE(session.setCategory("AVAudioSessionCategoryLoud", &error));
    EXPECT_EQ(error, "unknown audio session category");
    // The category is valid here, so the unknown bit alone causes the refusal, and the category
    // must not be applied without its options.
    EXPECT_FALSE(session.setCategory(AVAudioSessionCategoryPlayback, 0x100, &error));
    EXPECT_EQ(error, "unknown category options");
    EXPECT_EQ(session.category(), AVAudioSessionCategorySoloAmbient);
    EXPECT_EQ(log.count("Can't set category", LogFlagError), 2);
    EXPECT_TRUE(AudioEngine::sharedInstance().recordedEvents().empty());
}

} // namespace

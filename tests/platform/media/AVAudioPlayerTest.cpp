/*
 * Checks a sound player with a silent engine and a run loop whose clock moves only when a test
 * runs it. The fixture writes a half-second tone; a test plays it, moves the clock with runFor and
 * compares the player's state, the finishes its delegate noted and the events the engine recorded.
 * The run loop and the engine are shared by the whole process, so both are reset before and after
 * each test.
 */
#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AVAudioPlayer.h"
#include "platform/media/AudioEngine.h"
#include "support/LogCapture.h"

#include <functional>
#include <vector>

using SoundFixtures::TempFolder;

namespace {

// Notes when each finish arrives and whether it was successful, then lets a test react from inside
// the call.
class RecordingDelegate : public AVAudioPlayerDelegate {
public:
    void audioPlayerDidFinishPlaying(AVAudioPlayer& player, bool successfully) override {
        // Noted before onFinish runs, since that callback may start the player again or release
        // it.
        finishes.push_back({RunLoop::main().now(), successfully});
        if (onFinish) onFinish(player);
    }
    struct Finish {
        double time;
        bool successfully;
    };
    std::vector<Finish> finishes;
    std::function<void(AVAudioPlayer&)> onFinish;
};

// Copies the matching events in the order they were recorded. Callers use at(0) where they expect
// one, so a missing event throws instead of reading past the end.
std::vector<AudioEvent> eventsOfType(AudioEvent::Type type) {
    std::vector<AudioEvent> out;
    for (auto& e : AudioEngine::sharedInstance().recordedEvents()) {
        if (e.type == type) out.push_back(e);
    }
    return out;
}

class AVAudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().resetForTesting();
        // The clock starts at 0, so each time in the tests is the sum of the runFor calls before
        // it.
        RunLoop::main().useManualClock(0);
        AudioEngine::sharedInstance().resetForTesting();
        AudioEngine::sharedInstance().useSilentSink();
        tone = folder.write("tone.wav", SoundFixtures::sineWav(0.5));
    }
    void TearDown() override {
        AudioEngine::sharedInstance().resetForTesting();
        RunLoop::main().resetForTesting();
    }

    // A failed open is reported here but still returns null, so callers assert on the result
    // before using it.
    std::shared_ptr<AVAudioPlayer> makePlayer() {
        auto player = AVAudioPlayer::playerWithContentsOfURL(tone);
        EXPECT_TRUE(player);
        if (player) player->setDelegate(delegate);
        return player;
    }

    TempFolder folder;
    std::string tone;
    // The fixture shares ownership, so the noted finishes can still be read after a test has
    // released its player.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(AVAudioPlayerTest, PlaysToItsEndOnTheRunLoopClock) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    EXPECT_DOUBLE_EQ(player->duration(), 0.5);
    EXPECT_EQ(player->numberOfChannels(), 1);
    EXPECT_EQ(player->url(), tone);
    EXPECT_TRUE(player->prepareToPlay());
    EXPECT_FALSE(player->isPlaying());

    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    RunLoop::main().runFor(0.25);
    EXPECT_NEAR(player->currentTime(), 0.25, 1e-9);
    // Stops at 0.4999, just short of the end, to show that the finish doesn't come early. The last
    // 0.0001 below brings it.
    RunLoop::main().runFor(0.2499);
    EXPECT_TRUE(delegate->finishes.empty());

    RunLoop::main().runFor(0.0001);
    ASSERT_EQ(delegate->finishes.size(), 1u);
    EXPECT_NEAR(delegate->finishes[0].time, 0.5, 1e-9);
    EXPECT_TRUE(delegate->finishes[0].successfully);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->currentTime(), 0);

    auto plays = eventsOfType(AudioEvent::Type::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].name, "tone.wav");
    EXPECT_DOUBLE_EQ(plays[0].time, 0);
    auto finishes = eventsOfType(AudioEvent::Type::Finish);
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_NEAR(finishes[0].time, 0.5, 1e-9);

    // Played to its end, it starts again from the beginning.
    RunLoop::main().runFor(1);
    // The clock is now at 1.5, so a full pass from the beginning ends at 2.0.
    ASSERT_TRUE(player->play());
    RunLoop::main().runFor(0.5);
    ASSERT_EQ(delegate->finishes.size(), 2u);
    EXPECT_NEAR(delegate->finishes[1].time, 2.0, 1e-9);
}

TEST_F(AVAudioPlayerTest, LoopsTheGivenNumberOfExtraPasses) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    player->setNumberOfLoops(2);
    player->play();
    // Two extra loops make three passes, 1.5 seconds in all. At 1.2 two are over and the third is
    // 0.2 in.
    RunLoop::main().runFor(1.2);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->currentTime(), 0.2, 1e-9);
    RunLoop::main().runFor(0.3);
    ASSERT_EQ(delegate->finishes.size(), 1u);
    EXPECT_NEAR(delegate->finishes[0].time, 1.5, 1e-9);
    EXPECT_EQ(eventsOfType(AudioEvent::Type::Play).at(0).numberOfLoops, 2);
}

TEST_F(AVAudioPlayerTest, LoopsForeverUntilStoppedWithoutAFinishCall) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    // Any negative count is tested here through -5, which reads back as -1, the value for endless
    // looping.
    player->setNumberOfLoops(-5);
    EXPECT_EQ(player->numberOfLoops(), -1);
    player->play();
    // 200 full passes and 0.3 of the next. The tolerance is wider here because rounding grows with
    // the longer time.
    RunLoop::main().runFor(100.3);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->currentTime(), 0.3, 1e-6);
    EXPECT_TRUE(delegate->finishes.empty());

    player->stop();
    EXPECT_FALSE(player->isPlaying());
    // Running on after the stop shows that no finish was left waiting on the run loop.
    RunLoop::main().runFor(10);
    EXPECT_TRUE(delegate->finishes.empty());
    auto stops = eventsOfType(AudioEvent::Type::Stop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NEAR(stops[0].time, 100.3, 1e-6);
}

TEST_F(AVAudioPlayerTest, LoweringTheLoopsWhilePlayingEndsWithThePassUnderWay) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    player->setNumberOfLoops(-1);
    player->play();
    // At 1.7 the fourth pass, from 1.5 to 2.0, is under way. With no loops left it still plays out
    // and the finish comes at 2.0, not at once.
    RunLoop::main().runFor(1.7);
    player->setNumberOfLoops(0);
    RunLoop::main().runFor(0.2999);
    EXPECT_TRUE(delegate->finishes.empty());
    RunLoop::main().runFor(0.0001);
    ASSERT_EQ(delegate->finishes.size(), 1u);
    EXPECT_NEAR(delegate->finishes[0].time, 2.0, 1e-9);
}

TEST_F(AVAudioPlayerTest, PauseKeepsThePositionAndPlayResumesThere) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    player->play();
    RunLoop::main().runFor(0.2);
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    // Five seconds pass while paused without moving the position. Playing resumes at 5.2 with 0.3
    // left, so the end is at 5.5.
    RunLoop::main().runFor(5);
    EXPECT_NEAR(player->currentTime(), 0.2, 1e-9);
    EXPECT_TRUE(delegate->finishes.empty());

    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    RunLoop::main().runFor(0.3);
    ASSERT_EQ(delegate->finishes.size(), 1u);
    EXPECT_NEAR(delegate->finishes[0].time, 5.5, 1e-9);

    ASSERT_EQ(eventsOfType(AudioEvent::Type::Pause).size(), 1u);
    // Playing after a pause is recorded as a resume that carries the kept position.
    auto resumes = eventsOfType(AudioEvent::Type::Resume);
    ASSERT_EQ(resumes.size(), 1u);
    EXPECT_NEAR(resumes[0].time, 5.2, 1e-9);
    EXPECT_NEAR(resumes[0].position, 0.2, 1e-9);
}

TEST_F(AVAudioPlayerTest, StopKeepsThePositionForTheNextPlay) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    player->stop(); // nothing to stop
    EXPECT_TRUE(eventsOfType(AudioEvent::Type::Stop).empty());
    player->play();
    RunLoop::main().runFor(0.4);
    player->stop();
    EXPECT_NEAR(player->currentTime(), 0.4, 1e-9);
    // Starts from 0.4, so only 0.1 remains; from the beginning the sound would end at 0.9.
    player->play();
    RunLoop::main().runFor(0.1);
    ASSERT_EQ(delegate->finishes.size(), 1u);
    EXPECT_NEAR(delegate->finishes[0].time, 0.5, 1e-9);
}

TEST_F(AVAudioPlayerTest, CurrentTimeMovesThePlayingSound) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    player->setCurrentTime(0.1); // before playing: where play starts
    player->play();
    EXPECT_NEAR(eventsOfType(AudioEvent::Type::Play).at(0).position, 0.1, 1e-9);
    RunLoop::main().runFor(0.1);
    // The jump to 0.45 happens at clock time 0.1 and leaves 0.05 to play, so the finish moves from
    // 0.5 to 0.15.
    player->setCurrentTime(0.45);
    EXPECT_NEAR(player->currentTime(), 0.45, 1e-9);
    RunLoop::main().runFor(0.05);
    ASSERT_EQ(delegate->finishes.size(), 1u);
    EXPECT_NEAR(delegate->finishes[0].time, 0.15, 1e-9);

    // Out-of-range times are clamped to the sound.
    player->setCurrentTime(-3);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0);
    // The largest allowed position is the duration itself, 0.5.
    player->setCurrentTime(99);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
}

TEST_F(AVAudioPlayerTest, VolumeIsClampedAndRecorded) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    EXPECT_FLOAT_EQ(player->volume(), 1);
    player->setVolume(0.25f);
    player->play();
    EXPECT_FLOAT_EQ(eventsOfType(AudioEvent::Type::Play).at(0).volume, 0.25f);
    RunLoop::main().runFor(0.1);
    player->setVolume(3);
    EXPECT_FLOAT_EQ(player->volume(), 1);
    player->setVolume(-1);
    EXPECT_FLOAT_EQ(player->volume(), 0);
    auto volumes = eventsOfType(AudioEvent::Type::Volume);
    // Only the two changes made while playing are recorded, with their clamped values. The earlier
    // 0.25 shows in the play event instead.
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_FLOAT_EQ(volumes[0].volume, 1);
    EXPECT_NEAR(volumes[0].time, 0.1, 1e-9);
    EXPECT_EQ(volumes[0].name, "tone.wav");
    EXPECT_FLOAT_EQ(volumes[1].volume, 0);
}

TEST_F(AVAudioPlayerTest, ReleasingAPlayingPlayerStopsItsSound) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    player->play();
    RunLoop::main().runFor(0.1);
    // This is the last reference, so the player is destroyed mid-sound. Its voice must leave the
    // engine, and the delegate must hear nothing afterwards.
    player.reset();
    EXPECT_EQ(eventsOfType(AudioEvent::Type::Stop).size(), 1u);
    EXPECT_EQ(AudioEngine::sharedInstance().voiceCount(), 0u);
    RunLoop::main().runFor(1);
    EXPECT_TRUE(delegate->finishes.empty());
}

TEST_F(AVAudioPlayerTest, TheDelegateMayReplayOrReleaseThePlayerWhenItFinishes) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    int replays = 1;
    delegate->onFinish = [&](AVAudioPlayer& p) {
        // The first finish sees 1 and plays again, ending at 1.0; the second sees 0 and releases
        // the player from within its own callback. The player must not be used after that.
        if (replays-- > 0) {
            EXPECT_TRUE(p.play());
        } else {
            player.reset();
        }
    };
    player->play();
    RunLoop::main().runFor(2);
    ASSERT_EQ(delegate->finishes.size(), 2u);
    EXPECT_NEAR(delegate->finishes[1].time, 1.0, 1e-9);
    EXPECT_FALSE(player);
}

TEST_F(AVAudioPlayerTest, PlaysFromData) {
    auto player = AVAudioPlayer::playerWithData(SoundFixtures::sineWav(0.2, 22050, 2));
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->url().empty());
    EXPECT_FALSE(player->data().empty());
    EXPECT_DOUBLE_EQ(player->duration(), 0.2);
    EXPECT_EQ(player->numberOfChannels(), 2);
    player->play();
    // Without a URL there is no file name to record, so the event carries a fixed label.
    EXPECT_EQ(eventsOfType(AudioEvent::Type::Play).at(0).name, "(data)");
}

TEST_F(AVAudioPlayerTest, UnreadableSoundsGiveNoPlayerAndAnErrorLine) {
    std::string garbage =
        folder.write("noise.mp3", std::string("this is not a sound file at all, only text"));
    std::string empty = folder.write("empty.wav", Data{});
    Data truncated = SoundFixtures::sineWav(0.5);
    // Twenty bytes keep the start of the file but end before its format data and samples, so it
    // counts as no sound file rather than as empty.
    truncated.resize(20);
    std::string cut = folder.write("cut.wav", truncated);
    struct Case {
        std::string url;
        std::string reason;
    } cases[] = {
        {folder.path() + "/missing.wav", "no such file"},
        {garbage, "not a sound file"},
        {empty, "empty data"},
        {cut, "not a sound file"},
        {"http://example.com/tone.wav", "not a file URL"},
        {"", "not a file URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A new capture for each case, so the count of 1 covers that case alone.
        LogCapture log(true);
        std::string error;
        auto player = AVAudioPlayer::playerWithContentsOfURL(c.url, &error);
        EXPECT_FALSE(player);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(log.count("Can't open sound", LogFlagError), 1);
        EXPECT_TRUE(log.contains(c.url, LogFlagError));
    }
    LogCapture log(true);
    EXPECT_FALSE(AVAudioPlayer::playerWithData(Data{1, 2, 3}));
    EXPECT_TRUE(log.contains("Can't open sound[(data)]", LogFlagError));

    // A player whose init failed plays nothing.
    AVAudioPlayer failed;
    // Built directly rather than through the factory, which gives no object on failure; here the
    // object remains and has to refuse to play.
    EXPECT_FALSE(failed.initWithContentsOfURL(garbage));
    EXPECT_FALSE(failed.prepareToPlay());
    EXPECT_FALSE(failed.play());
    EXPECT_DOUBLE_EQ(failed.duration(), 0);
}

TEST_F(AVAudioPlayerTest, OpensFileURLs) {
    std::string spaced = folder.write("my tone.wav", SoundFixtures::sineWav(0.1));
    // The %20 is decoded to a space, and url() then gives the plain path without the scheme.
    auto player = AVAudioPlayer::playerWithContentsOfURL("file://" + folder.path() + "/my%20tone.wav");
    ASSERT_TRUE(player);
    EXPECT_EQ(player->url(), spaced);
    EXPECT_NEAR(player->duration(), 0.1, 1e-9);
}

} // namespace

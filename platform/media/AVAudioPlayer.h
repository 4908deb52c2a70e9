#pragma once
// AVFoundation's sound player: one sound file or data, played, paused, looped and positioned on the
// audio engine. Releasing a player stops its sound.

#include "platform/core/Value.h"
#include "platform/media/AudioEngine.h"

#include <memory>
#include <string>

class AudioClip;
class AVAudioPlayer;

class AVAudioPlayerDelegate {
public:
    virtual ~AVAudioPlayerDelegate() = default;
    // The sound reached its end (not after stop); `successfully` is false when decoding failed on the way.
    virtual void audioPlayerDidFinishPlaying(AVAudioPlayer& /*player*/, bool /*successfully*/) {}
    virtual void audioPlayerDecodeErrorDidOccur(AVAudioPlayer& /*player*/, const std::string& /*error*/) {}
};

class AVAudioPlayer : public std::enable_shared_from_this<AVAudioPlayer> {
public:
    AVAudioPlayer() = default;
    ~AVAudioPlayer();
    AVAudioPlayer(const AVAudioPlayer&) = delete;
    AVAudioPlayer& operator=(const AVAudioPlayer&) = delete;

    // A file path or "file://" URL. False, with a logged error and the reason, when the file is missing
    // or holds no sound this platform reads.
    bool initWithContentsOfURL(const std::string& url, std::string* error = nullptr);
    bool initWithData(Data data, std::string* error = nullptr);
    static std::shared_ptr<AVAudioPlayer> playerWithContentsOfURL(const std::string& url,
                                                                  std::string* error = nullptr);
    static std::shared_ptr<AVAudioPlayer> playerWithData(Data data, std::string* error = nullptr);

    // Readies the sound for playing at once; false for a player that failed to initialise.
    bool prepareToPlay();
    // Starts, or resumes after pause, from currentTime; true when the sound plays.
    bool play();
    // Keeps the position; play resumes there.
    void pause();
    // Ends playing without the delegate's finish call; the position stays where it was.
    void stop();

    bool isPlaying() const;
    // Extra passes after the first; negative plays until stopped.
    int numberOfLoops() const { return numberOfLoops_; }
    void setNumberOfLoops(int numberOfLoops);
    // 0 silent … 1 full; other values are clamped.
    float volume() const { return volume_; }
    void setVolume(float volume);
    // Seconds into the current pass; set within 0 … duration.
    double currentTime() const;
    void setCurrentTime(double time);
    double duration() const;
    int numberOfChannels() const;
    // The file path of a player made from a URL, else empty.
    std::string url() const;
    // The sound's bytes (the file's, or the data given).
    const Data& data() const;

    std::shared_ptr<AVAudioPlayerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<AVAudioPlayerDelegate>& delegate) { delegate_ = delegate; }

private:
    void finished();

    std::shared_ptr<AudioClip> clip_;
    AudioEngine::VoiceId voice_ = 0;
    int numberOfLoops_ = 0;
    float volume_ = 1;
    double currentTime_ = 0; // while no voice
    std::weak_ptr<AVAudioPlayerDelegate> delegate_;
};

#pragma once
// The one holder of the games' background music (looping) and of a one-shot sound-effect player. Short
// sounds inside scenes are sound actions, not these players.

#include <memory>
#include <string>

class AVAudioPlayer;

class QTNAudio {
public:
    static QTNAudio& sharedInstance();

    // A bundle sound (extension in the name) replaces the current music, loops forever and starts from
    // its beginning. False when it can't play; a missing file leaves no player.
    bool playBackgroundMusic(const std::string& name);
    void pauseBackgroundMusic();
    // Resumes where it was paused; false without a player.
    bool continueBackgroundMusic();
    // The selector is spelled so.
    void setBackgroundMusciVolume(double volume);

    // The same for a sound played once.
    bool playSoundEffect(const std::string& name);
    void pauseSoundEffect();
    void setSoundVolume(double volume);

    bool backgroundPlaying() const;
    bool soundPlaying() const;

    const std::shared_ptr<AVAudioPlayer>& backgroundMusicPlayer() const { return backgroundMusicPlayer_; }
    void setBackgroundMusicPlayer(std::shared_ptr<AVAudioPlayer> player) {
        backgroundMusicPlayer_ = std::move(player);
    }
    const std::shared_ptr<AVAudioPlayer>& soundEffectPlayer() const { return soundEffectPlayer_; }
    void setSoundEffectPlayer(std::shared_ptr<AVAudioPlayer> player) {
        soundEffectPlayer_ = std::move(player);
    }

    // Drops both players (tests).
    static void resetForTesting();

    QTNAudio(const QTNAudio&) = delete;
    QTNAudio& operator=(const QTNAudio&) = delete;

private:
    QTNAudio() = default;
    ~QTNAudio() = default;

    static std::shared_ptr<AVAudioPlayer> startPlayer(const std::string& name, int numberOfLoops,
                                                      bool* started);

    std::shared_ptr<AVAudioPlayer> backgroundMusicPlayer_;
    std::shared_ptr<AVAudioPlayer> soundEffectPlayer_;
};

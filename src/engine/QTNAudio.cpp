/*
 * Two player slots, music and effect, live in one shared object, and a play call stops and drops
 * what its slot held before startPlayer builds a replacement. Pausing, resuming, volume changes
 * and the playing queries act on the slot's current player, and do nothing or answer false when
 * the slot is empty.
 */
#include "engine/QTNAudio.h"

#include "platform/core/Bundle.h"
#include "platform/media/AVAudioPlayer.h"

QTNAudio& QTNAudio::sharedInstance() {
    // Never destroyed: the players must not outlive the audio engine at exit.
    static auto* audio = new QTNAudio();
    return *audio;
}

void QTNAudio::resetForTesting() {
    sharedInstance().backgroundMusicPlayer_.reset();
    sharedInstance().soundEffectPlayer_.reset();
}

// Null means that no player could be made ready; `started` tells whether the sound is running. A
// player whose play() fails is still returned and kept in its slot, so continueBackgroundMusic can
// try it again.
std::shared_ptr<AVAudioPlayer> QTNAudio::startPlayer(const std::string& name, int numberOfLoops,
                                                     bool* started) {
    *started = false;
    auto path = Bundle::mainBundle().pathForResource(name, "");
    if (!path) return nullptr;
    auto player = AVAudioPlayer::playerWithContentsOfURL(*path);
    if (!player) return nullptr;
    player->setNumberOfLoops(numberOfLoops);
    if (!player->prepareToPlay()) return nullptr;
    *started = player->play();
    return player;
}

bool QTNAudio::playBackgroundMusic(const std::string& name) {
    // The old music stops, whether or not the new one plays.
    if (backgroundMusicPlayer_) backgroundMusicPlayer_->stop();
    backgroundMusicPlayer_.reset();
    bool started = false;
    // A loop count of -1 repeats without end.
    backgroundMusicPlayer_ = startPlayer(name, -1, &started);
    return started;
}

void QTNAudio::pauseBackgroundMusic() {
    if (backgroundMusicPlayer_) backgroundMusicPlayer_->pause();
}

bool QTNAudio::continueBackgroundMusic() {
    if (!backgroundMusicPlayer_) return false;
    return backgroundMusicPlayer_->play();
}

// The volume goes to the current player only. It is not stored here, so the player made by a later
// play call is not given it.
void QTNAudio::setBackgroundMusciVolume(double volume) {
    if (backgroundMusicPlayer_) backgroundMusicPlayer_->setVolume(float(volume));
}

bool QTNAudio::playSoundEffect(const std::string& name) {
    if (soundEffectPlayer_) soundEffectPlayer_->stop();
    soundEffectPlayer_.reset();
    bool started = false;
    soundEffectPlayer_ = startPlayer(name, 0, &started);
    return started;
}

void QTNAudio::pauseSoundEffect() {
    if (soundEffectPlayer_) soundEffectPlayer_->pause();
}

void QTNAudio::setSoundVolume(double volume) {
    if (soundEffectPlayer_) soundEffectPlayer_->setVolume(float(volume));
}

bool QTNAudio::backgroundPlaying() const {
    return backgroundMusicPlayer_ && backgroundMusicPlayer_->isPlaying();
}

bool QTNAudio::soundPlaying() const {
    return soundEffectPlayer_ && soundEffectPlayer_->isPlaying();
}

/*
 * Plays one clip through the shared audio engine, with at most one engine voice per player. An
 * init call must load the clip before play can turn it into a voice, and a voice id of zero stands
 * for none. While there is a voice the engine keeps the position; without one currentTime_ does,
 * so stop copies the position back and the end of the sound resets it. Loop count and volume are
 * kept here and also passed to a live voice, so settings made before play are used when it starts.
 */
#include "platform/media/AVAudioPlayer.h"

#include "platform/media/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace {

// data() returns a reference, so its fallback must be an object that outlives the call.
const Data& emptyData() {
    static const Data empty;
    return empty;
}

} // namespace

// The voice's finish callback holds a bare pointer to this player, so the voice must not outlive
// it.
AVAudioPlayer::~AVAudioPlayer() {
    if (voice_) AudioEngine::sharedInstance().stop(voice_);
}

bool AVAudioPlayer::initWithContentsOfURL(const std::string& url, std::string* error) {
    clip_ = AudioClip::clipWithContentsOfFile(url, error);
    return clip_ != nullptr;
}

bool AVAudioPlayer::initWithData(Data data, std::string* error) {
    clip_ = AudioClip::clipWithData(std::move(data), error);
    return clip_ != nullptr;
}

std::shared_ptr<AVAudioPlayer> AVAudioPlayer::playerWithContentsOfURL(const std::string& url,
                                                                      std::string* error) {
    auto player = std::make_shared<AVAudioPlayer>();
    if (!player->initWithContentsOfURL(url, error)) return nullptr;
    return player;
}

std::shared_ptr<AVAudioPlayer> AVAudioPlayer::playerWithData(Data data, std::string* error) {
    auto player = std::make_shared<AVAudioPlayer>();
    if (!player->initWithData(std::move(data), error)) return nullptr;
    return player;
}

bool AVAudioPlayer::prepareToPlay() {
    return clip_ && clip_->prepare();
}

bool AVAudioPlayer::play() {
    if (!clip_) return false;
    auto& engine = AudioEngine::sharedInstance();
    // A voice the engine still holds is resumed where it was; an id it no longer knows falls
    // through to a new voice.
    if (voice_ && engine.hasVoice(voice_)) return engine.resume(voice_);
    // A player that played to its end starts again from its beginning; currentTime was reset then.
    voice_ = engine.play(clip_, numberOfLoops_, volume_, currentTime_, [this] { finished(); });
    return voice_ != 0;
}

void AVAudioPlayer::pause() {
    if (voice_) AudioEngine::sharedInstance().pause(voice_);
}

void AVAudioPlayer::stop() {
    if (!voice_) return;
    auto& engine = AudioEngine::sharedInstance();
    // Read before the voice is ended and its id cleared, because currentTime() and the next play()
    // then work from currentTime_.
    currentTime_ = engine.position(voice_);
    engine.stop(voice_);
    voice_ = 0;
}

bool AVAudioPlayer::isPlaying() const {
    return voice_ && AudioEngine::sharedInstance().isPlaying(voice_);
}

void AVAudioPlayer::setNumberOfLoops(int numberOfLoops) {
    numberOfLoops_ = numberOfLoops < 0 ? -1 : numberOfLoops;
    if (voice_) AudioEngine::sharedInstance().setNumberOfLoops(voice_, numberOfLoops_);
}

void AVAudioPlayer::setVolume(float volume) {
    // NaN would pass through std::clamp unchanged, so non-finite values are caught first and give
    // full volume; 1.5 also becomes 1.
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    if (voice_) AudioEngine::sharedInstance().setVolume(voice_, volume_);
}

double AVAudioPlayer::currentTime() const {
    return voice_ ? AudioEngine::sharedInstance().position(voice_) : currentTime_;
}

void AVAudioPlayer::setCurrentTime(double time) {
    double length = duration();
    // In a clip of 10 seconds, 12 becomes 10 and NaN becomes 0. Without a clip the duration is 0,
    // so the position stays 0.
    currentTime_ = std::isfinite(time) ? std::clamp(time, 0.0, length) : 0.0;
    if (voice_) AudioEngine::sharedInstance().setPosition(voice_, currentTime_);
}

double AVAudioPlayer::duration() const {
    return clip_ ? clip_->duration() : 0;
}

int AVAudioPlayer::numberOfChannels() const {
    return clip_ ? clip_->numberOfChannels() : 0;
}

std::string AVAudioPlayer::url() const {
    return clip_ ? clip_->path() : std::string();
}

const Data& AVAudioPlayer::data() const {
    return clip_ ? clip_->data() : emptyData();
}

void AVAudioPlayer::finished() {
    // The engine has dropped the voice; a delegate may start the player again or release it.
    voice_ = 0;
    currentTime_ = 0;
    // Shares ownership until this function returns, so a delegate that drops the last other
    // reference does not destroy the player during its own call.
    auto keep = weak_from_this().lock();
    if (auto d = delegate()) d->audioPlayerDidFinishPlaying(*this, true);
}

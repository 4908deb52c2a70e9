/*
 * Plays voices by pairing run-loop bookkeeping with optional mixer channels. A voice's place is a
 * pass, an offset and the clock time its current stretch began; the mixer is never asked where it
 * is, so a voice without a channel still advances and finishes. Changes to a playing voice follow
 * one order: settle() fixes the place reached, haltChannel() and startChannel() rebuild the sound
 * from it, and schedule() sets the timer last because it depends on whether startChannel() made a
 * partial chunk. That timer leads to stretchEnded(), which begins the next pass or removes the
 * voice and runs its finish block.
 */
#include "platform/media/AudioEngine.h"

#include "platform/core/Log.h"
#include "platform/media/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 1024;
constexpr int kMixChannels = 32;

double now() {
    return RunLoop::main().now();
}

// NaN and infinities become full volume: std::clamp would hand a NaN straight back, and it would
// then reach the integer conversion for the mixer.
float clampVolume(float volume) {
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

} // namespace

AudioEngine& AudioEngine::sharedInstance() {
    // Never destroyed: players held by other singletons stop their sounds while the process exits.
    static AudioEngine* engine = new AudioEngine();
    return *engine;
}

bool AudioEngine::startDevice() {
    if (backend_ == Backend::Device) return true;
    // An explicit start overrides an earlier useSilentSink(), so a later choice by ensureBackend()
    // tries the device again.
    silentRequested_ = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        TLOG_WARN("[Audio] No audio device ({}); sounds go to the silent sink", SDL_GetError());
        // Settling on the sink rather than None keeps ensureBackend() from retrying the device at
        // each use; a direct call to startDevice() still tries again.
        backend_ = Backend::SilentSink;
        return false;
    }
    // Decoders SDL_mixer lacks are no loss: FFmpeg decodes what it cannot.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC);
    if (Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, kChannels, kBufferFrames) != 0) {
        TLOG_WARN("[Audio] No audio device ({}); sounds go to the silent sink", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        backend_ = Backend::SilentSink;
        return false;
    }
    // The opened device may differ from the rate and channel count requested, so later arithmetic
    // uses what the mixer reports.
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (format != AUDIO_S16SYS || rate <= 0 || channels <= 0) {
        // Decoded samples are 16-bit; a device that wants other samples is not used.
        TLOG_WARN("[Audio] Audio device format {:#x} unsupported; sounds go to the silent sink", format);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        backend_ = Backend::SilentSink;
        return false;
    }
    Mix_AllocateChannels(kMixChannels);
    // Two bytes per 16-bit sample, so stereo gives 4 bytes a frame. The counter lives outside
    // format_, which closeDevice() clears, so a reopened device gets a new generation even when
    // its format is the same.
    format_ = {rate, channels, channels * 2, ++generations_};
    backend_ = Backend::Device;
    // Sounds already under way carry on from where they are.
    for (auto& [id, v] : voices_) {
        if (v.playing) {
            // startChannel() cuts the sound at v.offset, so the offset must first be brought up to
            // now.
            settle(v);
            startChannel(v);
            schedule(id, v);
        }
    }
    return true;
}

// Voices under way keep their place and timing, since closeDevice() only takes their channels
// away. The request outlives shutdown(); startDevice() and resetForTesting() clear it.
void AudioEngine::useSilentSink() {
    silentRequested_ = true;
    if (backend_ == Backend::Device) closeDevice();
    backend_ = Backend::SilentSink;
}

void AudioEngine::shutdown() {
    // removeVoice() erases the entry, so begin() is fetched anew each round. No finish block runs
    // and no Stop event is recorded.
    while (!voices_.empty())
        removeVoice(voices_.begin(), true);
    closeDevice();
    backend_ = Backend::None;
}

AudioEngine::Backend AudioEngine::backend() {
    ensureBackend();
    return backend_;
}

// Unlike backend(), this never opens a device: before the first use it gives nullopt.
std::optional<AudioEngine::DeviceFormat> AudioEngine::deviceFormat() const {
    if (backend_ != Backend::Device) return std::nullopt;
    return format_;
}

void AudioEngine::ensureBackend() {
    if (backend_ != Backend::None) return;
    if (silentRequested_) {
        backend_ = Backend::SilentSink;
    } else {
        startDevice();
    }
}

void AudioEngine::closeDevice() {
    if (backend_ != Backend::Device) return;
    // Channels are halted and partial chunks freed while the mixer is still open. Paused voices
    // lose their channel too, and resume() then starts a new one.
    for (auto& [id, v] : voices_) {
        if (v.playing) settle(v);
        haltChannel(v);
    }
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    format_ = {};
    backend_ = Backend::None;
    // Timers of voices that were moving to a pass end now run to the sound's end.
    for (auto& [id, v] : voices_) {
        // With its partial chunk gone, a voice is timed over all remaining passes. For a 10 s
        // sound at offset 4 with 2 extra passes left, the timer goes from 6 s to 2 * 10 + 6 = 26
        // s.
        if (v.playing && v.toPassEnd) schedule(id, v);
    }
}

AudioEngine::VoiceId AudioEngine::play(const std::shared_ptr<AudioClip>& clip, int numberOfLoops,
                                       float volume, double position, std::function<void()> onFinish) {
    if (!clip) return 0;
    ensureBackend();
    // Ids start at 1 and are not reused, which leaves 0 free to mean that nothing was started.
    VoiceId id = nextVoice_++;
    Voice& v = voices_[id];
    v.clip = clip;
    v.loops = numberOfLoops < 0 ? -1 : numberOfLoops;
    v.volume = clampVolume(volume);
    double length = clip->duration();
    v.offset = std::isfinite(position) ? std::clamp(position, 0.0, length) : 0.0;
    v.stretchStart = now();
    v.playing = true;
    v.onFinish = std::move(onFinish);
    record(event(AudioEvent::Type::Play, v));
    startChannel(v);
    schedule(id, v);
    return id;
}

void AudioEngine::pause(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || !it->second.playing) return;
    Voice& v = it->second;
    // Must come before playing is cleared: advance() ignores elapsed time for a voice that isn't
    // playing, so the stretch just heard would be lost.
    settle(v);
    v.playing = false;
    RunLoop::main().cancel(v.timer);
    v.timer = 0;
    // The channel stays reserved, because Mix_Playing() also counts paused channels and
    // startChannel() therefore won't hand it to another voice.
    if (v.channel >= 0) Mix_Pause(v.channel);
    record(event(AudioEvent::Type::Pause, v));
}

bool AudioEngine::resume(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    Voice& v = it->second;
    if (v.playing) return true;
    v.playing = true;
    v.stretchStart = now();
    // A seek, a loop change or a closed device during the pause drops the channel; the sound is
    // then started afresh from the stored offset.
    if (v.channel >= 0) {
        Mix_Resume(v.channel);
    } else {
        startChannel(v);
    }
    schedule(voice, v);
    record(event(AudioEvent::Type::Resume, v));
    return true;
}

void AudioEngine::stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    settle(it->second);
    record(event(AudioEvent::Type::Stop, it->second));
    removeVoice(it, true);
}

void AudioEngine::setVolume(VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    v.volume = clampVolume(volume);
    if (v.channel >= 0) Mix_Volume(v.channel, int(std::lround(v.volume * MIX_MAX_VOLUME)));
    record(event(AudioEvent::Type::Volume, v));
}

void AudioEngine::setPosition(VoiceId voice, double position) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    // The offset is about to be replaced, but settling also counts the passes completed so far,
    // which the seek must keep.
    settle(v);
    v.offset = std::isfinite(position) ? std::clamp(position, 0.0, v.clip->duration()) : 0.0;
    haltChannel(v);
    if (v.playing) {
        startChannel(v);
        schedule(voice, v);
    }
    record(event(AudioEvent::Type::Seek, v));
}

void AudioEngine::setNumberOfLoops(VoiceId voice, int numberOfLoops) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    settle(v);
    v.loops = numberOfLoops < 0 ? -1 : numberOfLoops;
    // Fewer loops than already played: the sound ends with the pass under way.
    if (v.loops >= 0 && v.pass > v.loops) v.pass = v.loops;
    // The mixer took its loop count when the channel started, so a new count needs a restart from
    // the current offset.
    haltChannel(v);
    if (v.playing) {
        startChannel(v);
        schedule(voice, v);
    }
    record(event(AudioEvent::Type::Loops, v));
}

bool AudioEngine::hasVoice(VoiceId voice) const {
    return voices_.count(voice) > 0;
}

bool AudioEngine::isPlaying(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && it->second.playing;
}

double AudioEngine::position(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return 0;
    int pass = 0;
    double offset = 0;
    advance(it->second, now(), pass, offset);
    return offset;
}

void AudioEngine::record(AudioEvent event) {
    events_.push_back(std::move(event));
    while (events_.size() > kMaxRecordedEvents)
        events_.pop_front();
}

std::vector<AudioEvent> AudioEngine::recordedEvents() const {
    return {events_.begin(), events_.end()};
}

void AudioEngine::clearRecordedEvents() {
    events_.clear();
}

void AudioEngine::resetForTesting() {
    while (!voices_.empty())
        removeVoice(voices_.begin(), true);
    closeDevice();
    backend_ = Backend::None;
    silentRequested_ = false;
    events_.clear();
}

// The position is the stored offset, not one computed for now, so callers that need the place
// reached settle the voice first.
AudioEvent AudioEngine::event(AudioEvent::Type type, const Voice& v) const {
    AudioEvent e;
    e.type = type;
    e.name = v.clip ? v.clip->name() : std::string();
    e.time = now();
    e.position = v.offset;
    e.volume = v.volume;
    e.numberOfLoops = v.loops;
    return e;
}

// Whole passes are split off the elapsed time, up to the loops left. With a 4 s sound at offset 1
// and 9 s gone, elapsed is 10: given 5 extra passes that is pass 2, offset 2; given only 1, it is
// pass 1 with the offset clamped to 4, the end.
void AudioEngine::advance(const Voice& v, double time, int& pass, double& offset) {
    pass = v.pass;
    offset = v.offset;
    if (!v.playing) return;
    double length = v.clip ? v.clip->duration() : 0;
    if (length <= 0) {
        offset = 0;
        return;
    }
    double elapsed = v.offset + std::max(0.0, time - v.stretchStart);
    double passes = std::floor(elapsed / length);
    if (v.loops >= 0) passes = std::min(passes, double(v.loops - v.pass));
    passes = std::max(0.0, passes);
    pass = v.pass + int(passes);
    offset = std::clamp(elapsed - passes * length, 0.0, length);
}

void AudioEngine::settle(Voice& v) {
    double t = now();
    // The outputs are the voice's own fields. This works because advance() reads each old value
    // before overwriting it; keep that order when changing it.
    advance(v, t, v.pass, v.offset);
    v.stretchStart = t;
}

// Each early return leaves the voice without a channel but still playing in time, so its timer and
// finish block are unaffected.
void AudioEngine::startChannel(Voice& v) {
    haltChannel(v);
    if (backend_ != Backend::Device || !v.clip || !v.clip->prepare()) return;
    Mix_Chunk* chunk = v.clip->chunk();
    if (!chunk || format_.bytesPerFrame <= 0) return;
    const auto frameBytes = std::size_t(format_.bytesPerFrame);
    const std::size_t frames = chunk->alen / frameBytes;
    // An empty sound never reaches the mixer: looping it would spin the audio thread.
    if (frames == 0) return;
    // Seconds become a frame index: 2.5 s at 44100 Hz is frame 110250. Cutting at whole frames
    // keeps the channels from being swapped.
    const auto first = std::size_t(std::llround(v.offset * format_.sampleRate));
    Mix_Chunk* sound = chunk;
    int loops = v.loops < 0 ? -1 : std::max(0, v.loops - v.pass);
    if (first > 0) {
        // A pass started in its middle plays its rest once; the timer then starts the whole passes.
        if (first >= frames) return;
        // The partial chunk points into the clip's buffer without copying it, so that buffer must
        // outlive it. Freeing the partial releases only its header.
        v.partial =
            Mix_QuickLoad_RAW(chunk->abuf + first * frameBytes, Uint32((frames - first) * frameBytes));
        if (!v.partial) return;
        sound = v.partial;
        loops = 0;
    }
    // The channel's volume is set before it starts, so the sound never begins at a previous volume.
    int channel = -1;
    // Passing -1 asks for the number of channels without changing it.
    for (int i = 0; i < Mix_AllocateChannels(-1); ++i) {
        if (!Mix_Playing(i)) {
            channel = i;
            break;
        }
    }
    if (channel < 0) {
        TLOG_WARN("[Audio] No free channel for {}; it plays silently", v.clip->name());
        return;
    }
    Mix_Volume(channel, int(std::lround(v.volume * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(channel, sound, loops) < 0) {
        TLOG_WARN("[Audio] Can't play {}: {}", v.clip->name(), Mix_GetError());
        return;
    }
    v.channel = channel;
}

void AudioEngine::haltChannel(Voice& v) {
    if (v.channel >= 0) {
        Mix_Chunk* current = Mix_GetChunk(v.channel);
        // A channel whose sound ran out may since have been given to another voice, so it is
        // halted only if its chunk is one of this voice's.
        if (current && (current == v.partial || (v.clip && current == v.clip->chunk()))) {
            Mix_HaltChannel(v.channel);
        }
        v.channel = -1;
    }
    if (v.partial) {
        Mix_FreeChunk(v.partial);
        v.partial = nullptr;
    }
}

void AudioEngine::schedule(VoiceId id, Voice& v) {
    RunLoop::main().cancel(v.timer);
    v.timer = 0;
    v.toPassEnd = false;
    if (!v.playing) return;
    double length = v.clip ? v.clip->duration() : 0;
    bool morePasses = v.loops < 0 || v.pass < v.loops;
    double delay;
    // A partial chunk plays once, so the timer must fire at the pass end to start the next pass.
    // Otherwise the mixer loops by itself and one timer covers everything left; an endless sound
    // needs none.
    if (v.partial && morePasses && length > 0) {
        delay = length - v.offset;
        v.toPassEnd = true;
    } else if (v.loops < 0) {
        return; // forever
    } else {
        delay = double(v.loops - v.pass) * length + (length - v.offset);
    }
    // The callback holds the id, not the voice, and stretchEnded() looks it up again, so a removed
    // voice is simply not found.
    v.timer = RunLoop::main().after(std::max(0.0, delay), [this, id] { stretchEnded(id); });
}

void AudioEngine::stretchEnded(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    v.timer = 0;
    if (v.toPassEnd) {
        ++v.pass;
        v.offset = 0;
        v.stretchStart = now();
        startChannel(v);
        schedule(id, v);
        return;
    }
    // Pass and offset are set to the exact end, so the Finish event reports the full length
    // whatever the timer's lateness.
    v.pass = std::max(0, v.loops);
    v.offset = v.clip ? v.clip->duration() : 0;
    record(event(AudioEvent::Type::Finish, v));
    // Moved out because removeVoice() destroys the voice. Running it last lets the block call back
    // into the engine, for instance to play another sound, with this voice already gone.
    auto done = std::move(v.onFinish);
    // The device has already mixed the last samples; the channel is left to drain.
    v.channel = -1;
    removeVoice(it, false);
    if (done) done();
}

void AudioEngine::removeVoice(std::map<VoiceId, Voice>::iterator it, bool halt) {
    Voice& v = it->second;
    RunLoop::main().cancel(v.timer);
    if (halt) haltChannel(v);
    // Reached with a partial only when halt is false, since haltChannel() clears the pointer after
    // freeing it.
    if (v.partial) Mix_FreeChunk(v.partial);
    voices_.erase(it);
}

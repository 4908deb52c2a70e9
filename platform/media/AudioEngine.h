#pragma once
// The process's one audio output. In a window it is an SDL_mixer device; headless and in tests it is a
// silent sink. Either way a sound's time runs on the run loop's clock, so a sound ends (and its finish
// block runs) when the clock has moved by its length — exactly so under the manual clock. Every call
// is recorded as an AudioEvent. Main thread only.

#include "platform/core/RunLoop.h"
#include "platform/media/AudioEvent.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AudioClip;
struct Mix_Chunk;

class AudioEngine {
public:
    enum class Backend { None, Device, SilentSink };
    using VoiceId = std::uint64_t;

    // The format decoded samples must have while a device is open.
    struct DeviceFormat {
        int sampleRate = 0;
        int channels = 0;
        int bytesPerFrame = 0;
        std::uint64_t generation = 0; // changes each time a device opens
    };

    static AudioEngine& sharedInstance();

    // Opens the default audio device through SDL_mixer; when none opens, logs a warning and uses the
    // silent sink. The first use of the engine does this unless a backend was chosen.
    bool startDevice();
    // Tests and headless runs: no device, every sound timed on the run loop's clock and recorded.
    void useSilentSink();
    // Stops every sound and closes the device; the next use chooses again.
    void shutdown();
    Backend backend();
    bool usesSilentSink() { return backend() == Backend::SilentSink; }
    std::optional<DeviceFormat> deviceFormat() const;

    // Starts `clip` at `position` seconds; numberOfLoops is the count of extra passes, negative for
    // forever. `onFinish` runs when the last pass ends (not when stopped). 0 when the clip cannot play.
    VoiceId play(const std::shared_ptr<AudioClip>& clip, int numberOfLoops, float volume, double position,
                 std::function<void()> onFinish = {});
    void pause(VoiceId voice);
    bool resume(VoiceId voice);
    // Ends the voice without its finish block.
    void stop(VoiceId voice);
    void setVolume(VoiceId voice, float volume);
    // Moves to a position within the current pass (clamped to the sound's length).
    void setPosition(VoiceId voice, double position);
    void setNumberOfLoops(VoiceId voice, int numberOfLoops);

    bool hasVoice(VoiceId voice) const;
    bool isPlaying(VoiceId voice) const;
    // Seconds into the current pass.
    double position(VoiceId voice) const;
    std::size_t voiceCount() const { return voices_.size(); }

    // The calls received, oldest first (at most kMaxRecordedEvents, the oldest dropped).
    void record(AudioEvent event);
    std::vector<AudioEvent> recordedEvents() const;
    void clearRecordedEvents();
    static constexpr std::size_t kMaxRecordedEvents = 10000;

    // Stops every voice, closes the device, forgets the events and the backend choice.
    void resetForTesting();

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        int loops = 0;           // extra passes, negative for forever
        int pass = 0;            // passes done
        double offset = 0;       // position in the pass when the current stretch started
        double stretchStart = 0; // run-loop time of that start
        bool playing = false;
        bool toPassEnd = false; // the timer ends the current pass, not the sound
        float volume = 1;
        int channel = -1;
        Mix_Chunk* partial = nullptr; // the rest of a pass started in its middle
        TimerId timer = 0;
        std::function<void()> onFinish;
    };

    AudioEngine() = default;
    ~AudioEngine() = default;

    void ensureBackend();
    void closeDevice();
    AudioEvent event(AudioEvent::Type type, const Voice& v) const;
    // Where a voice is at `time`.
    static void advance(const Voice& v, double time, int& pass, double& offset);
    // Brings pass and offset up to now and starts a new stretch there.
    void settle(Voice& v);
    void startChannel(Voice& v);
    void haltChannel(Voice& v);
    void schedule(VoiceId id, Voice& v);
    void stretchEnded(VoiceId id);
    void removeVoice(std::map<VoiceId, Voice>::iterator it, bool halt);

    Backend backend_ = Backend::None;
    bool silentRequested_ = false;
    DeviceFormat format_;
    std::uint64_t generations_ = 0;
    std::map<VoiceId, Voice> voices_;
    VoiceId nextVoice_ = 1;
    std::deque<AudioEvent> events_;
};

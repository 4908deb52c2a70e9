/*
 * Keeps a process-wide table from sound ids to loaded clips and plays them through the shared
 * audio engine. Creating an id loads and checks the clip before the table changes; playing looks
 * the id up, records an event, then hands the clip to the engine. Disposing drops only the table's
 * reference.
 */
#include "platform/media/AudioServices.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioEngine.h"

#include <map>
#include <memory>

namespace {

// Ids below this belong to the platform's own sounds.
constexpr SystemSoundID kFirstSystemSoundID = 4097;

struct Registry {
    std::map<SystemSoundID, std::shared_ptr<AudioClip>> sounds;
    SystemSoundID next = kFirstSystemSoundID;
};

// Allocated once and never deleted, so the table outlives the destruction of static objects at
// exit.
Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}

void recordPlay(const std::string& name, SystemSoundID soundID) {
    AudioEvent e;
    e.type = AudioEvent::Type::SystemSound;
    e.name = name;
    // The event has no id field of its own, so `options` carries it.
    e.options = soundID;
    e.time = RunLoop::main().now();
    AudioEngine::sharedInstance().record(std::move(e));
}

} // namespace

OSStatus AudioServicesCreateSystemSoundID(const std::string& url, SystemSoundID* outSystemSoundID) {
    // Cleared before any check, so each later failure leaves 0, which is never handed out as an
    // id.
    if (outSystemSoundID) *outSystemSoundID = 0;
    if (!outSystemSoundID) {
        TLOG_ERROR("[AudioServices] No place for the system sound id of {}", url);
        return kAudioServicesSystemSoundUnspecifiedError;
    }
    auto clip = AudioClip::clipWithContentsOfFile(url);
    if (!clip) return kAudioServicesSystemSoundUnspecifiedError;
    // A clip of exactly 30 seconds still passes.
    if (clip->duration() > kAudioServicesMaximumSystemSoundDuration) {
        TLOG_ERROR("[AudioServices] System sound[{}] lasts {} seconds, more than {}", url, clip->duration(),
                   kAudioServicesMaximumSystemSoundDuration);
        return kAudioServicesSystemSoundExceededMaximumDurationError;
    }
    Registry& r = registry();
    // Counting starts at 4097, above the vibration id 4095, so either value comes up only after
    // the 32-bit counter wraps.
    if (r.next == kSystemSoundID_Vibrate || r.next == 0) ++r.next;
    SystemSoundID id = r.next++;
    r.sounds[id] = std::move(clip);
    *outSystemSoundID = id;
    return kAudioServicesNoError;
}

void AudioServicesPlaySystemSound(SystemSoundID soundID) {
    // Handled before the lookup, because vibration has no clip in the table.
    if (soundID == kSystemSoundID_Vibrate) {
        recordPlay("vibrate", soundID);
        return;
    }
    auto& sounds = registry().sounds;
    auto it = sounds.find(soundID);
    if (it == sounds.end()) return;
    recordPlay(it->second->name(), soundID);
    AudioEngine::sharedInstance().play(it->second, 0, 1.0f, 0);
}

void AudioServicesPlayAlertSound(SystemSoundID soundID) {
    AudioServicesPlaySystemSound(soundID);
}

OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID soundID) {
    // A sound under way plays on: its voice holds the samples.
    return registry().sounds.erase(soundID) > 0 ? kAudioServicesNoError
                                                : kAudioServicesSystemSoundUnspecifiedError;
}

// Ids restart at 4097, so one kept from before the reset may later name another sound.
void AudioServicesResetForTesting() {
    registry().sounds.clear();
    registry().next = kFirstSystemSoundID;
}

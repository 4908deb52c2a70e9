/*
 * Stores the app's audio category, options and active flag, and records accepted changes as timed
 * events with the audio engine. A category change is checked first and refused as a whole, while
 * activation is accepted without a check. The test reset restores the starting values directly and
 * records no event.
 */
#include "platform/media/AVAudioSession.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioEngine.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 6> kCategories = {
    AVAudioSessionCategoryAmbient, AVAudioSessionCategorySoloAmbient,   AVAudioSessionCategoryPlayback,
    AVAudioSessionCategoryRecord,  AVAudioSessionCategoryPlayAndRecord, AVAudioSessionCategoryMultiRoute,
};

// The four flags combine to 0xF, so an options value of 0x10 is refused.
constexpr unsigned kAllOptions =
    AVAudioSessionCategoryOptionMixWithOthers | AVAudioSessionCategoryOptionDuckOthers |
    AVAudioSessionCategoryOptionAllowBluetooth | AVAudioSessionCategoryOptionDefaultToSpeaker;

} // namespace

AVAudioSession& AVAudioSession::sharedInstance() {
    // Allocated once and never deleted, so the session can still be used while static objects are
    // being destroyed at exit.
    static AVAudioSession* session = new AVAudioSession();
    return *session;
}

bool AVAudioSession::setCategory(const std::string& category, std::string* error) {
    return setCategory(category, 0, error);
}

bool AVAudioSession::setCategory(const std::string& category, unsigned options, std::string* error) {
    bool known = false;
    for (auto name : kCategories)
        known = known || name == category;
    // Both checks come before a member is written, so a refusal leaves category and options as a
    // matching pair. If both are wrong, the category is the reason given.
    if (!known || (options & ~kAllOptions) != 0) {
        std::string reason = known ? "unknown category options" : "unknown audio session category";
        TLOG_ERROR("[AVAudioSession] Can't set category[{}] options[{}]: {}", category, options, reason);
        if (error) *error = reason;
        return false;
    }
    category_ = category;
    options_ = options;
    AudioEvent e;
    e.type = AudioEvent::Type::SessionCategory;
    e.name = category;
    e.options = options;
    e.time = RunLoop::main().now();
    AudioEngine::sharedInstance().record(std::move(e));
    return true;
}

// Setting the value it already has still records another event.
bool AVAudioSession::setActive(bool active, std::string* /*error*/) {
    active_ = active;
    AudioEvent e;
    e.type = AudioEvent::Type::SessionActive;
    e.name = active ? "active" : "inactive";
    e.time = RunLoop::main().now();
    AudioEngine::sharedInstance().record(std::move(e));
    return true;
}

void AVAudioSession::resetForTesting() {
    category_ = AVAudioSessionCategorySoloAmbient;
    options_ = 0;
    active_ = false;
}

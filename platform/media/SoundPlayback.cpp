#include "platform/media/SoundPlayback.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioEngine.h"

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

struct Cache {
    std::map<std::string, std::shared_ptr<AudioClip>> clips; // by path
    std::set<std::string> failed;                            // names already reported
};

Cache& cache() {
    static Cache* c = new Cache();
    return *c;
}

// The clip kept for the file, loaded now when it is not; nullptr when it cannot be (logged once).
std::shared_ptr<AudioClip> clipAt(const std::string& path) {
    Cache& c = cache();
    auto it = c.clips.find(path);
    if (it != c.clips.end()) return it->second;
    if (c.failed.count(path)) return nullptr;
    auto clip = AudioClip::clipWithContentsOfFile(path);
    if (!clip) {
        c.failed.insert(path);
        return nullptr;
    }
    c.clips.emplace(path, clip);
    return clip;
}

double playClipAt(const std::string& path) {
    auto clip = clipAt(path);
    if (!clip) return 0;
    AudioEngine::sharedInstance().play(clip, 0, 1.0f, 0);
    return clip->duration();
}

std::optional<std::string> bundlePath(const std::string& name) {
    auto path = Bundle::mainBundle().pathForResource(name, "");
    if (!path && cache().failed.insert("bundle:" + name).second)
        TLOG_ERROR("[Audio] Sound file[{}] not found in the bundle", name);
    return path;
}

} // namespace

double SoundPlayback::playSoundFileNamed(const std::string& name) {
    auto path = bundlePath(name);
    return path ? playClipAt(*path) : 0;
}

void SoundPlayback::preloadSoundFileNamed(const std::string& name) {
    // A sound kept or refused already takes no frame's turn; a missing one is told when it is played.
    auto path = Bundle::mainBundle().pathForResource(name, "");
    if (!path || cache().clips.count(*path) || cache().failed.count(*path)) return;
    RunLoop::main().postWhenIdle([path = *path] { clipAt(path); });
}

double SoundPlayback::playSoundFile(const std::string& path) {
    return playClipAt(path);
}

std::size_t SoundPlayback::cachedSoundCount() {
    return cache().clips.size();
}

void SoundPlayback::purgeCache() {
    cache().clips.clear();
    cache().failed.clear();
}

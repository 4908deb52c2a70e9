#include "platform/media/SoundPlayback.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioEngine.h"

#include <map>
#include <memory>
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

double playClipAt(const std::string& path) {
    Cache& c = cache();
    auto it = c.clips.find(path);
    std::shared_ptr<AudioClip> clip;
    if (it != c.clips.end()) {
        clip = it->second;
    } else {
        if (c.failed.count(path)) return 0;
        clip = AudioClip::clipWithContentsOfFile(path);
        if (!clip) {
            c.failed.insert(path);
            return 0;
        }
        c.clips.emplace(path, clip);
    }
    AudioEngine::sharedInstance().play(clip, 0, 1.0f, 0);
    return clip->duration();
}

} // namespace

double SoundPlayback::playSoundFileNamed(const std::string& name) {
    auto path = Bundle::mainBundle().pathForResource(name, "");
    if (!path) {
        Cache& c = cache();
        if (c.failed.insert("bundle:" + name).second) {
            TLOG_ERROR("[Audio] Sound file[{}] not found in the bundle", name);
        }
        return 0;
    }
    return playClipAt(*path);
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

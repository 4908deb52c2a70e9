#pragma once
// Fire-and-forget sound effects from the bundle (what scenes' sound actions play): each call starts the
// sound once at full volume; the decoded sounds are kept by path (a file that changes is read again only
// after purgeCache), so repeated effects cost no decoding.

#include <cstddef>
#include <string>

class SoundPlayback {
public:
    // The bundle's sound file of that name (extension included); answers its length in seconds, 0 when
    // it is missing or no sound (logged once per name).
    static double playSoundFileNamed(const std::string& name);
    // The same for a file path.
    static double playSoundFile(const std::string& path);
    // Loads the bundle's sound file when the main thread is next idle (RunLoop::postWhenIdle), so that the
    // frame that first plays it does not open and decode it.
    static void preloadSoundFileNamed(const std::string& name);

    static std::size_t cachedSoundCount();
    // Forgets the kept sounds (sounds under way play on).
    static void purgeCache();
    static void resetForTesting() { purgeCache(); }
};

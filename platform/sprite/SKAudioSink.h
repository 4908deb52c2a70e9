#pragma once
// The seam through which sound actions reach the audio layer. The media layer installs a sink at launch;
// without one, sound actions are silent and last no time.

#include <memory>
#include <string>

class SKAudioSink {
public:
    virtual ~SKAudioSink() = default;
    // Starts the sound file of the bundle; answers its length in seconds (0 when unknown or missing).
    virtual double playSoundFileNamed(const std::string& name) = 0;
    // Readies a sound file that a sound action just made will play, as the platform loads it when the action
    // is made; by default nothing.
    virtual void preloadSoundFileNamed(const std::string& /*name*/) {}

    static void setShared(std::shared_ptr<SKAudioSink> sink);
    static std::shared_ptr<SKAudioSink> shared();
};

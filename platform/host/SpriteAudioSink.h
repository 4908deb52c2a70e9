#pragma once
// Connects the sprite layer's sound actions to the audio engine: each sound action plays its bundle sound
// once through SoundPlayback (SDL_mixer in a window, the recorded silent sink headless), loaded when the main
// thread is idle after the action is made.

#include "platform/sprite/SKAudioSink.h"

class SpriteAudioSink : public SKAudioSink {
public:
    double playSoundFileNamed(const std::string& name) override;
    void preloadSoundFileNamed(const std::string& name) override;

    // Makes a SpriteAudioSink the sprite layer's sink.
    static void install();
};

/*
 * Hands the sprite layer's sound requests by name straight to SoundPlayback and returns its double
 * unchanged; install registers the shared instance.
 */
#include "platform/host/SpriteAudioSink.h"

#include <memory>

#include "platform/media/SoundPlayback.h"

double SpriteAudioSink::playSoundFileNamed(const std::string& name) {
    return SoundPlayback::playSoundFileNamed(name);
}

void SpriteAudioSink::preloadSoundFileNamed(const std::string& name) {
    SoundPlayback::preloadSoundFileNamed(name);
}

void SpriteAudioSink::install() {
    SKAudioSink::setShared(std::make_shared<SpriteAudioSink>());
}

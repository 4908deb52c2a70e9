/*
 * Holds the one sink shared by the whole program, which is null until setShared is given one.
 */
#include "platform/sprite/SKAudioSink.h"

namespace {
std::shared_ptr<SKAudioSink>& sharedSink() {
    static std::shared_ptr<SKAudioSink> sink;
    return sink;
}
} // namespace

void SKAudioSink::setShared(std::shared_ptr<SKAudioSink> sink) {
    sharedSink() = std::move(sink);
}

std::shared_ptr<SKAudioSink> SKAudioSink::shared() {
    return sharedSink();
}

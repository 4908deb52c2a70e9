/*
 * Maps each kind of audio event to a fixed text and returns string literals, which stay valid for
 * the whole run and need no freeing.
 */
#include "platform/media/AudioEvent.h"

const char* AudioEvent::typeName(Type type) {
    switch (type) {
    case Type::Play:
        return "play";
    case Type::Pause:
        return "pause";
    case Type::Resume:
        return "resume";
    case Type::Stop:
        return "stop";
    case Type::Finish:
        return "finish";
    case Type::Volume:
        return "volume";
    case Type::Seek:
        return "seek";
    case Type::Loops:
        return "loops";
    case Type::SystemSound:
        return "systemSound";
    case Type::SessionCategory:
        return "sessionCategory";
    case Type::SessionActive:
        return "sessionActive";
    }
    // Reached only by a value cast from outside the enumeration.
    return "unknown";
}

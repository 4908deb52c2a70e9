#pragma once
// One call the audio layer received, as the engine records it for tests and headless runs.

#include <string>

struct AudioEvent {
    enum class Type {
        Play, // a sound started (from `position`)
        Pause,
        Resume,
        Stop,   // stopped before its end
        Finish, // reached its end
        Volume,
        Seek,            // its position was set to `position`
        Loops,           // its number of loops changed
        SystemSound,     // a system sound id was played
        SessionCategory, // `name` is the category, `options` its options
        SessionActive,   // `name` is "active" or "inactive"
    };

    Type type = Type::Play;
    std::string name; // the sound's file name, or what the type says
    double time = 0;  // seconds on the run loop's clock
    double position = 0;
    float volume = 1;
    int numberOfLoops = 0;
    unsigned options = 0;

    static const char* typeName(Type type);
};

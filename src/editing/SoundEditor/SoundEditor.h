#pragma once
// The kit's class-level voice changer and background-music looper for WAV files. No state between calls;
// everything runs synchronously on the caller's thread (a screen calls it off the main thread or waits).
//
// File URLs are plain path strings ("/tmp/x.wav"): the absolute string of such a URL is the path itself.
//
//   auto changed = SoundEditor::voiceChangeWithOriginVoice(recording, 2); // pitch 7 semitones up
//   if (changed) play(*changed);                                           // tmp/SoundEffect.wav
//
// The looper writes its result with a fixed 46-byte header: "RIFF", length, "WAVE", a 16-byte "fmt " block,
// "data", the sample length, then two zero bytes before the samples.

#include <cstdint>
#include <optional>
#include <string>

class SoundEditor {
public:
    SoundEditor() = delete;

    // The output's name in the temporary folder, overwritten by every voice change.
    static constexpr const char* kVoiceChangeFileName = "SoundEffect.wav";
    // Bytes before the samples in the looper's own layout.
    static constexpr std::size_t kLoopHeaderSize = 46;

    // One of the seven preset voices (1 … 7; any other type asks for no change). The output URL, or nullopt
    // when the time-stretch run failed (its message is on the standard error stream).
    static std::optional<std::string> voiceChangeWithOriginVoice(const std::string& originVoice,
                                                                 int changeType);
    // Pitch in semitones (-60 … 60) at speed 0.
    static std::optional<std::string> voiceChangeWithOriginVoice(const std::string& originVoice,
                                                                 float pitchValue);
    // Pitch in semitones (-60 … 60) and speed as a tempo change in percent (-95 … 5000).
    static std::optional<std::string> voiceChangeWithOriginVoice(const std::string& originVoice,
                                                                 float pitchValue, float speedValue);

    // Loops the background music until it lasts as long as the origin music, then writes it to the loop URL.
    static void getRunloopBackgroundMusicWithOriginMusic(const std::string& originMusic,
                                                         const std::string& backgroundMusic,
                                                         const std::string& loopBackgroundMusic);
    // Loops the background music until it lasts `seconds`, then writes it to the loop URL.
    static void getRunloopBackgroundMusicWithOriginMusicTimeLength(std::int64_t seconds,
                                                                   const std::string& backgroundMusic,
                                                                   const std::string& loopBackgroundMusic);

    // The switch string of a preset; nullopt for a type that asks for no change.
    static std::optional<std::string> presetSwitches(int changeType);
    // "-tempo=… -pitch=… -speech" with both values to six decimals.
    static std::string freeSwitches(float pitchValue, float speedValue);
};

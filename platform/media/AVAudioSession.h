#pragma once
// AVFoundation's shared audio session: the app's category and whether it is active. Linux has no other
// apps' audio to mix with or interrupt, so the session only keeps and records what the app asked for.

#include <string>

inline constexpr const char* AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
inline constexpr const char* AVAudioSessionCategoryMultiRoute = "AVAudioSessionCategoryMultiRoute";

enum AVAudioSessionCategoryOptions : unsigned {
    AVAudioSessionCategoryOptionMixWithOthers = 0x1,
    AVAudioSessionCategoryOptionDuckOthers = 0x2,
    AVAudioSessionCategoryOptionAllowBluetooth = 0x4,
    AVAudioSessionCategoryOptionDefaultToSpeaker = 0x8,
};

class AVAudioSession {
public:
    static AVAudioSession& sharedInstance();

    // False, with the reason, for a name that is no category (the category stays as it was).
    bool setCategory(const std::string& category, std::string* error = nullptr);
    bool setCategory(const std::string& category, unsigned options, std::string* error = nullptr);
    // SoloAmbient until set.
    std::string category() const { return category_; }
    unsigned categoryOptions() const { return options_; }

    bool setActive(bool active, std::string* error = nullptr);
    bool isActive() const { return active_; }
    // No other app plays here.
    bool isOtherAudioPlaying() const { return false; }

    void resetForTesting();

    AVAudioSession(const AVAudioSession&) = delete;
    AVAudioSession& operator=(const AVAudioSession&) = delete;

private:
    AVAudioSession() = default;

    std::string category_ = AVAudioSessionCategorySoloAmbient;
    unsigned options_ = 0;
    bool active_ = false;
};

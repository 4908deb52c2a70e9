#pragma once
// AudioToolbox's system sounds: short sound files registered once under an id and played without a
// player, at full volume, to their end.

#include <cstdint>
#include <string>

using SystemSoundID = std::uint32_t;
using OSStatus = std::int32_t;

inline constexpr OSStatus kAudioServicesNoError = 0;
inline constexpr OSStatus kAudioServicesSystemSoundUnspecifiedError = -1500;
inline constexpr OSStatus kAudioServicesSystemSoundExceededMaximumDurationError = -1502;
inline constexpr SystemSoundID kSystemSoundID_Vibrate = 0x00000FFF;
// System sounds are for short alerts; longer files are refused.
inline constexpr double kAudioServicesMaximumSystemSoundDuration = 30;

// Registers the sound file at a path or "file://" URL; on success *outSystemSoundID is a new id (never 0).
// A missing or unreadable file logs an error, leaves *outSystemSoundID 0 and answers an error code.
OSStatus AudioServicesCreateSystemSoundID(const std::string& url, SystemSoundID* outSystemSoundID);
// Plays a registered sound once; unknown ids do nothing, kSystemSoundID_Vibrate is recorded only.
void AudioServicesPlaySystemSound(SystemSoundID soundID);
void AudioServicesPlayAlertSound(SystemSoundID soundID);
OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID soundID);

// Forgets every registered sound (ids start over).
void AudioServicesResetForTesting();

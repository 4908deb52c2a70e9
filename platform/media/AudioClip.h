#pragma once
// One sound ready to play: its file's bytes, its length and, while a device is open, its samples in the
// device's format (decoded by SDL_mixer where it can, else by FFmpeg).

#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Mix_Chunk;

class AudioClip {
public:
    AudioClip() = default;
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The largest sound file read: a clip is held whole, and a few minutes of CD-quality WAV fit.
    static constexpr std::size_t kMaxFileSize = std::size_t(64) << 20;

    // A path or a "file://" URL. False, with a logged error, when the file is missing, larger than
    // kMaxFileSize or no sound.
    bool initWithContentsOfFile(const std::string& pathOrURL, std::string* error = nullptr);
    bool initWithData(Data bytes, std::string* error = nullptr);
    static std::shared_ptr<AudioClip> clipWithContentsOfFile(const std::string& pathOrURL,
                                                             std::string* error = nullptr);
    static std::shared_ptr<AudioClip> clipWithData(Data bytes, std::string* error = nullptr);

    // The file name ("(data)" for a sound made from data), as events and logs show it.
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    const Data& data() const { return bytes_; }
    double duration() const { return duration_; }
    int numberOfChannels() const { return channels_; }

    // Makes the samples ready for the open device, decoding them when the device changed since;
    // true in the silent sink.
    bool prepare();
    // The samples for the device; nullptr in the silent sink or when they could not be made.
    Mix_Chunk* chunk() const { return chunk_; }

    // The file path of a path or "file://" URL; nullopt for other URLs and empty text.
    static std::optional<std::string> pathFromURL(const std::string& url);

private:
    bool load(std::string* error);
    bool loadChunk(std::string& error);
    void releaseChunk();

    std::string name_;
    std::string path_;
    Data bytes_;
    double duration_ = 0;
    int channels_ = 0;
    Mix_Chunk* chunk_ = nullptr;
    std::vector<std::int16_t> pcm_; // owned samples behind a chunk made from FFmpeg's output
    std::uint64_t chunkGeneration_ = 0;
};

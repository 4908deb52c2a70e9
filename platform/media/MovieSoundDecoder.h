#pragma once
// The sound of one audio stream of a movie, a window at a time, as interleaved stereo float samples at one
// rate: what the export mixes. Samples the stream lacks (before its start, after its end) are silence.

#include <memory>
#include <string>
#include <vector>

class MovieFile;

class MovieSoundDecoder {
public:
    ~MovieSoundDecoder();
    MovieSoundDecoder(const MovieSoundDecoder&) = delete;
    MovieSoundDecoder& operator=(const MovieSoundDecoder&) = delete;

    // Nullptr, with the reason, when the file or its audio stream `streamIndex` (-1: the first) is
    // unreadable.
    static std::unique_ptr<MovieSoundDecoder> open(const std::string& path, int streamIndex,
                                                   std::string* error = nullptr);

    // Exactly `frames` stereo frames at `sampleRate` from `startSeconds` of the stream.
    std::vector<float> read(double startSeconds, std::size_t frames, int sampleRate);

private:
    MovieSoundDecoder() = default;

    std::unique_ptr<MovieFile> file_;
    int stream_ = -1;
};

#pragma once
// The sound of one audio stream of a movie, a window at a time, as interleaved stereo float samples at one
// rate: what the export mixes. Samples the stream lacks (before its start, after its end) are silence.
// A window is read whole (read) or in order, a run of frames at a time (begin, then readNext), so that a
// long sound is never held at once.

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

    // Starts a window at `startSeconds` of the stream, read on with readNext.
    void begin(double startSeconds, int sampleRate);
    // The window's next `frames` stereo frames into `out` (2 × frames floats): what one read of all of them
    // would give, run after run.
    void readNext(float* out, std::size_t frames);

private:
    MovieSoundDecoder() = default;
    struct Window;

    std::unique_ptr<MovieFile> file_;
    int stream_ = -1;
    std::unique_ptr<Window> window_;
};

#pragma once
// The sound of one audio stream of a movie, a window at a time, as interleaved stereo float samples at one
// rate: what the export mixes. Samples the stream lacks (before its start, after its end) are silence.
// A window is read whole (read) or in order, a run of frames at a time (begin, then readNext), so that a
// long sound is never held at once.
//
// A stream whose sound cannot be decoded (its decoder does not open, its format is out of range or changes,
// or not one of its packets decodes) fails the window: the calls say so, failure() says why, and nothing
// is logged here (the caller names the file in its one line). A damaged packet among good ones is skipped.

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MovieFile;

class MovieSoundDecoder {
public:
    ~MovieSoundDecoder();
    MovieSoundDecoder(const MovieSoundDecoder&) = delete;
    MovieSoundDecoder& operator=(const MovieSoundDecoder&) = delete;

    // Nullptr, with the reason, when the file or its audio stream `streamIndex` (-1: the first) is
    // unreadable, or the stream declares a format no decoder here takes (more than 8 channels, a rate
    // outside 1 kHz…384 kHz).
    static std::unique_ptr<MovieSoundDecoder> open(const std::string& path, int streamIndex,
                                                   std::string* error = nullptr);

    // Exactly `frames` stereo frames at `sampleRate` from `startSeconds` of the stream; nullopt when the
    // sound cannot be decoded.
    [[nodiscard]] std::optional<std::vector<float>> read(double startSeconds, std::size_t frames,
                                                         int sampleRate);

    // Starts a window at `startSeconds` of the stream, read on with readNext; false when the stream's
    // decoder cannot be opened.
    [[nodiscard]] bool begin(double startSeconds, int sampleRate);
    // The window's next `frames` stereo frames into `out` (2 × frames floats): what one read of all of them
    // would give, run after run. False once the window has failed (the frames from there on are silence).
    [[nodiscard]] bool readNext(float* out, std::size_t frames);
    // Why the last window failed, in a few words ("its decoder cannot be opened"); empty while none has.
    const std::string& failure() const { return failure_; }

private:
    MovieSoundDecoder() = default;
    struct Window;

    std::unique_ptr<MovieFile> file_;
    int stream_ = -1;
    std::unique_ptr<Window> window_;
    std::string failure_;
};

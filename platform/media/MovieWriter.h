#pragma once
// Writes a movie with FFmpeg: H.264 pictures (libx264) and AAC sound in a QuickTime, MPEG-4 or M4A file,
// what the export presets make. The file appears at its path only when finished: until then it is a
// temporary beside it, removed if the writer gives up.

#include "platform/graphics/Geometry.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

// One picture in the H.264 encoder's format, made from BGRA or RGBA: converting is kept apart from encoding
// (MovieWriter::addConvertedPicture) so that two threads can do the two side by side.
class MoviePicture {
public:
    MoviePicture() = default;
    ~MoviePicture();
    MoviePicture(const MoviePicture&) = delete;
    MoviePicture& operator=(const MoviePicture&) = delete;

    // The picture of width × height premultiplied BGRA (RGBA with `rgbaOrder`), with even sides; false when
    // it cannot be made. The memory is kept for the next picture of the same size.
    bool convert(const std::uint8_t* bgra, int stride, int width, int height, bool rgbaOrder);

private:
    friend class MovieWriter;
    AVFrame* frame_ = nullptr;
};

class MovieWriter {
public:
    struct Settings {
        std::string container = "mov"; // FFmpeg's muxer: "mov", "mp4" or "ipod" (M4A)
        int width = 0;                 // pixels, even; 0 for a file without pictures
        int height = 0;
        int frameRate = 30;
        CGAffineTransform transform; // the video track's display matrix
        bool sound = true;
        int sampleRate = 44100; // stereo
        int soundBitRate = 128000;
        // x264's speed and constant-quality settings (lower is better; 18 is visually lossless).
        std::string x264Preset = "faster";
        int x264Quality = 18;
        // An average bit rate (bits per second) instead of the constant quality, when above 0.
        int videoBitRate = 0;
        // Units per second of the times given with pictures; 0: pictures are numbered frames.
        int timeScale = 0;
        bool fastStart = false; // the index at the front, so a player starts before the file is whole
    };

    MovieWriter() = default;
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // False, with the reason, when FFmpeg, the encoders or the temporary file cannot be set up.
    bool open(const std::string& path, const Settings& settings, std::string* error = nullptr);
    // All the sound, interleaved stereo at the settings' rate, given before the first picture so that the
    // two interleave in the file. With pictures it is encoded on a worker of its own while they are added,
    // each waiting for it only as far as its own time: false then only when it cannot start, and a sound
    // that cannot be encoded fails the picture that needed it (or finish).
    bool addSound(const std::vector<float>& samples);
    // One picture of width × height premultiplied BGRA (RGBA with `rgbaOrder`), the next frame in time, or at
    // `time` in the settings' time scale (times must increase).
    bool addPicture(const std::uint8_t* bgra, int stride, std::int64_t time = -1, bool rgbaOrder = false);
    // A picture converted beforehand, of the movie's size: what addPicture encodes.
    bool addConvertedPicture(MoviePicture& picture, std::int64_t time = -1);
    // One full-range bi-planar 4:2:0 picture (a luma plane, then interleaved Cb Cr at half size) at `time`
    // in the settings' time scale; times must increase.
    bool addNV12Picture(const std::uint8_t* luma, int lumaStride, const std::uint8_t* chroma,
                        int chromaStride, std::int64_t time);
    // Flushes the encoders, writes the index and renames the file into place.
    bool finish(std::string* error = nullptr);

private:
    bool addVideoStream(std::string& error);
    bool encodePicture();
    bool addSoundStream(std::string& error);
    bool encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, bool keepForLater,
                AVPacket* packet);
    bool encodeSound(const std::vector<float>& samples, AVPacket* packet);
    bool writeHeldSoundUpTo(double seconds);
    void joinSoundWorker();
    void discard();

    Settings settings_;
    std::string path_;
    std::string temp_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* sound_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* soundStream_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* sws_ = nullptr;
    MoviePicture converted_; // addPicture's
    std::int64_t pictures_ = 0;
    // Encoded sound waiting for the pictures of its time, added to by the sound's worker (see addSound).
    std::vector<AVPacket*> heldSound_;
    std::size_t heldSoundNext_ = 0;
    std::thread soundWorker_;
    std::mutex heldSoundMutex_;
    std::condition_variable heldSoundChanged_;
    bool soundEncoded_ = true; // no worker adds to heldSound_ any more
    bool soundFailed_ = false;
    bool headerWritten_ = false;
    bool failed_ = false;
};

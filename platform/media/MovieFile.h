#pragma once
// A movie or sound file opened for reading through FFmpeg, as the assets, the frame and sound decoders and
// the export share it. Movies come from outside, so a file opens only through the QuickTime/MPEG-4 demuxer
// or those of the sound files the platform opens (WAV, MP3, AAC, AIFF, CAF; their pictures, such as cover
// art, are not listed), reads no other file (no reference movies, no playlists), and lists only the streams
// it can decode: pictures larger than kMaxPictureSide on a side and streams without a decoder are left out,
// logged. A movie whose pictures hold more pixels than 3840x2160 (kMaxPicturePixels) is refused at open with
// one line: that is the largest clip users bring and that every profile edits within its memory; an 8K phone
// clip would need four times the memory in every decoder, scaler and encoder. Cover art (an attached picture)
// is no movie picture and does not count. The bound counts the picture as shown, either way round: a portrait
// 2160x3840 clip holds as many pixels as a landscape one.

#include "platform/graphics/Geometry.h"
#include "platform/media/CMTime.h"

#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;

class MovieFile {
public:
    static constexpr int kMaxPictureSide = 8192;
    static constexpr long kMaxPicturePixels = 3840L * 2160L;
    // The bound a decoder is given (its max_pixels). FFmpeg checks the picture it allocates, whose rows are
    // padded to its widest vector alignment and whose height may be a whole number of macroblocks: a
    // 2160-pixel-wide picture is 2176 wide there. The pixels shown are held to kMaxPicturePixels.
    static constexpr long kDecoderColumnPadding = 64;
    static constexpr long kDecoderRowPadding = 16;
    static constexpr long kMaxDecodedPixels = kMaxPicturePixels +
                                              (kDecoderColumnPadding + kDecoderRowPadding) * kMaxPictureSide +
                                              kDecoderColumnPadding * kDecoderRowPadding;

    enum class StreamKind { Video, Audio };

    // What one decodable stream holds, in the terms the asset tracks give.
    struct Stream {
        int index = -1; // FFmpeg's stream index
        StreamKind kind = StreamKind::Video;
        CMTimeRange timeRange;                // from zero
        CGSize naturalSize;                   // pixels; zero for sound
        CGAffineTransform preferredTransform; // from the stream's display matrix
        float estimatedDataRate = 0;          // bits per second, 0 when the file does not say
        std::string codecName;                // FFmpeg's name ("h264", "aac", "pcm_s16le", ...)
        double frameRate = 0;                 // frames per second of a video stream, 0 when unknown
        int sampleRate = 0;
        int channels = 0;
    };

    ~MovieFile();
    MovieFile(const MovieFile&) = delete;
    MovieFile& operator=(const MovieFile&) = delete;

    // Nullptr, with the reason in `error` (a few words, without the path: "no such file", "a named pipe, not
    // a regular file", "not a movie (...)"), when the path is no regular file or no movie of the allowed
    // kinds, or FFmpeg cannot be loaded.
    static std::unique_ptr<MovieFile> open(const std::string& path, std::string* error = nullptr);

    // The thread count a decoder of pictures this size is opened with: one for small pictures, which each
    // thread's copy of the decoder and its start cost more than they save; else as many as the machine has,
    // but no more than keep about kDecoderPictureBudget bytes of pictures in flight (each frame thread holds
    // one) and never more than kMaxDecoderThreads, so memory does not grow with the number of cores.
    static int decoderThreadCount(int width, int height);
    // Four 4K pictures: more threads decode a 4K movie little faster but hold 25 MB more each.
    static constexpr long kDecoderPictureBudget = 50L << 20;
    static constexpr int kMaxDecoderThreads = 8;

    const std::string& path() const { return path_; }
    const std::vector<Stream>& streams() const { return streams_; }
    // The longest stream's end.
    CMTime duration() const { return duration_; }
    AVFormatContext* context() const { return format_; }
    // The stream's start time in seconds (what its first timestamp means as zero).
    double streamStartSeconds(int index) const;
    // The index places samples past the file's end: a copy or a download stopped midway. Such a file opens
    // (what is there can be shown), but a reader that meets its end has not read the movie.
    bool cutShort() const { return cutShort_; }
    // Why reading stopped short of the movie's end after av_read_frame gave `rc` (< 0), in a few words;
    // empty at the true end.
    std::string readStopped(int rc) const;

private:
    MovieFile() = default;
    bool load(const std::string& path, std::string& error);
    // The stages of load(): the container, opened only as a movie or sound file of the allowed kinds; its
    // pictures' sizes, refused before any is decoded; the streams listed; whether the file is cut short.
    bool openContainer(const std::string& path, std::string& error);
    bool refuseOversizedPictures(std::string& error) const;
    void listStreams();
    // False, logged, for a stream that cannot be listed (no decoder, no picture size, no sound rate).
    bool describeStream(unsigned index, Stream& info) const;
    void findCutShort();

    std::string path_;
    AVFormatContext* format_ = nullptr;
    std::vector<Stream> streams_;
    CMTime duration_ = kCMTimeZero;
    bool cutShort_ = false;
};

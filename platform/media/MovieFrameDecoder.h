#pragma once
// The pictures of one video stream of a movie, by time: decodes forward from where it stands and seeks only
// when asked for an earlier time or one far ahead, so reading a movie in order decodes each frame once.
// Pictures come as 32-bit premultiplied BGRA rows (Cairo's ARGB32 on a little-endian machine), at the stored
// size or, once fitPicturesWithin() was asked, scaled straight from the decoded frame to the size they are
// shown at, so a preview of a 4K clip costs the preview's pixels. Movies with more pixels a picture than
// MovieFile::kMaxPicturePixels do not open (MovieFile says why), and the decoder refuses a frame larger than
// that even when the stream's header claimed less; a portrait picture counts as its landscape twin.
//
//     auto decoder = MovieFrameDecoder::open(path, -1, &why);
//     decoder->fitPicturesWithin(CGSizeMake(390, 300)); // pixels
//     const MovieFrameDecoder::Picture* picture = decoder->pictureAtTime(0.5);

#include "platform/graphics/Geometry.h"

#include "platform/media/MoviePictureDamage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MovieFile;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class MovieFrameDecoder {
public:
    struct Picture {
        int width = 0;
        int height = 0;
        int stride = 0; // bytes per row
        std::vector<std::uint8_t> pixels;
    };

    ~MovieFrameDecoder();
    MovieFrameDecoder(const MovieFrameDecoder&) = delete;
    MovieFrameDecoder& operator=(const MovieFrameDecoder&) = delete;

    // Opens the file on its own (each decoder reads at its own pace). Nullptr, with the reason, when the file
    // or its video stream `streamIndex` (FFmpeg's index; -1 for the first) cannot be read.
    static std::unique_ptr<MovieFrameDecoder> open(const std::string& path, int streamIndex,
                                                   std::string* error = nullptr);

    // The picture shown at `seconds` from the stream's start: the last frame that begins at or before it
    // (the first frame before the first, the last after the end). Nullptr when nothing decodes.
    const Picture* pictureAtTime(double seconds);
    // The pictures decoded so far and those the decoder reported damaged; whether the file read on.
    const MoviePictureDamage& damage() const { return damage_; }

    // Pictures decoded from now on fit within `size` (pixels), keeping their shape; never enlarged, at least
    // one pixel a side. A zero size gives the stored size again.
    void fitPicturesWithin(CGSize size) { fit_ = size; }
    // The size a stored picture of `width` x `height` pixels is given at.
    CGSize pictureSizeFor(int width, int height) const;

private:
    MovieFrameDecoder() = default;
    bool seekTo(double seconds);
    // Decodes the next frame into next_; false at the end or on a failure.
    bool decodeNext();
    bool convert(const AVFrame& frame, Picture& picture);

    std::unique_ptr<MovieFile> file_;
    int stream_ = -1;
    double timeBase_ = 0;
    double startSeconds_ = 0;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwsContext* sws_ = nullptr;
    CGSize fit_ = CGSizeZero;
    bool ended_ = false;
    bool draining_ = false;

    Picture current_;
    double currentTime_ = -1; // seconds; < 0 before the first frame
    Picture next_;
    double nextTime_ = -1;
    bool hasNext_ = false;
    MoviePictureDamage damage_;
};

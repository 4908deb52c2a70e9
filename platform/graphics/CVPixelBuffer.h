#pragma once
// Core Video's pixel buffer: a picture in memory in one of three layouts, shared by the media layer (decoded
// and encoded video) and the GL canvases (a picture a framebuffer renders into).
//
// - 32-bit BGRA ('BGRA'): one plane of width × 4 bytes a row, rows in picture order (row 0 at the top).
// - 32-bit RGBA ('RGBA'): the same with red first, as GL textures take it.
// - Bi-planar 4:2:0 Y'CbCr in full range ('420f', NV12): a luma plane of width × height bytes, then a plane
//   of interleaved Cb Cr pairs at half the width and height (rounded up).
//
// A buffer may keep its picture elsewhere (the GL texture cache keeps a canvas's picture in a texture): it
// then has a backing, and lockBaseAddress reads the picture from there into memory. Memory buffers need no
// lock, but locking them is harmless, as on the platform.
//
//     auto buffer = CVPixelBuffer::create(width, height, kCVPixelFormatType_420YpCbCr8BiPlanarFullRange);
//     std::uint8_t* luma = buffer->baseAddressOfPlane(0);

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using OSType = std::uint32_t;

inline constexpr OSType kCVPixelFormatType_32BGRA = 0x42475241;                      // 'BGRA'
inline constexpr OSType kCVPixelFormatType_32RGBA = 0x52474241;                      // 'RGBA'
inline constexpr OSType kCVPixelFormatType_420YpCbCr8BiPlanarFullRange = 0x34323066; // '420f'
inline constexpr int kCVReturnSuccess = 0;
inline constexpr int kCVReturnInvalidArgument = -6661;
inline constexpr int kCVReturnAllocationFailed = -6662;

class CVPixelBuffer {
public:
    // Where a buffer's picture lives when it is not kept in memory.
    class Backing {
    public:
        virtual ~Backing() = default;
        // Copies the picture into the buffer's memory (plane 0 of a BGRA buffer); false when it cannot.
        virtual bool read(CVPixelBuffer& buffer) = 0;
        // The GL texture that holds the picture (0 for none).
        virtual unsigned int textureName() const = 0;
    };

    // Zeroed memory; nullptr for an empty size or another format than the three above. An `ioSurface` buffer
    // (the platform's IOSurface properties: memory the GPU shares) is for a texture cache to back: it holds
    // no memory until it is first locked, so that a canvas-sized one costs nothing before its backing comes.
    static std::shared_ptr<CVPixelBuffer> create(int width, int height, OSType format,
                                                 bool ioSurface = false);
    CVPixelBuffer(const CVPixelBuffer&) = delete;
    CVPixelBuffer& operator=(const CVPixelBuffer&) = delete;

    OSType pixelFormatType() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool isPlanar() const { return format_ == kCVPixelFormatType_420YpCbCr8BiPlanarFullRange; }
    // 2 for '420f', 0 for BGRA and RGBA (a buffer of one plane is not planar, as on the platform).
    int planeCount() const { return isPlanar() ? 2 : 0; }
    // Plane 0 is the luma (or the BGRA or RGBA picture), plane 1 the Cb Cr pairs at half size.
    int widthOfPlane(int plane) const;
    int heightOfPlane(int plane) const;
    int bytesPerRowOfPlane(int plane) const;
    std::uint8_t* baseAddressOfPlane(int plane) { return planes_[plane == 0 ? 0 : 1].data(); }
    const std::uint8_t* baseAddressOfPlane(int plane) const { return planes_[plane == 0 ? 0 : 1].data(); }
    // Plane 0's row length and memory; a backed buffer's memory holds its picture only while locked
    // (nullptr otherwise).
    std::size_t bytesPerRow() const { return std::size_t(bytesPerRowOfPlane(0)); }
    const std::uint8_t* baseAddress() const;
    // The bytes of every plane held in memory (a backed buffer's only while locked).
    std::size_t dataSize() const { return planes_[0].size() + planes_[1].size(); }

    // A backed buffer reads its picture into memory, kept until unlock: kCVReturnSuccess, or an error when
    // the backing cannot read it. A memory buffer is always ready.
    int lockBaseAddress();
    // A backed buffer lets its memory go: the picture stays in the backing.
    void unlockBaseAddress();

    Backing* backing() const { return backing_.get(); }
    // A backing takes the picture over: the buffer's memory goes until the next lock (a canvas's picture at
    // a pinch's size is tens of megabytes that nobody reads between snapshots).
    void setBacking(std::unique_ptr<Backing> backing);
    // The backing's texture (0 for a memory buffer).
    unsigned int textureName() const { return backing_ ? backing_->textureName() : 0; }

private:
    CVPixelBuffer() = default;
    void allocatePlanes();
    void releasePlanes();

    OSType format_ = kCVPixelFormatType_32BGRA;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> planes_[2];
    std::unique_ptr<Backing> backing_;
    bool locked_ = false;
    bool ioSurface_ = false;
};

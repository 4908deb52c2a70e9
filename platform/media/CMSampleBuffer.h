#pragma once
// Decoded media as the asset reader hands it out and the asset writer takes it: a sample buffer holds either
// one picture (a pixel buffer) or a run of sound frames, with the time it is presented at.
//
// Pictures are kept in the one layout the media layer reads and writes: bi-planar 4:2:0 Y'CbCr in full
// range ('420f'): a luma plane of width × height bytes, then a plane of interleaved Cb Cr pairs at half the
// width and height (rounded up). Sound is interleaved 32-bit float.

#include "platform/media/CMTime.h"

#include <cstdint>
#include <memory>
#include <vector>

using OSType = std::uint32_t;

inline constexpr OSType kCVPixelFormatType_420YpCbCr8BiPlanarFullRange = 0x34323066; // '420f'

class CVPixelBuffer {
public:
    // Zeroed planes; nullptr for a size that is not positive.
    static std::shared_ptr<CVPixelBuffer> create(int width, int height);

    OSType pixelFormatType() const { return kCVPixelFormatType_420YpCbCr8BiPlanarFullRange; }
    int width() const { return width_; }
    int height() const { return height_; }
    static constexpr int planeCount() { return 2; }
    // Plane 0: luma, one byte a pixel; plane 1: Cb Cr pairs at half size.
    int widthOfPlane(int plane) const { return plane == 0 ? width_ : (width_ + 1) / 2; }
    int heightOfPlane(int plane) const { return plane == 0 ? height_ : (height_ + 1) / 2; }
    int bytesPerRowOfPlane(int plane) const { return plane == 0 ? width_ : 2 * ((width_ + 1) / 2); }
    std::uint8_t* baseAddressOfPlane(int plane) { return planes_[plane == 0 ? 0 : 1].data(); }
    const std::uint8_t* baseAddressOfPlane(int plane) const { return planes_[plane == 0 ? 0 : 1].data(); }
    std::size_t dataSize() const { return planes_[0].size() + planes_[1].size(); }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> planes_[2];
};

class CMSampleBuffer {
public:
    static std::shared_ptr<CMSampleBuffer> withImageBuffer(std::shared_ptr<CVPixelBuffer> image,
                                                           CMTime presentationTime);
    // `samples` interleaved, `channels` to a frame.
    static std::shared_ptr<CMSampleBuffer> withSound(std::vector<float> samples, int channels,
                                                     int sampleRate, CMTime presentationTime);

    CMTime presentationTimeStamp() const { return presentationTime_; }
    // Nullptr for sound.
    const std::shared_ptr<CVPixelBuffer>& imageBuffer() const { return image_; }
    const std::vector<float>& soundSamples() const { return samples_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    // Sound frames; 1 for a picture.
    std::size_t numSamples() const;

private:
    CMTime presentationTime_ = kCMTimeInvalid;
    std::shared_ptr<CVPixelBuffer> image_;
    std::vector<float> samples_;
    int channels_ = 0;
    int sampleRate_ = 0;
};

#pragma once
// Decoded media as the asset reader hands it out and the asset writer takes it: a sample buffer holds either
// one picture (a pixel buffer) or a run of sound frames, with the time it is presented at.
//
// Pictures are kept in the one layout the media layer reads and writes: bi-planar 4:2:0 Y'CbCr in full
// range ('420f', see CVPixelBuffer). Sound is interleaved 32-bit float.

#include "platform/graphics/CVPixelBuffer.h"
#include "platform/media/CMTime.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMSampleBuffer {
public:
    static std::shared_ptr<CMSampleBuffer> withImageBuffer(std::shared_ptr<CVPixelBuffer> image,
                                                           CMTime presentationTime);
    // `samples` interleaved, `channels` to a frame.
    static std::shared_ptr<CMSampleBuffer> withSound(std::vector<float> samples, int channels, int sampleRate,
                                                     CMTime presentationTime);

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

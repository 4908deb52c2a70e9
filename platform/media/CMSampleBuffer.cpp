/*
 * Builds sample buffers through two factories, each filling only the fields of its own kind and
 * leaving the others at their defaults. The frame count relies on this to tell a picture from
 * sound.
 */
#include "platform/media/CMSampleBuffer.h"

std::shared_ptr<CMSampleBuffer> CMSampleBuffer::withImageBuffer(std::shared_ptr<CVPixelBuffer> image,
                                                                CMTime presentationTime) {
    auto buffer = std::make_shared<CMSampleBuffer>();
    buffer->image_ = std::move(image);
    buffer->presentationTime_ = presentationTime;
    return buffer;
}

std::shared_ptr<CMSampleBuffer> CMSampleBuffer::withSound(std::vector<float> samples, int channels,
                                                          int sampleRate, CMTime presentationTime) {
    auto buffer = std::make_shared<CMSampleBuffer>();
    buffer->samples_ = std::move(samples);
    buffer->channels_ = channels;
    buffer->sampleRate_ = sampleRate;
    buffer->presentationTime_ = presentationTime;
    return buffer;
}

std::size_t CMSampleBuffer::numSamples() const {
    if (image_) return 1;
    // Stereo with 1024 floats gives 512 frames; an incomplete last frame is not counted, and zero
    // channels give 0.
    return channels_ > 0 ? samples_.size() / std::size_t(channels_) : 0;
}

/*
 * Moves frames through a filter graph by direct calls. A source's sendFrame calls newFrameReady on
 * its targets, and a filter whose inputs are ready renders and sends its own result on before
 * returning, so the graph has run by the time processImage returns. A filter still waiting for an
 * input only stores the frame. To read a result back, capture must be requested before the frame
 * is sent and the image fetched afterwards; imageByFilteringImage does this for one filter.
 */
#include "platform/imagefilter/ImageFilter.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"

void FilterOutput::addTarget(const std::shared_ptr<FilterInput>& target, int index) {
    if (!target) return;
    targets_.push_back({target, index});
}

void FilterOutput::removeTarget(const std::shared_ptr<FilterInput>& target) {
    // Only the pointer is compared, so a target added at both indexes loses both entries.
    std::erase_if(targets_, [&](const Target& t) { return t.input == target; });
}

void FilterOutput::removeAllTargets() {
    targets_.clear();
}

void FilterOutput::sendFrame(const FilterFramebufferPtr& frame) {
    // Capture is one-shot: clearing the flag lets later frames pass without replacing the captured
    // one.
    if (captureNext_) {
        captured_ = frame;
        captureNext_ = false;
    }
    // A copy: a target may change this output's targets while it renders.
    auto targets = targets_;
    for (const auto& t : targets)
        t.input->newFrameReady(frame, t.index);
}

// Reading empties the capture, so a second call without a new captured frame logs and returns nil.
std::shared_ptr<UIImage> FilterOutput::imageFromCurrentFramebuffer() {
    if (!captured_) {
        TLOG_ERROR("Image filter: no frame was captured");
        return nullptr;
    }
    FilterContext::Scope scope;
    if (!scope.ok()) return nullptr;
    auto image = UIImage::imageWithPixelStorage(captured_->width(), captured_->height(),
                                                captured_->readPixelStorage(), captured_->scale());
    captured_.reset(); // back to the pool
    return image;
}

std::shared_ptr<StillPicture> StillPicture::create(const std::shared_ptr<UIImage>& image) {
    if (!image) {
        TLOG_ERROR("Still picture of a nil image");
        return nullptr;
    }
    return std::make_shared<StillPicture>(image);
}

bool StillPicture::processImage() {
    FilterContext::Scope scope;
    if (!scope.ok()) return false;
    // The frame is kept after the first upload, so later calls resend the same pixels without
    // another upload.
    if (!frame_) {
        frame_ = FilterContext::shared().framebufferWithPixels(image_->pixelWidth(), image_->pixelHeight(),
                                                               image_->pixels().data());
        if (!frame_) return false;
        frame_->setScale(image_->scale());
    }
    sendFrame(frame_);
    return true;
}

float ImageFilter::floatValue(const std::string& parameter) const {
    markParameterUsed(parameter);
    auto it = parameters_.find(parameter);
    return it == parameters_.end() || it->second.empty() ? 0.0f : it->second[0];
}

std::vector<float> ImageFilter::vectorValue(const std::string& parameter) const {
    markParameterUsed(parameter);
    auto it = parameters_.find(parameter);
    return it == parameters_.end() ? std::vector<float>{} : it->second;
}

bool ImageFilter::hasParameter(const std::string& parameter) const {
    markParameterUsed(parameter);
    return parameters_.count(parameter) != 0;
}

void ImageFilter::reportUnusedParameters() {
    for (const auto& [parameter, values] : parameters_) {
        // The insert runs only for names not yet used, and its failure on a repeat is what limits
        // each name to one log line.
        if (usedParameters_.count(parameter) || !reportedParameters_.insert(parameter).second) continue;
        TLOG_ERROR("Image filter {}: parameter {} matches no uniform u_{} and is read by nothing", name_,
                   parameter, parameter);
    }
}

void ImageFilter::setAuxiliaryImage(const std::string& sampler, std::shared_ptr<UIImage> image) {
    if (!image) {
        TLOG_ERROR("Image filter {}: no picture for {}", name_, sampler);
        return;
    }
    auxiliary_[sampler] = std::move(image);
}

void ImageFilter::setInputKept(int index, bool kept) {
    if (index >= 0 && index < 2) kept_[size_t(index)] = kept;
}

bool ImageFilter::isInputKept(int index) const {
    return index >= 0 && index < 2 && kept_[size_t(index)];
}

void ImageFilter::newFrameReady(const FilterFramebufferPtr& frame, int index) {
    if (index < 0 || index >= inputs_ || !frame) return;
    // A second frame at the same index before the render replaces the first.
    frames_[size_t(index)] = frame;
    fresh_[size_t(index)] = true;
    for (int i = 0; i < inputs_; ++i) {
        // A kept input needs no new frame, but it must have received one at some point.
        bool ready = frames_[size_t(i)] && (fresh_[size_t(i)] || kept_[size_t(i)]);
        if (!ready) return;
    }
    std::fill(fresh_.begin(), fresh_.end(), false);
    FilterFramebufferPtr out;
    {
        FilterContext::Scope scope;
        if (scope.ok()) out = render(frames_);
    }
    // Inputs not kept go back to the pool as soon as they are used.
    for (int i = 0; i < 2; ++i)
        if (!kept_[size_t(i)]) frames_[size_t(i)].reset();
    if (!out) {
        TLOG_ERROR("Image filter {} gave no frame", name_);
        return;
    }
    // The scale comes from the frame that completed the set, whichever input it arrived at.
    out->setScale(frame->scale());
    sendFrame(out);
}

std::shared_ptr<UIImage> ImageFilter::imageByFilteringImage(const std::shared_ptr<UIImage>& image) {
    auto picture = StillPicture::create(image);
    if (!picture) return nullptr;
    auto self = std::dynamic_pointer_cast<FilterInput>(shared_from_this());
    // With two free inputs the picture is added twice: the frame at index 0 is only stored, and
    // the one at index 1 triggers the single render.
    for (int i = 0; i < inputCount(); ++i)
        if (!isInputKept(i)) picture->addTarget(self, i);
    useNextFrameForImageCapture();
    bool processed = picture->processImage();
    picture->removeAllTargets();
    if (!processed) return nullptr;
    return imageFromCurrentFramebuffer();
}

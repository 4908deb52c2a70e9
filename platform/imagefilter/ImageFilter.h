#pragma once
// The image filter graph: still-picture sources feed filters, filters feed further filters (their targets),
// and a picture stays on the GPU from source to the last filter, where it is read back once. A filter takes
// one or two inputs (input 0, input 1) and renders when each of them has a new frame.
//
//     auto sepia = FilterOperations::sepia();
//     sepia->setFloat("intensity", 0.8f);
//     auto result = sepia->imageByFilteringImage(photo); // a new UIImage, nil on failure
//
// Parameters are named floats or float vectors; each shader reads parameter "x" as uniform u_x. A parameter
// that, once the filter has drawn, neither matched a uniform nor was read by the filter's own code is logged
// once (a misspelt name). Everything here runs on the main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/imagefilter/FilterContext.h"

class UIImage;
class FilterInput;

// What receives frames: a filter, or a group's initial filters.
class FilterInput {
public:
    virtual ~FilterInput() = default;
    // A new frame at `index` (0 or 1). The filter renders once every input has one.
    virtual void newFrameReady(const FilterFramebufferPtr& frame, int index) = 0;
    virtual int inputCount() const { return 1; }
};

// What sends frames on: sources and filters.
class FilterOutput {
public:
    virtual ~FilterOutput() = default;

    // Frames go to `target` at its input `index`; the target is held until removed.
    virtual void addTarget(const std::shared_ptr<FilterInput>& target, int index = 0);
    virtual void removeTarget(const std::shared_ptr<FilterInput>& target);
    virtual void removeAllTargets();
    std::size_t targetCount() const { return targets_.size(); }

    // Keeps the next frame this output gives so that imageFromCurrentFramebuffer can read it.
    virtual void useNextFrameForImageCapture() { captureNext_ = true; }
    // The captured frame as a new image (premultiplied RGBA); nil, logged, when none was captured.
    virtual std::shared_ptr<UIImage> imageFromCurrentFramebuffer();

protected:
    // Hands a finished frame to the targets (and keeps it when capture was asked for).
    void sendFrame(const FilterFramebufferPtr& frame);
    bool capturesNextFrame() const { return captureNext_; }
    // The one target and its input index, when there is exactly one.
    std::pair<std::shared_ptr<FilterInput>, int> soleTarget() const {
        return targets_.size() == 1 ? std::pair(targets_[0].input, targets_[0].index)
                                    : std::pair(std::shared_ptr<FilterInput>(), 0);
    }

private:
    struct Target {
        std::shared_ptr<FilterInput> input;
        int index;
    };
    std::vector<Target> targets_;
    bool captureNext_ = false;
    FilterFramebufferPtr captured_;
};

// A still picture: uploaded once, sent to its targets at each processImage.
class StillPicture : public FilterOutput {
public:
    // nullptr, logged, for a nil image.
    static std::shared_ptr<StillPicture> create(const std::shared_ptr<UIImage>& image);
    explicit StillPicture(std::shared_ptr<UIImage> image) : image_(std::move(image)) {}

    const std::shared_ptr<UIImage>& image() const { return image_; }
    // Sends the picture through its targets now; false when it could not be uploaded.
    bool processImage();

private:
    std::shared_ptr<UIImage> image_;
    FilterFramebufferPtr frame_;
};

// A filter of one or two inputs: parameters, targets and the one-shot filtering of an image.
class ImageFilter : public FilterOutput,
                    public FilterInput,
                    public std::enable_shared_from_this<ImageFilter> {
public:
    explicit ImageFilter(std::string name, int inputs = 1) : name_(std::move(name)), inputs_(inputs) {}

    // The operation's name, e.g. "saturation".
    const std::string& name() const { return name_; }
    int inputCount() const override { return inputs_; }

    void setFloat(const std::string& parameter, float value) { parameters_[parameter] = {value}; }
    void setVector(const std::string& parameter, std::vector<float> values) {
        parameters_[parameter] = std::move(values);
    }
    // 0 (or empty) for a parameter never set. Reading a parameter counts as using it.
    float floatValue(const std::string& parameter) const;
    std::vector<float> vectorValue(const std::string& parameter) const;
    const std::map<std::string, std::vector<float>>& parameters() const { return parameters_; }
    bool hasParameter(const std::string& parameter) const;
    // A pass found a uniform for the parameter.
    void markParameterUsed(const std::string& parameter) const { usedParameters_.insert(parameter); }
    // Logs each parameter nothing has used so far, once per name for the filter's lifetime. Called after
    // the filter has drawn.
    void reportUnusedParameters();

    // A picture the operation reads besides its inputs (a lookup table, a tile set), as sampler `sampler`.
    void setAuxiliaryImage(const std::string& sampler, std::shared_ptr<UIImage> image);
    const std::map<std::string, std::shared_ptr<UIImage>>& auxiliaryImages() const { return auxiliary_; }

    // Renders every frame to this size (pixels) instead of the input's; {0, 0} follows the input.
    void forceProcessingAtSize(int width, int height) {
        forcedWidth_ = width;
        forcedHeight_ = height;
    }
    int forcedWidth() const { return forcedWidth_; }
    int forcedHeight() const { return forcedHeight_; }

    // An input that keeps its last frame for every later render (a map made once, like the Voronoi one):
    // the filter then renders whenever the other inputs have new frames.
    void setInputKept(int index, bool kept);
    bool isInputKept(int index) const;

    // Filters `image` once: a still picture of it goes to every input that is not kept, and the result comes
    // back as a new image of the input's scale. nil, logged, for a nil image or when filtering fails.
    std::shared_ptr<UIImage> imageByFilteringImage(const std::shared_ptr<UIImage>& image);

    void newFrameReady(const FilterFramebufferPtr& frame, int index) override;

protected:
    // Draws the frame from the inputs (input 1 may be null for a one-input filter); nullptr on failure.
    virtual FilterFramebufferPtr render(const std::vector<FilterFramebufferPtr>& inputs) = 0;

private:
    std::string name_;
    int inputs_;
    std::map<std::string, std::vector<float>> parameters_;
    mutable std::set<std::string> usedParameters_;
    std::set<std::string> reportedParameters_;
    std::map<std::string, std::shared_ptr<UIImage>> auxiliary_;
    int forcedWidth_ = 0;
    int forcedHeight_ = 0;
    std::vector<FilterFramebufferPtr> frames_ = std::vector<FilterFramebufferPtr>(2);
    std::vector<bool> fresh_ = std::vector<bool>(2, false);
    std::vector<bool> kept_ = std::vector<bool>(2, false);
};

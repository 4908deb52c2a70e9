#pragma once
// A filter made of passes: each pass is a fragment shader drawn over the whole picture into a new
// framebuffer, reading the previous pass's output. A pass may instead finish a reduction on the CPU
// (a histogram, an average, a line search), reading the previous output back and giving a new picture.
//
// What a fragment shader sees (besides the prelude's helpers, see FilterContext::fragmentPrelude):
//   v_uv                 this pixel's texture coordinate, (0, 0) the top left of the picture
//   u_input0             the previous pass's output (the filter's input 0 for the first pass)
//   u_input1             the filter's input 1 (two-input filters)
//   u_source             the filter's input 0, whatever the pass
//   u_previous           a kept frame (temporal filters, see setKeptPass)
//   u_texel              1 / the pixel size of u_input0; u_size its pixel size; u_outputSize the pass's
//   u_<parameter>        each parameter of the filter (1 to 4 floats: float to vec4, 9: mat3, 16: mat4)
//   <sampler>            each auxiliary image, by the name it was set under

#include <functional>

#include "platform/imagefilter/ImageFilter.h"

class GLProgram;
class ShaderFilter;

// Sets the uniforms a pass computes from the filter's parameters.
class PassUniforms {
public:
    // `suffix` follows every uniform name: a pass drawn in one with others has its names made its own.
    explicit PassUniforms(const GLProgram& program, std::string suffix = {})
        : program_(program), suffix_(std::move(suffix)) {}
    void set(const std::string& uniform, float value) const;
    void set(const std::string& uniform, float x, float y) const;
    // A vec2, vec3 or vec4 from 2, 3 or 4 floats.
    void setVector(const std::string& uniform, const std::vector<float>& values) const;
    // A float array.
    void setArray(const std::string& uniform, const std::vector<float>& values) const;

private:
    int location(const std::string& uniform) const;

    const GLProgram& program_;
    std::string suffix_;
};

// The grid of a pass drawn a block at a time: the edges of its columns and of its rows in output pixels,
// from 0 to the output's side (rows from the top), one more edge than blocks.
struct FilterBlocks {
    std::vector<int> columns;
    std::vector<int> rows;
};

struct FilterPass {
    std::string key;      // the program's cache key, unique per shader source
    std::string fragment; // the fragment shader after the prelude; empty for a CPU stage
    // Output size relative to the pass's input (e.g. 0.25 for a quarter-size pass).
    float scale = 1;
    std::function<void(const ShaderFilter&, const PassUniforms&)> uniforms;
    // A CPU stage: changes the previous output's pixels (premultiplied RGBA, top row first) in place.
    std::function<void(ShaderFilter&, std::vector<std::uint8_t>&, int width, int height)> cpu;
    // A shader made for the filter's current parameters (key and fragment), used instead of the two above:
    // e.g. a blur with its taps written out for its radius. Each key is compiled once.
    std::function<std::pair<std::string, std::string>(const ShaderFilter&)> build;
    // The output's pixel size from the filter and the pass input's size (instead of `scale`).
    std::function<std::pair<int, int>(const ShaderFilter&, int width, int height)> size;
    // A pass whose output is one colour over each block of a grid (a pixellation): the grid for the pass's
    // input and output sizes. The shader is drawn at one pixel a block (u_outputSize the grid's columns and
    // rows, u_size the input's size) and each block is then filled with its pixel's colour: on a CPU
    // rasteriser a fill a block costs far less than the shader over every pixel.
    std::function<FilterBlocks(const ShaderFilter&, int inputWidth, int inputHeight, int width, int height)>
        blocks;
    // Sample the inputs nearest instead of linear (exact texel reads for shaders that step by texels).
    bool nearest = false;
    // A per-pixel pass's `vec4 apply(vec4 c)` and what it declares (see FilterShaderSupport::colourPass),
    // where it reads nothing but its own pixel and its uniforms.
    // Filters whose frames go straight from one such pass into the next draw them as one pass: on a CPU
    // rasteriser a pass over the picture costs far more than the colour arithmetic it carries.
    std::string colourBody;
};

class ShaderFilter : public ImageFilter {
public:
    ShaderFilter(std::string name, std::vector<FilterPass> passes, int inputs = 1)
        : ImageFilter(std::move(name), inputs), passes_(std::move(passes)) {}

    // A one-pass filter from a fragment shader source (a custom effect); nullptr, logged, when it does not
    // compile.
    static std::shared_ptr<ShaderFilter> createWithFragmentShader(const std::string& key,
                                                                  const std::string& fragmentSource);

    const std::vector<FilterPass>& passes() const { return passes_; }

    // Runs before each frame's passes (tables the CPU derives from parameters, e.g. a tone curve).
    void setPrepare(std::function<void(ShaderFilter&)> prepare) { prepare_ = std::move(prepare); }

    // Temporal filters: the output of pass `index` is kept and given to the next frame as u_previous
    // (-1: keep nothing, -2: keep the filter's input 0 itself).
    void setKeptPass(int index) { keptPass_ = index; }
    bool hasPreviousFrame() const { return previous_ != nullptr; }

    // A one-pass per-pixel filter whose only target is a filter starting with a per-pixel pass hands its
    // input on with its colour step, and the target draws both in its first pass; nothing is left between
    // them to read back, and the picture is the same within rounding (the step keeps 8-bit colour between).
    void newFrameReady(const FilterFramebufferPtr& frame, int index) override;

protected:
    FilterFramebufferPtr render(const std::vector<FilterFramebufferPtr>& inputs) override;

private:
    // A per-pixel step handed on from an earlier filter, drawn before this filter's first pass.
    struct ColourStep {
        std::shared_ptr<ShaderFilter> filter;
        const FilterPass* pass;
    };
    // Whether this filter's first pass can take the steps of the filters before it.
    bool takesColourSteps() const;
    FilterFramebufferPtr drawPass(const FilterPass& pass, const FilterFramebufferPtr& in,
                                  const std::vector<FilterFramebufferPtr>& inputs, int width, int height,
                                  const std::vector<ColourStep>& before = {});
    FilterFramebufferPtr drawBlocks(const FilterPass& pass, const FilterFramebufferPtr& in,
                                    const std::vector<FilterFramebufferPtr>& inputs, int width, int height);

    std::vector<FilterPass> passes_;
    std::function<void(ShaderFilter&)> prepare_;
    int keptPass_ = -1;
    FilterFramebufferPtr previous_;
    std::map<std::string, std::pair<std::shared_ptr<UIImage>, FilterFramebufferPtr>> uploaded_;
    std::vector<ColourStep> handedOn_;    // for the frame being delivered now
    std::vector<std::uint8_t> blockRows_; // a band of a block pass's output, filled on the CPU
};

// Filters in a chain that act as one: frames go to the initial filters, and come out of the terminal one.
class FilterGroup : public ImageFilter {
public:
    FilterGroup() : ImageFilter("group") {}

    void addFilter(const std::shared_ptr<ImageFilter>& filter) { filters_.push_back(filter); }
    std::shared_ptr<ImageFilter> filterAtIndex(std::size_t index) const {
        return index < filters_.size() ? filters_[index] : nullptr;
    }
    std::size_t filterCount() const { return filters_.size(); }
    void setInitialFilters(std::vector<std::shared_ptr<ImageFilter>> filters) {
        initial_ = std::move(filters);
    }
    void setTerminalFilter(std::shared_ptr<ImageFilter> filter) { terminal_ = std::move(filter); }

    int inputCount() const override;
    void newFrameReady(const FilterFramebufferPtr& frame, int index) override;
    void addTarget(const std::shared_ptr<FilterInput>& target, int index = 0) override;
    void removeTarget(const std::shared_ptr<FilterInput>& target) override;
    void removeAllTargets() override;
    void useNextFrameForImageCapture() override;
    std::shared_ptr<UIImage> imageFromCurrentFramebuffer() override;

protected:
    FilterFramebufferPtr render(const std::vector<FilterFramebufferPtr>&) override { return nullptr; }

private:
    std::vector<std::shared_ptr<ImageFilter>> filters_;
    std::vector<std::shared_ptr<ImageFilter>> initial_;
    std::shared_ptr<ImageFilter> terminal_;
};

/*
 * Runs image filters as sequences of GLES2 shader passes, each pass drawing a quad into a new
 * framebuffer that the next pass reads. A frame enters through newFrameReady, which either lets
 * the base class process it or, when the filter is a single plain colour step feeding one suitable
 * filter, hands the untouched frame and the step on to that filter. The receiver's render then
 * joins the waiting steps with its own first pass in one shader, where a suffix per step keeps
 * names apart. A pass may instead run on the CPU, or be drawn at one pixel a block and enlarged.
 * Filter groups do no drawing themselves: frames go to their initial filters, and results and
 * targets belong to the terminal one.
 */
#include "platform/imagefilter/ShaderFilter.h"

#include <GLES2/gl2.h>
#include <cctype>
#include <cmath>
#include <cstring>
#include <regex>
#include <set>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/gl/GLProgram.h"
#include "platform/graphics/UIImage.h"

// In a joined shader the uniforms carry the step's suffix, so a callback asks for the plain name
// and still reaches its own step's copy.
int PassUniforms::location(const std::string& uniform) const {
    return program_.uniformLocation(suffix_.empty() ? uniform : uniform + suffix_);
}

void PassUniforms::set(const std::string& uniform, float value) const {
    glUniform1f(location(uniform), value);
}

void PassUniforms::set(const std::string& uniform, float x, float y) const {
    glUniform2f(location(uniform), x, y);
}

// A vector of any length other than 2, 3 or 4 sets nothing, and the uniform keeps the value it
// had.
void PassUniforms::setVector(const std::string& uniform, const std::vector<float>& v) const {
    int at = location(uniform);
    if (v.size() == 2) glUniform2f(at, v[0], v[1]);
    if (v.size() == 3) glUniform3f(at, v[0], v[1], v[2]);
    if (v.size() == 4) glUniform4f(at, v[0], v[1], v[2], v[3]);
}

void PassUniforms::setArray(const std::string& uniform, const std::vector<float>& values) const {
    glUniform1fv(location(uniform), GLsizei(values.size()), values.data());
}

// The program is requested here, before any frame arrives, so that source that yields no program
// gives the caller nullptr at creation rather than a failed render later.
std::shared_ptr<ShaderFilter> ShaderFilter::createWithFragmentShader(const std::string& key,
                                                                     const std::string& fragmentSource) {
    FilterContext::Scope scope;
    if (!scope.ok() || !FilterContext::shared().program(key, fragmentSource)) return nullptr;
    FilterPass pass;
    pass.key = key;
    pass.fragment = fragmentSource;
    return std::make_shared<ShaderFilter>(key, std::vector<FilterPass>{pass});
}

namespace {

// A null frame leaves the unit with no texture and returns before the parameters are touched.
// Filtering is a property of the texture, not of the unit, so it is set again at each bind: one
// pass may read a frame with nearest and the next with linear.
void bindFilterTexture(int unit, const FilterFramebufferPtr& frame, bool nearest) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, frame ? frame->texture() : 0);
    if (!frame) return;
    GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// The number of values picks the GL call, so 4, 9 and 16 values always go to a vec4, mat3 or mat4.
// A float array of such a length has to be set from the pass's uniforms callback with setArray.
void setParameterUniform(const ImageFilter& filter, const GLProgram& program, const std::string& name,
                         const std::vector<float>& v, const std::string& suffix) {
    int location = program.uniformLocation("u_" + name + suffix);
    // The name is marked as used only once a shader has it, which is what lets render report
    // misnamed parameters after the last pass.
    if (location < 0) return;
    filter.markParameterUsed(name);
    switch (v.size()) {
    case 1:
        glUniform1f(location, v[0]);
        break;
    case 2:
        glUniform2f(location, v[0], v[1]);
        break;
    case 3:
        glUniform3f(location, v[0], v[1], v[2]);
        break;
    case 4:
        glUniform4f(location, v[0], v[1], v[2], v[3]);
        break;
    case 9:
        // GLES2 accepts only GL_FALSE for transpose, so the values must come in column-major
        // order.
        glUniformMatrix3fv(location, 1, GL_FALSE, v.data());
        break;
    case 16:
        glUniformMatrix4fv(location, 1, GL_FALSE, v.data());
        break;
    default:
        glUniform1fv(location, GLsizei(v.size()), v.data());
        break;
    }
}

bool isColourStep(const FilterPass& pass) {
    return !pass.colourBody.empty() && !pass.cpu && !pass.build;
}

// A colour step's body with the names it declares (its functions, constants, variables) and its uniforms
// given `suffix`, so that steps drawn in one shader keep to their own. Swizzles (after a '.') stay.
std::string colourStepWithOwnNames(const std::string& body, const std::string& suffix) {
    // Matches a type, a name and then one of ( = ; [ characters. With suffix _s0, "vec4 apply(vec4
    // c) { return c * u_gain; }" becomes "vec4 apply_s0(vec4 c) { return c * u_gain_s0; }": the
    // parameter c is followed by a closing bracket, so it keeps its name, which is harmless inside
    // its function.
    static const std::regex declared(
        R"(\b(?:float|int|bool|void|[bi]?vec[234]|mat[234])\s+([A-Za-z_]\w*)\s*[\(=;\[])");
    std::set<std::string> own;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), declared); it != std::sregex_iterator();
         ++it)
        own.insert((*it)[1].str());
    static const std::regex identifier(R"([A-Za-z_]\w*)");
    std::string out;
    std::size_t copied = 0;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), identifier); it != std::sregex_iterator();
         ++it) {
        const std::size_t at = std::size_t(it->position());
        const std::string name = it->str();
        bool member = at > 0 && body[at - 1] == '.';
        // In a literal such as 1e5 the identifier pattern finds "e5"; the digit before it shows
        // that it is part of a number.
        bool number = at > 0 && std::isdigit(static_cast<unsigned char>(body[at - 1]));
        if (member || number || !(own.count(name) || name.starts_with("u_"))) continue;
        // Copies everything since the last renamed name, this one included, so skipped identifiers
        // pass through unchanged.
        out.append(body, copied, at + name.size() - copied);
        out += suffix;
        copied = at + name.size();
    }
    out.append(body, copied);
    return out;
}

// Rows of a block pass's output filled on the CPU and uploaded at a time: about 1 MB of a 3840-pixel row.
constexpr int kBlockFillRows = 64;

// Fills the output of a block pass with its blocks' colours (`colours`: one RGBA pixel a block, top row
// first) and uploads it, a band of rows at a time: on a CPU rasteriser a quad a block costs the shader's work
// at every pixel, and rows copied cost little more than the upload itself. `rows` holds a band between
// frames.
void fillBlocks(const FilterBlocks& grid, const std::vector<std::uint8_t>& colours, int width, int height,
                std::vector<std::uint8_t>& rows) {
    // The grid holds edges, not blocks: columns {0, 10, 20} describe two blocks. The list must not
    // be empty, or the unsigned subtraction would wrap; drawBlocks checks this beforehand.
    const std::size_t rowBytes = std::size_t(width) * 4, columns = grid.columns.size() - 1;
    rows.resize(rowBytes * std::size_t(std::min(height, kBlockFillRows)));
    // Rows of four-byte pixels are always a multiple of 4 long, so this alignment adds no padding
    // between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    int filled = 0; // rows of the band filled so far, from `bandTop`
    int bandTop = 0;
    for (std::size_t row = 0; row + 1 < grid.rows.size(); ++row) {
        // The first pixel row of this block row, then copies of it.
        std::uint8_t* first = nullptr;
        // The last row edge must equal height, since the final, partly filled band is only
        // uploaded when y + 1 reaches it. Likewise the columns must span the width, or bytes of an
        // earlier band would show through.
        for (int y = grid.rows[row]; y < grid.rows[row + 1]; ++y) {
            std::uint8_t* at = rows.data() + std::size_t(filled) * rowBytes;
            if (first) {
                std::memcpy(at, first, rowBytes);
            } else {
                for (std::size_t column = 0; column < columns; ++column) {
                    const std::uint8_t* c = colours.data() + (row * columns + column) * 4;
                    for (int x = grid.columns[column]; x < grid.columns[column + 1]; ++x)
                        std::memcpy(at + std::size_t(x) * 4, c, 4);
                }
                first = at;
            }
            // With a height of 100 the first upload covers rows 0 to 63 and the second starts at
            // 64 with the remaining 36. A block row cut by a band's end has its first pixel row
            // built again in the next band.
            if (++filled == kBlockFillRows || y + 1 == height) {
                // Writes to whichever texture is bound on the active unit, so the caller must bind
                // the output first.
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, bandTop, width, filled, GL_RGBA, GL_UNSIGNED_BYTE,
                                rows.data());
                bandTop += filled;
                filled = 0;
                first = nullptr; // the band's memory is written anew
            }
        }
    }
}

// Used both when the shader source is written and when its uniforms are set; the two must agree or
// the lookups find nothing.
std::string colourStepSuffix(std::size_t step) {
    return "_s" + std::to_string(step);
}

} // namespace

// Tells whether earlier colour steps may be joined to the first pass. A kept input or output needs
// a real frame to hold on to, and a forced size needs a draw of its own, so these rule it out.
// keptPass_ is -1 when nothing is kept.
bool ShaderFilter::takesColourSteps() const {
    return inputCount() == 1 && !isInputKept(0) && !passes_.empty() && isColourStep(passes_[0]) &&
           keptPass_ == -1 && forcedWidth() == 0 && forcedHeight() == 0;
}

// For a chain A, B, C of single colour steps, A passes {A} to B, B passes {A, B} to C, and C draws
// the three in one go. Handing on skips this filter's own framebuffer, so it is refused when a
// capture is pending, when there are auxiliary images or a prepare callback, or when the target is
// not the only one.
void ShaderFilter::newFrameReady(const FilterFramebufferPtr& frame, int index) {
    auto [target, targetIndex] = soleTarget();
    auto next = std::dynamic_pointer_cast<ShaderFilter>(target);
    const bool handOn = next && targetIndex == 0 && next.get() != this && frame && index == 0 &&
                        passes_.size() == 1 && takesColourSteps() && !prepare_ && auxiliaryImages().empty() &&
                        !capturesNextFrame() && next->takesColourSteps();
    if (!handOn) {
        ImageFilter::newFrameReady(frame, index);
        // Steps belong to one frame; left here they would be applied again to the next.
        handedOn_.clear();
        return;
    }
    std::vector<ColourStep> steps = std::move(handedOn_);
    handedOn_.clear();
    // The step holds a raw pointer into passes_, which stays valid because the shared pointer
    // beside it keeps this filter alive. The filter must therefore be owned by a shared_ptr, and
    // passes_ must not change while the frame travels.
    steps.push_back({std::static_pointer_cast<ShaderFilter>(shared_from_this()), &passes_[0]});
    // The steps must be in place before the call below, which either draws them or moves them
    // further along.
    next->handedOn_ = std::move(steps);
    next->newFrameReady(frame, 0);
    next->handedOn_.clear();
}

FilterFramebufferPtr ShaderFilter::drawPass(const FilterPass& pass, const FilterFramebufferPtr& in,
                                            const std::vector<FilterFramebufferPtr>& inputs, int width,
                                            int height, const std::vector<ColourStep>& before) {
    auto& context = FilterContext::shared();
    // A CPU pass returns a frame of the input's size and ignores the requested width and height.
    if (pass.cpu) {
        auto pixels = in->readPixels();
        pass.cpu(*this, pixels, in->width(), in->height());
        return context.framebufferWithPixels(in->width(), in->height(), pixels.data());
    }
    if (pass.blocks && before.empty()) return drawBlocks(pass, in, inputs, width, height);
    std::shared_ptr<GLProgram> program;
    if (!before.empty()) {
        // Steps with keys a and b before a pass with key c give "steps:a:b:c", so the order of the
        // filters is part of the program's identity.
        std::string key = "steps";
        for (const auto& step : before)
            key += ":" + step.pass->key;
        key += ":" + pass.key;
        // The source is written once per run of steps; later frames find the program by its key.
        static std::set<std::string> written;
        // Stays empty after the first time a key is seen; the lookup then rests on the key alone.
        std::string fragment;
        if (written.insert(key).second) {
            // The steps in order, each from the 8-bit premultiplied colour the one before would have left.
            std::string main = "void main() {\n    vec4 c = straight(v_uv);\n";
            for (std::size_t i = 0; i <= before.size(); ++i) {
                fragment += colourStepWithOwnNames(
                    i < before.size() ? before[i].pass->colourBody : pass.colourBody, colourStepSuffix(i));
                main += "    c = clamp(apply" + colourStepSuffix(i) + "(c), 0.0, 1.0);\n";
                // Repeats the rounding a framebuffer between the steps would have done: 0.5
                // becomes floor(128.0) / 255, about 0.502. The last step needs none, as the real
                // framebuffer rounds it.
                if (i < before.size()) main += "    c = unpremul(floor(premul(c) * 255.0 + 0.5) / 255.0);\n";
            }
            fragment += main + "    gl_FragColor = premul(c);\n}\n";
        }
        program = context.program(key, fragment);
    } else {
        // build runs on every draw, and its key finds the program, so the key has to change
        // whenever the generated source does.
        program =
            pass.build
                ? std::apply([&](const std::string& key,
                                 const std::string& fragment) { return context.program(key, fragment); },
                             pass.build(*this))
                : context.program(pass.key, pass.fragment);
    }
    if (!program) return nullptr;
    auto out = context.framebuffer(width, height);
    if (!out) return nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, out->framebuffer());
    glViewport(0, 0, width, height);
    // The shader's output must replace what the target held, alpha included, not mix with it.
    glDisable(GL_BLEND);
    program->use();
    // Unit 0 holds the previous pass's result, 1 the second input if there is one, 2 the filter's
    // first input and 3 the kept frame. Auxiliary images follow from 4, so another fixed sampler
    // would have to move that start.
    bindFilterTexture(0, in, pass.nearest);
    bindFilterTexture(1, inputs.size() > 1 ? inputs[1] : nullptr, pass.nearest);
    bindFilterTexture(2, inputs[0], pass.nearest);
    bindFilterTexture(3, previous_, false);
    glUniform1i(program->uniformLocation("u_input0"), 0);
    glUniform1i(program->uniformLocation("u_input1"), 1);
    glUniform1i(program->uniformLocation("u_source"), 2);
    glUniform1i(program->uniformLocation("u_previous"), 3);
    int unit = 4;
    for (const auto& [sampler, entry] : uploaded_) {
        bindFilterTexture(unit, entry.second, false);
        glUniform1i(program->uniformLocation(sampler), unit++);
    }
    // Texel size refers to the frame being read, not the one drawn: an input 200 pixels wide gives
    // 0.005 whatever the output size.
    glUniform2f(program->uniformLocation("u_texel"), 1.0f / float(in->width()), 1.0f / float(in->height()));
    glUniform2f(program->uniformLocation("u_size"), float(in->width()), float(in->height()));
    glUniform2f(program->uniformLocation("u_outputSize"), float(width), float(height));
    // The last round, with i equal to before.size(), is this filter's own pass; the earlier ones
    // take parameters and callbacks from the filters that handed their steps on.
    for (std::size_t i = 0; i <= before.size(); ++i) {
        const ShaderFilter& filter = i < before.size() ? *before[i].filter : *this;
        const FilterPass& step = i < before.size() ? *before[i].pass : pass;
        const std::string suffix = before.empty() ? std::string() : colourStepSuffix(i);
        for (const auto& [name, values] : filter.parameters())
            setParameterUniform(filter, *program, name, values, suffix);
        // Runs after the parameters, so a callback can override a uniform that a parameter has
        // just set.
        if (step.uniforms) step.uniforms(filter, PassUniforms(*program, suffix));
    }
    context.drawQuad();
    glActiveTexture(GL_TEXTURE0);
    return out;
}

// Draws one pixel per block, reads those back and spreads them over the full output on the CPU.
// For a 100 by 60 output in 10-pixel blocks the grid has 11 and 7 edges, and the shader runs on
// just 10 by 6 pixels.
FilterFramebufferPtr ShaderFilter::drawBlocks(const FilterPass& pass, const FilterFramebufferPtr& in,
                                              const std::vector<FilterFramebufferPtr>& inputs, int width,
                                              int height) {
    const FilterBlocks grid = pass.blocks(*this, in->width(), in->height(), width, height);
    const int columns = int(grid.columns.size()) - 1, rows = int(grid.rows.size()) - 1;
    if (columns < 1 || rows < 1) return nullptr;
    FilterPass perBlock = pass;
    // Without this drawPass would call drawBlocks again without end.
    perBlock.blocks = nullptr;
    auto colours = drawPass(perBlock, in, inputs, columns, rows);
    if (!colours) return nullptr;
    std::vector<std::uint8_t> pixels;
    colours->readPixels(pixels);
    auto out = FilterContext::shared().framebuffer(width, height);
    if (!out) return nullptr;
    glBindTexture(GL_TEXTURE_2D, out->texture());
    fillBlocks(grid, pixels, width, height, blockRows_);
    return out;
}

FilterFramebufferPtr ShaderFilter::render(const std::vector<FilterFramebufferPtr>& inputs) {
    auto& context = FilterContext::shared();
    // Comes before images and parameters are read, so that what the callback changes applies to
    // this same frame.
    if (prepare_) prepare_(*this);
    // Auxiliary pictures are uploaded once per image set.
    for (const auto& [sampler, image] : auxiliaryImages()) {
        auto& entry = uploaded_[sampler];
        // After a failed upload the second member is null, so the next frame tries again even with
        // the same image.
        if (entry.first == image && entry.second) continue;
        entry = {image, context.framebufferWithPixels(image->pixelWidth(), image->pixelHeight(),
                                                      image->pixels().data())};
        if (!entry.second) return nullptr;
    }
    // On the first frame there is no earlier input, so the current one stands in. With a kept pass
    // instead, unit 3 has no texture until that pass has been drawn once.
    if (keptPass_ == -2 && !previous_) previous_ = inputs[0];
    const std::vector<ColourStep> before = std::move(handedOn_);
    handedOn_.clear();
    FilterFramebufferPtr current = inputs[0];
    for (std::size_t i = 0; i < passes_.size(); ++i) {
        const auto& pass = passes_[i];
        bool last = i + 1 == passes_.size();
        // Rounds to the nearest pixel but not below 1: 101 at scale 0.5 gives 51, and 3 at scale
        // 0.1 would give 0 and becomes 1.
        int width = std::max(1, int(std::lround(float(current->width()) * pass.scale)));
        int height = std::max(1, int(std::lround(float(current->height()) * pass.scale)));
        // A size callback overrides the scale, and a forced size overrides both, though only on
        // the last pass and only if both dimensions are set.
        if (pass.size) std::tie(width, height) = pass.size(*this, current->width(), current->height());
        if (last && forcedWidth() > 0 && forcedHeight() > 0) {
            width = forcedWidth();
            height = forcedHeight();
        }
        // Handed-on steps act on the incoming frame, so only the first pass takes them; repeating
        // them later would apply the colours twice.
        auto next =
            drawPass(pass, current, inputs, width, height, i == 0 ? before : std::vector<ColourStep>{});
        if (!next) return nullptr;
        current = next;
        // Passes after this one already see the new frame as u_previous; this pass and those
        // before it saw the last frame's.
        if (int(i) == keptPass_) previous_ = current;
    }
    // Replaced only after the loop, so that every pass compares against the preceding frame's
    // input.
    if (keptPass_ == -2) previous_ = inputs[0];
    // Every pass has drawn and read what it needs: a parameter none took is misnamed.
    for (const auto& step : before)
        step.filter->reportUnusedParameters();
    reportUnusedParameters();
    return current;
}

// The group needs as many inputs as its most demanding initial filter, and at least 1 even when it
// has none.
int FilterGroup::inputCount() const {
    int count = 1;
    for (const auto& f : initial_)
        count = std::max(count, f->inputCount());
    return count;
}

void FilterGroup::newFrameReady(const FilterFramebufferPtr& frame, int index) {
    // A one-input filter gets index 0 only, while a two-input filter beside it also receives index
    // 1.
    for (const auto& f : initial_)
        if (index < f->inputCount()) f->newFrameReady(frame, index);
}

void FilterGroup::addTarget(const std::shared_ptr<FilterInput>& target, int index) {
    // Targets are attached to the terminal filter itself, so it must be set first: without one the
    // call does nothing, and setting it later does not bring the target back.
    if (terminal_) terminal_->addTarget(target, index);
}

void FilterGroup::removeTarget(const std::shared_ptr<FilterInput>& target) {
    if (terminal_) terminal_->removeTarget(target);
}

void FilterGroup::removeAllTargets() {
    if (terminal_) terminal_->removeAllTargets();
}

void FilterGroup::useNextFrameForImageCapture() {
    // Capture has to be requested on the filter whose framebuffer imageFromCurrentFramebuffer
    // later reads, which is the terminal one.
    if (terminal_) terminal_->useNextFrameForImageCapture();
}

std::shared_ptr<UIImage> FilterGroup::imageFromCurrentFramebuffer() {
    if (!terminal_) {
        TLOG_ERROR("Filter group without a terminal filter");
        return nullptr;
    }
    return terminal_->imageFromCurrentFramebuffer();
}

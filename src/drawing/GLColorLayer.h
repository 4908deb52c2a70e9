#pragma once
// The colour layer of the flavour-B colour canvases (the colour painting and hair-colour canvases): an RGBA
// texture of the backing size behind its own framebuffer, into which runs of brush stamps are drawn with a
// stamp program. The owner makes its context current around every call and deletes the names in it.
//
//     layer.resize(backingWidth, backingHeight); layer.reset();
//     if (layer.setupStamps(*shader, brush.get(), ...)) layer.renderLine(points, size);

#include <cstddef>

class GLTexture;
class StampPaintShader;
class UIColor;

class GLColorLayer {
public:
    // A new empty texture of that size (linear, clamped) attached to the framebuffer, which is made once.
    void resize(int width, int height);
    // Every pixel transparent black.
    void reset();
    // Binds the layer, the program and the brush (unit 0) and sets the stamps' matrix (the layer's pixels,
    // scaled by `scale`), colour (premultiplied), side (scale x size) and erase switch. False, and nothing is
    // drawn until the next set-up, without the program or the brush.
    bool setupStamps(const StampPaintShader* shader, const GLTexture* brush, double scale,
                     const UIColor& color, double size, bool erase);
    // A stamp at each (x, y) float pair of `points` (`size` bytes, layer pixels) with the last set-up.
    void renderLine(const float* points, std::size_t size);
    void deleteNames();

    unsigned int framebuffer() const { return framebuffer_; }
    unsigned int texture() const { return texture_; }

private:
    unsigned int framebuffer_ = 0;
    unsigned int texture_ = 0;
    unsigned int vertexbuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
    // The stamps being drawn (setupStamps to renderLine); nullptr when nothing may be drawn.
    const StampPaintShader* shader_ = nullptr;
    bool erase_ = false;
    float scale_ = 1;
    float pixelSize_ = 0;
};

#pragma once
// What a brush canvas subclass provides (it is its own data source): its programs and layers, how it draws
// a stroke, and the texture it presents. It implements exactly one drawing flavour:
//   A: fullControledPaint alone (it draws each live segment and records its points itself);
//   B: setupRenderBuffer with renderLineWithData (the canvas interpolates and records).
// The respondsTo... answers say which optional methods it has, as the platform's respondsToSelector.

#include <cstddef>
#include <memory>

class CVPixelBuffer;
class GLPaintingInfo;

class GLBaseViewDataSource {
public:
    virtual ~GLBaseViewDataSource() = default;

    // Once, at the first redraw, with the render buffers made and the context current.
    virtual void setupShaders() = 0;
    // At every redraw, after the view render buffer was rebuilt: every layer at the backing size.
    virtual void resizeRenderBuffer() = 0;
    // At the start of every replay: every layer empty.
    virtual void resetRenderBuffer() = 0;
    // At every presentation, before the quad pass: compose the layers into the presented texture.
    virtual void beforePresentRenderbuffer() = 0;
    virtual unsigned int viewFBORenderTarget() = 0;
    virtual unsigned int viewFBORenderTexture() = 0;
    // A pixel buffer holding the presented picture, or nullptr to read the view render buffer.
    virtual std::shared_ptr<CVPixelBuffer> snapshotBuffer() = 0;
    // Adds the subclass's fields to a new stroke.
    virtual void initPaintingInfo(GLPaintingInfo& info) = 0;
    // Draws a whole stroke with its own settings, scaled by the canvas's brushScale over the stroke's.
    virtual void drawPaintingInfo(const GLPaintingInfo& info) = 0;

    // Optional: flavour B.
    virtual bool respondsToSetupRenderBuffer() const { return false; }
    virtual void setupRenderBuffer() {}
    virtual bool respondsToRenderLineWithData() const { return false; }
    // `points`: (x, y) float pairs in backing pixels; `size`: their byte count.
    virtual void renderLineWithData(const float* points, std::size_t size) { (void)points, (void)size; }
    // Optional: flavour A.
    virtual bool respondsToFullControledPaint() const { return false; }
    virtual void fullControledPaint() {}
};

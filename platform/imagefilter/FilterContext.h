#pragma once
// The OpenGL ES context every image filter draws in, with what lives as long as it: the compiled shader
// programs (one per operation, compiled at first use) and a pool of framebuffers that filters hand back when
// they are done with a picture. The context is the library's own, so filtering works the same under a host
// window and headless; a FilterContext::Scope makes it current and puts back whatever was current before.
//
//     FilterContext::Scope scope;                 // our context current until the end of the block
//     auto program = FilterContext::shared().program("sepia", fragmentSource);

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GLProgram;

// A colour texture with its framebuffer, in picture row order (texture row 0 is the top of the picture).
// Borrowed from the context's pool; the last reference gives it back.
class FilterFramebuffer {
public:
    FilterFramebuffer(unsigned int framebuffer, unsigned int texture, int width, int height)
        : framebuffer_(framebuffer), texture_(texture), width_(width), height_(height) {}
    unsigned int framebuffer() const { return framebuffer_; }
    unsigned int texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The point scale of the picture it holds, passed on from the source image to the filtered one.
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }

    // Premultiplied RGBA, top row first. Needs the filter context current (a Scope).
    std::vector<std::uint8_t> readPixels() const;
    // The same into `pixels`, resized to fit (a buffer kept between frames is not allocated again).
    void readPixels(std::vector<std::uint8_t>& pixels) const;
    // The same as an image's storage, in a buffer from the PixelBufferPool that goes back to it once the
    // images holding it are gone.
    std::shared_ptr<const std::vector<std::uint8_t>> readPixelStorage() const;
    // Replaces the pixels (same size); needs the filter context current.
    void upload(const std::uint8_t* premultipliedRGBA) const;

private:
    unsigned int framebuffer_;
    unsigned int texture_;
    int width_;
    int height_;
    double scale_ = 1;
};

using FilterFramebufferPtr = std::shared_ptr<FilterFramebuffer>;

class FilterContext {
public:
    // The process's one filter context, made at first use (nullptr-safe: see isAvailable).
    static FilterContext& shared();

    // False, logged once, where no OpenGL ES 2 is to be had: every filter then gives nil.
    bool isAvailable() const { return available_; }

    // The GL state a pass changes, saved while the filters draw in a borrowed context.
    class BorrowedState {
    public:
        BorrowedState();
        ~BorrowedState();
        BorrowedState(const BorrowedState&) = delete;
        BorrowedState& operator=(const BorrowedState&) = delete;

    private:
        struct Saved;
        std::unique_ptr<Saved> saved_;
    };

    // Makes the filter context current for its lifetime and restores the previous context after. Where a
    // window's context of another API is current (no EGL switch is allowed then) the filters draw in that
    // context, and the scope restores the state they change instead.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        bool ok() const { return ok_; }

    private:
        bool ok_ = false;
        void* display_ = nullptr;
        void* draw_ = nullptr;
        void* read_ = nullptr;
        void* context_ = nullptr;
        bool switched_ = false;
        std::unique_ptr<BorrowedState> borrowed_;
    };

    // The program of `key`, compiled from the shared vertex shader and `fragmentSource` the first time the
    // key is asked for (later calls return the cached one whatever source they pass); nullptr, logged, when
    // it does not compile. Needs a Scope.
    std::shared_ptr<GLProgram> program(const std::string& key, const std::string& fragmentSource);
    // How many programs have been compiled so far.
    std::size_t programCount() const;

    // A framebuffer of that pixel size from the pool (contents undefined), nullptr for a bad size. Needs a
    // Scope.
    FilterFramebufferPtr framebuffer(int width, int height);
    // A framebuffer holding these premultiplied pixels (top row first). Needs a Scope.
    FilterFramebufferPtr framebufferWithPixels(int width, int height, const std::uint8_t* premultipliedRGBA);
    // Deletes the framebuffers waiting in the pool, for work that made large ones and is done (a filtered
    // movie's two pictures are 66 MB at 3840x2160); those still held go back to the pool as usual.
    void releasePooledFramebuffers();

    // Draws the full-picture quad: vertex attribute 0 is the position, 1 the texture coordinate (v_uv).
    void drawQuad() const;

    // The vertex shader every pass shares.
    static const char* vertexShader();
    // Declarations and helpers put before every fragment shader (see FilterShaders.h).
    static const char* fragmentPrelude();

    struct Impl;

private:
    FilterContext();
    void makeQuad();
    bool available_ = false;
    std::unique_ptr<Impl> impl_;
};

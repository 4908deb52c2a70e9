#pragma once
// How a stamp program combines a stamp with the layer under it. Where the driver offers
// GL_EXT_shader_framebuffer_fetch the program reads the layer and writes the result, with blending off;
// elsewhere the program writes the stamp and its pass blends it (source-over to paint, destination-out to
// erase), which gives the same picture. The choice is made once per process and logged once; tests force
// either path.

#include <optional>
#include <string>

class GLStampBlending {
public:
    enum class Path { FramebufferFetch, Blending };

    // The path of this process: the forced one, or what the current context offers (decided at the first
    // call, with a context current).
    static Path path();
    // Forces a path (nullopt: the driver decides again at the next call). For tests.
    static void forcePath(std::optional<Path> path);

    // Put before a stamp program's fragment source: defines STAMP_FRAMEBUFFER_FETCH on that path.
    static std::string fragmentPrefix();
    // Around a stamp draw: blending on (with the erase or paint equation) on the blending path, off on the
    // other. `end` leaves blending off.
    static void begin(bool erase);
    static void end();
};

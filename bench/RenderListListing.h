#pragma once
// Lists a frame's render list, a quad a line, for finding where a frame's fill goes (the benches print it
// with TAVIK_BENCH_LIST=1).

#include <cmath>
#include <cstdio>

#include "platform/gl/GLPixelTexture.h"
#include "platform/host/RenderList.h"

namespace benchlisting {

inline void printRenderList(const char* title, const RenderList& list) {
    std::printf("%s: %s\n", title, list.background() ? "cleared" : "no clear");
    for (const RenderCommand& c : list.commands()) {
        if (c.kind != RenderCommand::Kind::Quad) {
            std::printf("  command %d\n", int(c.kind));
            continue;
        }
        // The texels shown, to tell a picture drawn at its own size from a stretched or turned one.
        const CGRect& r = c.textureRect;
        const int w = c.texture ? c.texture->pixelWidth() : 0, h = c.texture ? c.texture->pixelHeight() : 0;
        std::printf("  quad %s %4dx%-4d at %7.1f %7.1f size %6.1f x %6.1f texels %6.1f x %6.1f%s alpha %.2f "
                    "mode %d%s%s\n",
                    c.texture ? "texture" : "solid  ", w, h, c.bounds.origin.x, c.bounds.origin.y,
                    c.bounds.size.width, c.bounds.size.height, std::fabs(r.size.width) * w,
                    std::fabs(r.size.height) * h, c.transform.b != 0 || c.transform.c != 0 ? " turned" : "",
                    c.alpha, int(c.blendMode), c.opaque ? " opaque" : "",
                    c.ramp   ? " ramp"
                    : c.flat ? " flat"
                             : "");
    }
}

} // namespace benchlisting

// Operations that move pixels: transforms, crops, pixellations and distortions. Positions are fractions of
// the picture; where a shape must stay round, y is scaled by the picture's aspect ratio (height / width).

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/graphics/UIImage.h"
#include "platform/imagefilter/FilterOperations.h"
#include "platform/imagefilter/FilterShaderSupport.h"

using namespace FilterShaderSupport;

namespace FilterOperations {

namespace {

// One pass with linear sampling, since `nearest` is left at false: these shaders read at computed
// positions that mostly fall between pixels. The key names both the filter and its pass.
std::shared_ptr<ShaderFilter> geometryFilter(const std::string& key, const std::string& fragment) {
    return std::make_shared<ShaderFilter>(key, std::vector<FilterPass>{shaderPass(key, fragment)});
}

// Inverts a 3 x 3 matrix given row by row; the identity when it is singular.
std::array<double, 9> invert3(const std::array<double, 9>& m) {
    double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                 m[2] * (m[3] * m[7] - m[4] * m[6]);
    // Tested before the division below. A matrix that flattens the plane has no inverse, and
    // transform3D then draws the picture as it was.
    if (std::abs(det) < 1e-12) return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double k = 1 / det;
    // The transposed cofactors over the determinant, again row by row. For diag(2, 2, 1) the
    // determinant is 4 and the result is diag(0.5, 0.5, 1).
    return {
        (m[4] * m[8] - m[5] * m[7]) * k, (m[2] * m[7] - m[1] * m[8]) * k, (m[1] * m[5] - m[2] * m[4]) * k,
        (m[5] * m[6] - m[3] * m[8]) * k, (m[0] * m[8] - m[2] * m[6]) * k, (m[2] * m[3] - m[0] * m[5]) * k,
        (m[3] * m[7] - m[4] * m[6]) * k, (m[1] * m[6] - m[0] * m[7]) * k, (m[0] * m[4] - m[1] * m[3]) * k};
}

// In aspect space both axes are measured in picture widths: on a 200 x 100 picture aspect() is
// 0.5, so y runs 0...0.5 and a circle there is round on screen. A position changed in that space
// must go back through fromAspect before it is sampled. sampleInside gives transparent outside the
// picture, where the other shaders clamp and so repeat the edge pixels.
const char* kAspectHelpers = R"(
float aspect() { return u_size.y / u_size.x; }
vec2 toAspect(vec2 uv) { return vec2(uv.x, uv.y * aspect()); }
vec2 fromAspect(vec2 p) { return vec2(p.x, p.y / aspect()); }
vec4 sampleInside(vec2 uv) {
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) return vec4(0.0);
    return texture2D(u_input0, uv);
}
)";

// The helpers go first because GLSL needs a function declared before its use.
std::string withAspect(const std::string& body) {
    return std::string(kAspectHelpers) + body;
}

// The edges of a pixellation's blocks across a side of `pixels`: a pixel belongs to the block its centre
// lies in, cells of `cell` (a fraction of the side) from the start, as a shader over every pixel places it.
std::vector<int> pixellateEdges(float cell, int pixels) {
    // The list starts with 0 and ends with `pixels`, so n blocks give n + 1 edges. With a cell of
    // 0.4 over 10 pixels, the centres 0.45 and 0.85 are the first in cells 1 and 2, which gives
    // {0, 4, 8, 10}: the last block is cut short by the picture's end.
    std::vector<int> edges{0};
    float block = 0;
    for (int p = 0; p < pixels; ++p) {
        const float at = std::floor(((float(p) + 0.5f) / float(pixels)) / cell);
        // Pixel 0 only sets the first block, as its edge is already in the list. Blocks are known
        // by their place in the list, so a cell that held no pixel centre would shift the number
        // of each one after it; pixellate keeps cells at least a pixel wide for this.
        if (p > 0 && at != block) edges.push_back(p);
        block = at;
    }
    edges.push_back(pixels);
    return edges;
}

} // namespace

std::shared_ptr<ShaderFilter> transform2D() {
    // Each output pixel reads where the inverse transform takes it, about the centre, in pixels.
    FilterPass pass = shaderPass("transform2D", withAspect(R"(
uniform vec4 u_inverse;
uniform vec2 u_inverseT;
void main() {
    vec2 p = (v_uv - 0.5) * u_size;
    vec2 q = vec2(u_inverse.x * p.x + u_inverse.z * p.y, u_inverse.y * p.x + u_inverse.w * p.y) + u_inverseT;
    gl_FragColor = sampleInside(q / u_size + 0.5);
}
)"));
    // The forward map is x' = a·x + c·y + tx, y' = b·x + d·y + ty. The shader needs the opposite
    // direction, from output pixel to input pixel, so that each output pixel gets exactly one read
    // and no holes appear.
    pass.uniforms = [](const ShaderFilter& f, const PassUniforms& u) {
        auto t = f.vectorValue("affineTransform");
        // A value of the wrong length counts as the identity.
        if (t.size() != 6) t = {1, 0, 0, 1, 0, 0};
        double a = t[0], b = t[1], c = t[2], d = t[3], tx = t[4], ty = t[5];
        double det = a * d - b * c;
        // Keeps the divisions below from dividing by zero when the transform collapses the
        // picture.
        if (std::abs(det) < 1e-12) det = 1e-12;
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        u.setVector("u_inverse", {float(ia), float(ib), float(ic), float(id)});
        // The translation is undone after the linear part, so it goes through the inverse too.
        // With a = d = 2 and tx = 10, ia is 0.5 and the offset is -5: the pixel 10 to the right of
        // the centre reads 0.5 · 10 - 5 = 0, the centre itself.
        u.set("u_inverseT", float(-(ia * tx + ic * ty)), float(-(ib * tx + id * ty)));
    };
    auto f = std::make_shared<ShaderFilter>("transform2D", std::vector<FilterPass>{pass});
    f->setVector("affineTransform", {1, 0, 0, 1, 0, 0});
    return f;
}

std::shared_ptr<ShaderFilter> transform3D() {
    // Points of the picture's plane (z = 0) in centred coordinates (x in -1...1, y scaled alike) go
    // through the matrix and the perspective divide; the plane-to-screen map is a homography, inverted here.
    FilterPass pass = shaderPass("transform3D", withAspect(R"(
uniform vec3 u_row0;
uniform vec3 u_row1;
uniform vec3 u_row2;
void main() {
    vec2 p = (v_uv - 0.5) * 2.0;
    p.y *= aspect();
    vec3 h = vec3(p, 1.0);
    vec3 q = h.x * u_row0 + h.y * u_row1 + h.z * u_row2;
    if (abs(q.z) < 1e-6) { gl_FragColor = vec4(0.0); return; }
    vec2 s = q.xy / q.z;
    s.y /= aspect();
    gl_FragColor = sampleInside(s * 0.5 + 0.5);
}
)"));
    // The third row drops out because z is 0 on the picture's plane, and the third column because
    // the resulting depth is not used. So m34 set on its own changes nothing here; it shows once
    // it has been multiplied into a rotation, which carries it into m14 or m24.
    pass.uniforms = [](const ShaderFilter& f, const PassUniforms& u) {
        auto m = f.vectorValue("transform3D");
        if (m.size() != 16) m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Rows 1, 2 and 4, columns 1, 2 and 4: [x y 1] · H = [X Y W].
        std::array<double, 9> h{m[0], m[1], m[3], m[4], m[5], m[7], m[12], m[13], m[15]};
        // The shader adds the inverse's rows weighted by x, y and 1, the row-vector order of the
        // forward matrix; swapping rows and columns would break it. Translations are in half
        // widths: with m41 = 1 the inverse's last row is (-1, 0, 1), so the output's centre reads
        // x = -1, the picture's left edge.
        auto inv = invert3(h);
        u.setVector("u_row0", {float(inv[0]), float(inv[1]), float(inv[2])});
        u.setVector("u_row1", {float(inv[3]), float(inv[4]), float(inv[5])});
        u.setVector("u_row2", {float(inv[6]), float(inv[7]), float(inv[8])});
    };
    auto f = std::make_shared<ShaderFilter>("transform3D", std::vector<FilterPass>{pass});
    f->setVector("transform3D", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    return f;
}

std::shared_ptr<ShaderFilter> crop() {
    FilterPass pass = shaderPass("crop", R"(
uniform vec4 u_cropRegion;
void main() { gl_FragColor = texture2D(u_input0, u_cropRegion.xy + v_uv * u_cropRegion.zw); }
)");
    // The output shrinks with the region, so the kept part is not scaled up: a region 0.5 wide and
    // 0.25 high of a 640 x 480 picture comes out at 320 x 120. Each side is at least one pixel,
    // even for an empty region. The region's x and y only move the reads in the shader.
    pass.size = [](const ShaderFilter& f, int width, int height) {
        auto r = f.vectorValue("cropRegion");
        if (r.size() != 4) return std::pair<int, int>(width, height);
        float w = std::clamp(r[2], 0.0f, 1.0f), h = std::clamp(r[3], 0.0f, 1.0f);
        return std::pair<int, int>(std::max(1, int(std::lround(w * float(width)))),
                                   std::max(1, int(std::lround(h * float(height)))));
    };
    auto f = std::make_shared<ShaderFilter>("crop", std::vector<FilterPass>{pass});
    f->setVector("cropRegion", {0, 0, 1, 1});
    return f;
}

std::shared_ptr<ShaderFilter> pixellate() {
    // Drawn a block at a time: each block takes the input's colour at its centre. A cell is a fraction of
    // the width (at least a pixel) across and as many pixels down, so that blocks are square.
    FilterPass pass = shaderPass("pixellate", withAspect(R"(
uniform float u_fractionalWidthOfAPixel;
void main() {
    vec2 cell = vec2(max(u_fractionalWidthOfAPixel, u_texel.x), max(u_fractionalWidthOfAPixel, u_texel.x) / aspect());
    vec2 centre = (floor(v_uv * u_outputSize) + 0.5) * cell;
    gl_FragColor = texture2D(u_input0, clamp(centre, 0.0, 1.0));
}
)"));
    // These edges and the shader's `cell` must follow the same formula, because the shader finds a
    // block's centre from its number alone. On a 200 x 100 picture with 0.05 the cells are 0.05
    // across and 0.05 / 0.5 = 0.1 down, 10 pixels each way, giving 20 x 10 blocks.
    pass.blocks = [](const ShaderFilter& f, int inputWidth, int inputHeight, int width, int height) {
        const float fraction = std::max(f.floatValue("fractionalWidthOfAPixel"), 1.0f / float(inputWidth));
        const float aspect = float(inputHeight) / float(inputWidth);
        return FilterBlocks{pixellateEdges(fraction, width), pixellateEdges(fraction / aspect, height)};
    };
    auto f = std::make_shared<ShaderFilter>("pixellate", std::vector<FilterPass>{pass});
    f->setFloat("fractionalWidthOfAPixel", 0.05f);
    return f;
}

// Rounds the distance from the centre to rings pixelSize.x wide (in picture widths) and the angle
// to sectors of pixelSize.y radians, then reads the middle of that piece. With 0.05, a distance of
// 0.12 falls in ring 2 and reads at 0.125. The shader's lower bound of 1e-4 keeps a zero size from
// dividing by zero.
std::shared_ptr<ShaderFilter> polarPixellate() {
    auto f = geometryFilter("polarPixellate", withAspect(R"(
uniform vec2 u_pixelSize;
uniform vec2 u_center;
void main() {
    vec2 d = toAspect(v_uv) - toAspect(u_center);
    float r = length(d);
    float phi = atan(d.y, d.x);
    vec2 size = max(abs(u_pixelSize), vec2(1e-4));
    r = (floor(r / size.x) + 0.5) * size.x;
    phi = (floor(phi / size.y) + 0.5) * size.y;
    vec2 uv = fromAspect(toAspect(u_center) + r * vec2(cos(phi), sin(phi)));
    gl_FragColor = texture2D(u_input0, clamp(uv, 0.0, 1.0));
}
)"));
    setDefaults(*f, {{"pixelSize", {0.05f, 0.05f}}, {"center", {0.5f, 0.5f}}});
    return f;
}

// The radius is in picture widths, so 0.25 on a picture 400 wide is a circle of 100 pixels. The
// test is made per pixel and the blocks are counted from the picture's top left, so blocks on the
// rim are cut by the circle.
std::shared_ptr<ShaderFilter> pixellatePosition() {
    auto f = geometryFilter("pixellatePosition", withAspect(R"(
uniform float u_fractionalWidthOfAPixel;
uniform float u_radius;
uniform vec2 u_center;
void main() {
    if (distance(toAspect(v_uv), toAspect(u_center)) > u_radius) {
        gl_FragColor = texture2D(u_input0, v_uv);
        return;
    }
    vec2 cell = vec2(u_fractionalWidthOfAPixel, u_fractionalWidthOfAPixel / aspect());
    gl_FragColor = texture2D(u_input0, clamp((floor(v_uv / cell) + 0.5) * cell, 0.0, 1.0));
}
)"));
    setDefaults(*f, {{"fractionalWidthOfAPixel", {0.05f}}, {"radius", {0.25f}}, {"center", {0.5f, 0.5f}}});
    return f;
}

// Each cell shows one dot of its centre's colour, w · dotScaling across: on a picture 400 wide the
// defaults give cells of 20 pixels and dots of 18. Between dots the colour is black but keeps the
// cell's alpha.
std::shared_ptr<ShaderFilter> polkaDot() {
    auto f = geometryFilter("polkaDot", withAspect(R"(
uniform float u_fractionalWidthOfAPixel;
uniform float u_dotScaling;
void main() {
    float w = max(u_fractionalWidthOfAPixel, u_texel.x);
    vec2 cell = vec2(w, w / aspect());
    vec2 centre = (floor(v_uv / cell) + 0.5) * cell;
    float inside = step(distance(toAspect(v_uv), toAspect(centre)), 0.5 * w * u_dotScaling);
    vec4 c = texture2D(u_input0, clamp(centre, 0.0, 1.0));
    gl_FragColor = vec4(c.rgb * inside, c.a);
}
)"));
    setDefaults(*f, {{"fractionalWidthOfAPixel", {0.05f}}, {"dotScaling", {0.9f}}});
    return f;
}

std::shared_ptr<ShaderFilter> halftone() {
    // Black dots on white whose area follows the darkness of their cell.
    auto f = geometryFilter("halftone", withAspect(R"(
uniform float u_fractionalWidthOfAPixel;
void main() {
    float w = max(u_fractionalWidthOfAPixel, u_texel.x);
    vec2 cell = vec2(w, w / aspect());
    vec2 centre = (floor(v_uv / cell) + 0.5) * cell;
    vec4 c = unpremul(texture2D(u_input0, clamp(centre, 0.0, 1.0)));
    float radius = 0.5 * w * sqrt(1.0 - luma(c.rgb)) * 1.414;
    float ink = step(distance(toAspect(v_uv), toAspect(centre)), radius);
    gl_FragColor = vec4(vec3(1.0 - ink), 1.0) * c.a;
}
)"));
    f->setFloat("fractionalWidthOfAPixel", 0.01f);
    return f;
}

std::shared_ptr<ShaderFilter> crosshatch() {
    // Darker pixels get more families of diagonal and straight lines.
    auto f = geometryFilter("crosshatch", R"(
uniform float u_crossHatchSpacing;
uniform float u_lineWidth;
void main() {
    vec4 c = straight(v_uv);
    float l = luma(c.rgb);
    float s = max(u_crossHatchSpacing, u_texel.x);
    vec2 p = v_uv;
    float ink = 0.0;
    if (l < 1.00 && mod(p.x + p.y, s) <= u_lineWidth) ink = 1.0;
    if (l < 0.75 && mod(p.x - p.y, s) <= u_lineWidth) ink = 1.0;
    if (l < 0.50 && mod(p.x + p.y - s / 2.0, s) <= u_lineWidth) ink = 1.0;
    if (l < 0.30 && mod(p.x - p.y - s / 2.0, s) <= u_lineWidth) ink = 1.0;
    gl_FragColor = vec4(vec3(1.0 - ink), 1.0) * c.a;
}
)");
    setDefaults(*f, {{"crossHatchSpacing", {0.03f}}, {"lineWidth", {0.003f}}});
    return f;
}

std::shared_ptr<ShaderFilter> swirl() {
    // The turn fades with the square of the distance to the rim, so the picture joins its
    // surroundings without a seam. With the default angle of 1 it is 8 radians at the centre, 2
    // halfway out and 0 at the rim. A radius of 0 leaves the picture unchanged, as no pixel passes
    // the test before the division.
    auto f = geometryFilter("swirl", withAspect(R"(
uniform float u_angle;
uniform float u_radius;
uniform vec2 u_center;
void main() {
    vec2 d = toAspect(v_uv) - toAspect(u_center);
    float r = length(d);
    if (r < u_radius) {
        float t = (u_radius - r) / u_radius;
        float a = t * t * u_angle * 8.0;
        float s = sin(a), k = cos(a);
        d = vec2(d.x * k - d.y * s, d.x * s + d.y * k);
    }
    gl_FragColor = texture2D(u_input0, clamp(fromAspect(toAspect(u_center) + d), 0.0, 1.0));
}
)"));
    setDefaults(*f, {{"angle", {1}}, {"radius", {0.5f}}, {"center", {0.5f, 0.5f}}});
    return f;
}

namespace {

// Bulge (positive scale magnifies) and pinch share the radial remapping with different curves.
std::shared_ptr<ShaderFilter> radialDistortion(const std::string& key, const std::string& curve,
                                               float radius) {
    // `curve` is a GLSL statement pasted into the shader. It may use t (0 at the centre, 1 at the
    // rim) and u_scale, and it has to scale d, the offset that is then read; a factor of 1 at t =
    // 1 avoids a visible rim.
    auto f = geometryFilter(key, withAspect(R"(
uniform float u_scale;
uniform float u_radius;
uniform vec2 u_center;
void main() {
    vec2 d = toAspect(v_uv) - toAspect(u_center);
    float r = length(d);
    if (r < u_radius && r > 0.0) {
        float t = r / u_radius;
        )" + curve + R"(
    }
    gl_FragColor = texture2D(u_input0, clamp(fromAspect(toAspect(u_center) + d), 0.0, 1.0));
}
)"));
    setDefaults(*f, {{"scale", {0.5f}}, {"radius", {radius}}, {"center", {0.5f, 0.5f}}});
    return f;
}

} // namespace

std::shared_ptr<ShaderFilter> bulge() {
    // A factor below 1 reads nearer the centre and so magnifies. With scale 0.5 it is 0.5 at the
    // centre (twice the size), 0.75 halfway and 1 at the rim.
    return radialDistortion("bulge", "d *= 1.0 - u_scale * (1.0 - smoothstep(0.0, 1.0, t));", 0.25f);
}

std::shared_ptr<ShaderFilter> pinch() {
    // Reads from farther out near the centre, so the picture is drawn in towards it (pushed out for a
    // negative scale).
    return radialDistortion("pinch", "d *= max(1.0 + u_scale * (1.0 - t) * (1.0 - t), 0.0);", 1.0f);
}

namespace {

std::shared_ptr<ShaderFilter> sphereFilter(const std::string& key, bool glass) {
    // A ball of glass over the picture: the picture seen through it, upside down, by Snell's law.
    std::string lighting = glass ? R"(
        vec3 light = normalize(vec3(-0.5, -0.5, 1.0));
        float spec = pow(max(dot(normal, light), 0.0), 30.0) * 0.6;
        float rim = smoothstep(0.85, 1.0, r / u_radius) * 0.3;
        c.rgb = c.rgb + vec3(spec + rim) * c.a;)"
                                 : "";
    // The refracted ray's x and y, -1...1, are mapped onto the whole picture, so the middle of the
    // ball shows the middle of the picture wherever u_center puts the ball. With an index of 0.71
    // the reads near the rim reach about 0.5 ± 0.35. Outside the ball the output is transparent.
    // The lighting text is pasted in after c is read and uses `normal` and `r` from above it; its
    // light is scaled by c.a because c is premultiplied.
    auto f = geometryFilter(key, withAspect(R"(
uniform float u_radius;
uniform float u_refractiveIndex;
uniform vec2 u_center;
void main() {
    vec2 d = toAspect(v_uv) - toAspect(u_center);
    float r = length(d);
    if (r >= u_radius || u_radius <= 0.0) { gl_FragColor = vec4(0.0); return; }
    float z = sqrt(u_radius * u_radius - r * r);
    vec3 normal = normalize(vec3(d, z));
    vec3 refracted = refract(vec3(0.0, 0.0, -1.0), normal, u_refractiveIndex);
    vec2 uv = clamp((refracted.xy + 1.0) * 0.5, 0.0, 1.0);
    vec4 c = texture2D(u_input0, uv);)" + lighting +
                                            R"(
    gl_FragColor = clamp(c, 0.0, 1.0);
}
)"));
    setDefaults(*f, {{"radius", {0.25f}}, {"refractiveIndex", {0.71f}}, {"center", {0.5f, 0.5f}}});
    return f;
}

} // namespace

std::shared_ptr<ShaderFilter> sphereRefraction() {
    return sphereFilter("sphereRefraction", false);
}

std::shared_ptr<ShaderFilter> glassSphere() {
    return sphereFilter("glassSphere", true);
}

std::shared_ptr<ShaderFilter> stretch() {
    // Squaring the offset loses its sign, so sign(d) puts it back. With the centre at 0.5 the
    // picture's edges stay put (0.5 gives 0.5), while 0.25 reads at 0.125: the middle is enlarged
    // and the sides are squeezed. With another centre, reads past an edge repeat the edge's
    // pixels.
    auto f = geometryFilter("stretch", R"(
uniform vec2 u_center;
void main() {
    vec2 d = v_uv - u_center;
    d = sign(d) * d * d * 2.0;
    gl_FragColor = texture2D(u_input0, clamp(u_center + d, 0.0, 1.0));
}
)");
    f->setVector("center", {0.5f, 0.5f});
    return f;
}

std::shared_ptr<ShaderFilter> mosaic(std::shared_ptr<UIImage> tileSet) {
    // Each cell shows the tile of the set (a strip, dark to light) whose brightness matches the cell's.
    auto f = geometryFilter("mosaic", withAspect(R"(
uniform vec2 u_displayTileSize;
uniform float u_numTiles;
uniform float u_colorOn;
uniform sampler2D u_tileSet;
void main() {
    vec2 cell = max(u_displayTileSize, u_texel);
    cell.y /= aspect();
    vec2 corner = floor(v_uv / cell) * cell;
    vec4 c = straight(clamp(corner + cell * 0.5, 0.0, 1.0));
    float index = min(floor(luma(c.rgb) * u_numTiles), u_numTiles - 1.0);
    vec2 inCell = (v_uv - corner) / cell;
    vec4 tile = unpremul(texture2D(u_tileSet, vec2((index + inCell.x) / u_numTiles, inCell.y)));
    vec3 rgb = u_colorOn > 0.5 ? tile.rgb * c.rgb : tile.rgb;
    gl_FragColor = premul(vec4(rgb, c.a));
}
)"));
    f->setAuxiliaryImage("u_tileSet", tileSet);
    // Tiles are taken to be square, so a 512 x 64 strip holds 8, and a part tile at the end is not
    // counted. The count is at least 1, also without a tile set, as the shader divides by it. It
    // is set as an ordinary parameter, so a caller can replace it for tiles that are not square.
    float tiles = tileSet && tileSet->pixelHeight() > 0
                      ? float(std::max(1, tileSet->pixelWidth() / tileSet->pixelHeight()))
                      : 1.0f;
    setDefaults(*f, {{"displayTileSize", {0.025f, 0.025f}}, {"numTiles", {tiles}}, {"colorOn", {0}}});
    return f;
}

} // namespace FilterOperations

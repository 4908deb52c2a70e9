// The hair-colour merge: the strokes of colorTexture (premultiplied; their alpha says how much to recolour)
// blended onto the photo of sourceTexture by blendMode, then mixed with the photo by the strokes' alpha
// times blendAlpha. With P the photo's colour, C the strokes' colour (both unpremultiplied, 0 to 1) and
// L(x) = 0.3 r + 0.59 g + 0.11 b:
//   0 tint:       C + (L(P) - 0.5), clamped: the colour at mid-tone, the photo's shading as an offset
//   1 multiply:   P x C
//   2 screen:     1 - (1 - P)(1 - C)
//   3 overlay:    P < 0.5 ? 2 P C : 1 - 2 (1 - P)(1 - C), per channel
//   4 soft light: the W3C Compositing and Blending formula, P the backdrop, C the source
//   6 colour:     C's hue and saturation with P's luminosity (the W3C SetLum with its clipping)
// Any other mode (5 included) draws as 0. The result keeps the photo's alpha.
precision highp float;

uniform sampler2D sourceTexture;
uniform sampler2D colorTexture;
uniform float blendMode;
uniform float blendAlpha;

varying vec2 sourceCoordinate;

float luminosity(vec3 c) {
    return dot(c, vec3(0.3, 0.59, 0.11));
}

vec3 clipColor(vec3 c) {
    float l = luminosity(c);
    float n = min(min(c.r, c.g), c.b);
    float x = max(max(c.r, c.g), c.b);
    if (n < 0.0) c = l + (c - l) * l / max(l - n, 1e-5);
    if (x > 1.0) c = l + (c - l) * (1.0 - l) / max(x - l, 1e-5);
    return c;
}

vec3 softLight(vec3 b, vec3 s) {
    vec3 d = mix(((16.0 * b - 12.0) * b + 4.0) * b, sqrt(b), step(0.25, b));
    vec3 darker = b - (1.0 - 2.0 * s) * b * (1.0 - b);
    vec3 lighter = b + (2.0 * s - 1.0) * (d - b);
    return mix(darker, lighter, step(0.5, s));
}

vec3 blended(vec3 p, vec3 c, float mode) {
    if (abs(mode - 1.0) < 0.5) return p * c;
    if (abs(mode - 2.0) < 0.5) return 1.0 - (1.0 - p) * (1.0 - c);
    if (abs(mode - 3.0) < 0.5)
        return mix(2.0 * p * c, 1.0 - 2.0 * (1.0 - p) * (1.0 - c), step(0.5, p));
    if (abs(mode - 4.0) < 0.5) return softLight(p, c);
    if (abs(mode - 6.0) < 0.5) return clipColor(c + (luminosity(p) - luminosity(c)));
    return clamp(c + (luminosity(p) - 0.5), 0.0, 1.0);
}

void main() {
    vec4 photo = texture2D(sourceTexture, sourceCoordinate);
    vec4 strokes = texture2D(colorTexture, sourceCoordinate);
    vec3 p = photo.a > 0.0 ? photo.rgb / photo.a : vec3(0.0);
    vec3 c = strokes.a > 0.0 ? strokes.rgb / strokes.a : vec3(0.0);
    float amount = clamp(strokes.a * blendAlpha, 0.0, 1.0);
    vec3 result = mix(p, clamp(blended(p, c, blendMode), 0.0, 1.0), amount);
    gl_FragColor = vec4(result * photo.a, photo.a);
}

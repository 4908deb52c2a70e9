// One stamp on the effect layer. The layer keeps the effect picture's premultiplied colour in red, green
// and blue, untouched by strokes, and its erase mask in alpha (1 intact, 0 erased); the picture's own
// alpha is read again from the picture at the merge. A stamp changes the mask only, graded by the stamp's
// alpha s: eraseMode 1.0 takes the layer away (mask x (1 - s)), 0.0 brings the picture back
// (s + mask x (1 - s)). The caller writes the alpha channel alone.
//
// With STAMP_FRAMEBUFFER_FETCH the program reads the mask itself (GL_EXT_shader_framebuffer_fetch).
// Without it the program writes (0, 0, 0, s) and the pass blends: ZERO, ONE_MINUS_SRC_ALPHA to erase and
// ONE, ONE_MINUS_SRC_ALPHA to restore give the same sums.
#ifdef STAMP_FRAMEBUFFER_FETCH
#extension GL_EXT_shader_framebuffer_fetch : require
#endif
precision highp float;

uniform sampler2D brushTexture;
uniform float eraseMode;
// 1.0 when the stamps are drawn as quads (larger than the driver's points).
uniform float quadStamps;

varying vec2 quadStampCoordinate;

void main() {
    vec2 coordinate = quadStamps > 0.5 ? quadStampCoordinate : gl_PointCoord;
    float stamp = texture2D(brushTexture, coordinate).a;
#ifdef STAMP_FRAMEBUFFER_FETCH
    vec4 layer = gl_LastFragData[0];
    float mask = eraseMode > 0.5 ? layer.a * (1.0 - stamp) : stamp + layer.a * (1.0 - stamp);
    gl_FragColor = vec4(layer.rgb, mask);
#else
    gl_FragColor = vec4(0.0, 0.0, 0.0, stamp);
#endif
}

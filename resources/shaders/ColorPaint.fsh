// One brush stamp of the hair-colour canvas's colour layer: the layer under the stamp takes pointColor
// (premultiplied) source-over, graded by the stamp's alpha, so the layer's alpha is how much of the photo
// the merge recolours there; transparent black, or eraseMode 1.0, takes the layer away (destination-out).
// The same stamp arithmetic as ColorMixPaint.fsh.
//
// With STAMP_FRAMEBUFFER_FETCH the program reads the layer itself (GL_EXT_shader_framebuffer_fetch) and
// writes the result. Without it the program writes the stamp's premultiplied colour and the pass blends:
// ONE, ONE_MINUS_SRC_ALPHA to paint and ZERO, ONE_MINUS_SRC_ALPHA to erase give the same sums.
#ifdef STAMP_FRAMEBUFFER_FETCH
#extension GL_EXT_shader_framebuffer_fetch : require
#endif
precision highp float;

uniform sampler2D brushTexture;
uniform vec4 pointColor;
uniform float eraseMode;
// 1.0 when the stamps are drawn as quads (larger than the driver's points).
uniform float quadStamps;

varying vec2 quadStampCoordinate;

void main() {
    vec2 coordinate = quadStamps > 0.5 ? quadStampCoordinate : gl_PointCoord;
    float stamp = texture2D(brushTexture, coordinate).a;
    bool erasing = eraseMode > 0.5 || pointColor.a <= 0.0;
    vec4 source = erasing ? vec4(0.0, 0.0, 0.0, stamp) : pointColor * stamp;
#ifdef STAMP_FRAMEBUFFER_FETCH
    vec4 layer = gl_LastFragData[0];
    gl_FragColor = (erasing ? vec4(0.0) : source) + layer * (1.0 - source.a);
#else
    gl_FragColor = source;
#endif
}

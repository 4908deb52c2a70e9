// One stamp on the splash layer: the layer under the stamp takes brushColor (premultiplied) source-over,
// graded by the stamp's alpha; a fully transparent brushColor clears the layer there instead
// (destination-out).
//
// With STAMP_FRAMEBUFFER_FETCH the program reads the layer itself (GL_EXT_shader_framebuffer_fetch) and
// writes the result. Without it the program writes the stamp's premultiplied colour and the pass blends:
// ONE, ONE_MINUS_SRC_ALPHA to paint and ZERO, ONE_MINUS_SRC_ALPHA to clear give the same sums.
#ifdef STAMP_FRAMEBUFFER_FETCH
#extension GL_EXT_shader_framebuffer_fetch : require
#endif
precision highp float;

uniform sampler2D brushTexture;
uniform vec4 brushColor;
// 1.0 when the stamps are drawn as quads (larger than the driver's points).
uniform float quadStamps;

varying vec2 quadStampCoordinate;

void main() {
    vec2 coordinate = quadStamps > 0.5 ? quadStampCoordinate : gl_PointCoord;
    float stamp = texture2D(brushTexture, coordinate).a;
    bool clearing = brushColor.a <= 0.0;
    vec4 source = clearing ? vec4(0.0, 0.0, 0.0, stamp) : brushColor * stamp;
#ifdef STAMP_FRAMEBUFFER_FETCH
    vec4 layer = gl_LastFragData[0];
    gl_FragColor = (clearing ? vec4(0.0) : source) + layer * (1.0 - source.a);
#else
    gl_FragColor = source;
#endif
}

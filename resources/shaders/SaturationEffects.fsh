// Saturation (effect type 4): the colour moves away from, or towards, its luma l = 0.299 r + 0.587 g +
// 0.114 b by the factor amount / 10, c' = clamp(l + (c - l) amount / 10, 0, 1) on the straight colour;
// alpha is kept. amount 0 is greyscale, 10 the picture unchanged, 25 two and a half times as saturated.
precision mediump float;

uniform sampler2D sourceTexture;
uniform float amount;

varying vec2 sourceCoordinate;

void main() {
    vec4 texel = texture2D(sourceTexture, sourceCoordinate);
    if (texel.a <= 0.0) {
        gl_FragColor = vec4(0.0);
        return;
    }
    vec3 color = texel.rgb / texel.a;
    float luma = dot(color, vec3(0.299, 0.587, 0.114));
    color = clamp(vec3(luma) + (color - vec3(luma)) * (amount / 10.0), 0.0, 1.0);
    gl_FragColor = vec4(color * texel.a, texel.a);
}

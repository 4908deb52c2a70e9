// Vignette (effect type 6): the picture darkens towards its corners. At distance r from the middle
// (texture units; a corner is at 0.707) the colour is multiplied by 1 - (amount / 50) smoothstep(0.3,
// 0.75, r); alpha is kept. amount 0 leaves the picture unchanged, 50 turns the corners black.
precision mediump float;

uniform sampler2D sourceTexture;
uniform float amount;

varying vec2 sourceCoordinate;

void main() {
    vec4 texel = texture2D(sourceTexture, sourceCoordinate);
    float r = distance(sourceCoordinate, vec2(0.5));
    float shade = 1.0 - (amount / 50.0) * smoothstep(0.3, 0.75, r);
    gl_FragColor = vec4(texel.rgb * shade, texel.a);
}

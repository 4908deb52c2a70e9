// Brightness (effect type 1): every colour channel of the straight (not premultiplied) colour is raised
// by `amount` and clamped, c' = min(c + amount, 1); alpha is kept. amount runs from 0 (the picture
// unchanged) to 1 (white where the picture is opaque).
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
    vec3 color = min(texel.rgb / texel.a + amount, 1.0);
    gl_FragColor = vec4(color * texel.a, texel.a);
}

// Greyscale (effect type 2): every channel becomes the luma of the colour, 0.299 r + 0.587 g + 0.114 b
// (computed on premultiplied values, which scales with alpha as the colour does); alpha is kept. No amount.
precision mediump float;

uniform sampler2D sourceTexture;

varying vec2 sourceCoordinate;

void main() {
    vec4 texel = texture2D(sourceTexture, sourceCoordinate);
    float luma = dot(texel.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(vec3(luma), texel.a);
}

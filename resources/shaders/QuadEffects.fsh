// The plain copy (effect type 0): the source texel unchanged. Every canvas presents its picture with it.
precision mediump float;

uniform sampler2D sourceTexture;

varying vec2 sourceCoordinate;

void main() {
    gl_FragColor = texture2D(sourceTexture, sourceCoordinate);
}

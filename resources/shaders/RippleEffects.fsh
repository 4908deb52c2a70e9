// Ripple (effect type 3): rings spreading from the middle of the picture. A point at distance r from the
// middle (texture units) is read from 0.008 sin(2 pi amount r) further out along its radius. amount is
// the number of rings per unit of radius: 0 leaves the picture unchanged, 50 gives fine ripples (about 35
// rings to a corner).
precision highp float;

uniform sampler2D sourceTexture;
uniform float amount;

varying vec2 sourceCoordinate;

void main() {
    vec2 offset = sourceCoordinate - vec2(0.5);
    float r = length(offset);
    vec2 coordinate = sourceCoordinate;
    if (r > 0.0) coordinate += offset / r * 0.008 * sin(6.2831853 * amount * r);
    gl_FragColor = texture2D(sourceTexture, coordinate);
}

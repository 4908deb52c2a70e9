// Brush stamps of the colour-splash canvas's layers. Positions are stamp centres in backing pixels; the
// matrix maps them to clip space (and scales a replayed stroke). A stamp is a point sprite of pointSize
// pixels, or, above the driver's largest point, a quad whose corners the caller places, with
// stampCoordinate giving the corner's place in the stamp as gl_PointCoord would (0, 0 at the top left).
attribute vec2 position;
attribute vec2 stampCoordinate;

uniform mat4 mvpMatrix;
uniform float pointSize;

varying vec2 quadStampCoordinate;

void main() {
    gl_Position = mvpMatrix * vec4(position, 0.0, 1.0);
    gl_PointSize = pointSize;
    quadStampCoordinate = stampCoordinate;
}

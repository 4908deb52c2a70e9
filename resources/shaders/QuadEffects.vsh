// The full-screen quad of every pass: positions in clip space before the matrix; the texture coordinate
// goes on to the fragment programs as "sourceCoordinate".
attribute vec2 position;
attribute vec2 textureCoordinate;

uniform mat4 mvpMatrix;

varying vec2 sourceCoordinate;

void main() {
    gl_Position = mvpMatrix * vec4(position, 0.0, 1.0);
    sourceCoordinate = textureCoordinate;
}

#pragma once
// The full-screen quad every quad pass draws as one 4-vertex triangle strip: positions in clip space before
// the matrix, then, 32 bytes in, the texture coordinates (t = 0 at the bottom edge, y = -1).

inline constexpr float GLQuadVertices[16] = {
    -1, -1, 1, -1, -1, 1, 1, 1, // positions
    0,  0,  1, 0,  0,  1, 1, 1, // texture coordinates
};
inline constexpr const float* GLQuadPositions = GLQuadVertices;
inline constexpr const float* GLQuadTextureCoordinates = GLQuadVertices + 8;

// Draws the quad with the current program: positions to `position`, coordinates to `textureCoordinate`
// (locations; -1 skips one), from client memory, as one triangle strip; both arrays are released after.
void GLDrawQuad(int position, int textureCoordinate);

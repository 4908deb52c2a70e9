/*
 * Draws the shared quad from client memory with whatever program is current.
 */
#include "drawing/GLQuadVertices.h"

#include <GLES2/gl2.h>

void GLDrawQuad(int position, int textureCoordinate) {
    // With a buffer bound, GL would read the pointers below as offsets into it; binding 0 makes
    // them plain memory addresses.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (position >= 0) {
        glVertexAttribPointer(GLuint(position), 2, GL_FLOAT, GL_FALSE, 0, GLQuadPositions);
        glEnableVertexAttribArray(GLuint(position));
    }
    if (textureCoordinate >= 0) {
        glVertexAttribPointer(GLuint(textureCoordinate), 2, GL_FLOAT, GL_FALSE, 0, GLQuadTextureCoordinates);
        glEnableVertexAttribArray(GLuint(textureCoordinate));
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (position >= 0) glDisableVertexAttribArray(GLuint(position));
    if (textureCoordinate >= 0) glDisableVertexAttribArray(GLuint(textureCoordinate));
}

/*
 * Builds and multiplies the matrices in plain float arithmetic. The builders write their numbers
 * row by row and leave the turn to column order to GLKMatrix4Make, while GLKMatrix4Multiply reads
 * and writes column order directly.
 */
#include "platform/gl/GLKMath.h"

GLKMatrix4 GLKMatrix4Make(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                          float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                          float m32, float m33) {
    // Rows in, columns stored.
    return {{m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33}};
}

GLKMatrix4 GLKMatrix4MakeOrtho(float left, float right, float bottom, float top, float nearZ, float farZ) {
    // Each extent is a divisor, so no pair of bounds may be equal. With left 0 and right 200, x =
    // 50 becomes 50 * 2 / 200 - 1 = -0.5.
    const float w = right - left, h = top - bottom, d = farZ - nearZ;
    return GLKMatrix4Make(2 / w, 0, 0, -(right + left) / w,  //
                          0, 2 / h, 0, -(top + bottom) / h,  //
                          0, 0, -2 / d, -(farZ + nearZ) / d, //
                          0, 0, 0, 1);
}

GLKMatrix4 GLKMatrix4MakeScale(float sx, float sy, float sz) {
    return GLKMatrix4Make(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
}

// The offsets end up in m[12], m[13] and m[14], the last column.
GLKMatrix4 GLKMatrix4MakeTranslation(float tx, float ty, float tz) {
    return GLKMatrix4Make(1, 0, 0, tx, 0, 1, 0, ty, 0, 0, 1, tz, 0, 0, 0, 1);
}

GLKMatrix4 GLKMatrix4Scale(const GLKMatrix4& matrix, float sx, float sy, float sz) {
    return GLKMatrix4Multiply(matrix, GLKMatrix4MakeScale(sx, sy, sz));
}

GLKMatrix4 GLKMatrix4Multiply(const GLKMatrix4& left, const GLKMatrix4& right) {
    GLKMatrix4 out{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += left.m[k * 4 + row] * right.m[column * 4 + k];
            out.m[column * 4 + row] = sum;
        }
    }
    return out;
}

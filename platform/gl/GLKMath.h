#pragma once
// GLKit's 4x4 matrices for OpenGL ES uniforms: column-major floats, m[column * 4 + row], as
// glUniformMatrix4fv takes them without transposing.
//
//     GLKMatrix4 mvp = GLKMatrix4Multiply(GLKMatrix4MakeOrtho(0, width, 0, height, -1, 1),
//                                         GLKMatrix4MakeScale(s, s, 1));
//     glUniformMatrix4fv(location, 1, GL_FALSE, mvp.m);

struct GLKMatrix4 {
    float m[16];
};

inline constexpr GLKMatrix4 GLKMatrix4Identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// The column-major matrix of these rows.
GLKMatrix4 GLKMatrix4Make(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                          float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                          float m32, float m33);
// The projection that maps the box [left, right] x [bottom, top] x [-nearZ, -farZ] onto clip space's cube.
GLKMatrix4 GLKMatrix4MakeOrtho(float left, float right, float bottom, float top, float nearZ, float farZ);
GLKMatrix4 GLKMatrix4MakeScale(float sx, float sy, float sz);
GLKMatrix4 GLKMatrix4MakeTranslation(float tx, float ty, float tz);
// `matrix` followed by a scale: matrix x scale(sx, sy, sz).
GLKMatrix4 GLKMatrix4Scale(const GLKMatrix4& matrix, float sx, float sy, float sz);
// left x right: `right` is applied to a vector first.
GLKMatrix4 GLKMatrix4Multiply(const GLKMatrix4& left, const GLKMatrix4& right);

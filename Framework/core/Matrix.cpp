/*
 * Builds and combines the column-major 4 × 4 matrices declared in Matrix.h. The factory functions
 * fill the translation, scale or z-rotation slots of an identity, the product composes matrices,
 * and the transform functions apply the result to points. Inverse and Invert both go through the
 * private cofactor routine InverseInto. They differ only in what they do when a matrix has no
 * inverse.
 */
#include "core/Matrix.h"

#include <cmath>
#include <cstring>

Matrix4 Matrix4::Translation(float x, float y, float z) {
    Matrix4 t;
    // Column 3 holds the translation, so Translation(5, 0, 0) moves the point (1, 2) to (6, 2).
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return t;
}

Matrix4 Matrix4::Scaling(float x, float y, float z) {
    Matrix4 s;
    s.m[0] = x;
    s.m[5] = y;
    s.m[10] = z;
    return s;
}

Matrix4 Matrix4::RotationZ(float radians) {
    Matrix4 r;
    float c = std::cos(radians);
    float s = std::sin(radians);
    // Column 0 is where the x axis goes: for π/2 it becomes (0, 1), turning x onto y.
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

Matrix4 Matrix4::operator*(const Matrix4& right) const {
    // Column by column: each output column is a sum of this matrix's columns
    // weighted by one column of `right`; the inner loop over rows vectorises.
    Matrix4 out;
    for (int column = 0; column < 4; ++column) {
        const float* weights = right.m + column * 4;
        float* target = out.m + column * 4;
        for (int row = 0; row < 4; ++row) {
            // For A * Translation(x, y, z), the product's last column becomes A applied to (x, y,
            // z) plus A's own translation, because the weights there are (x, y, z, 1).
            target[row] = m[row] * weights[0] + m[4 + row] * weights[1] + m[8 + row] * weights[2] +
                          m[12 + row] * weights[3];
        }
    }
    return out;
}

bool Matrix4::operator==(const Matrix4& other) const {
    // Compares bit patterns, so 0.0 and -0.0 differ while two identical NaNs match.
    return std::memcmp(m, other.m, sizeof m) == 0;
}

Vec3 Matrix4::TransformPoint(const Vec3& p) const {
    // The point gets w = 1 and the bottom row is ignored, so there is no perspective divide.
    return Vec3{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec2 Matrix4::TransformPoint(const Vec2& p) const {
    // The 2-D point gets z = 0, so the third column has no effect on the result.
    return Vec2{m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
}

bool Matrix4::IsTranslationOnly() const {
    static const Matrix4 identity;
    // Only the first three columns and m[15] are checked; the translation slots m[12..14] may hold
    // anything, so Translation(5, 0, 0) counts.
    for (int i = 0; i < 12; ++i) {
        if (m[i] != identity.m[i]) {
            return false;
        }
    }
    return m[15] == 1.0f;
}

Matrix4 Matrix4::Inverse() const {
    Matrix4 out;
    const float det = InverseInto(out);
    // Only an exact zero determinant falls back to the identity, because InverseInto then leaves
    // out as constructed.
    return det == 0.0f ? Matrix4() : out;
}

bool Matrix4::Invert(Matrix4& out) const {
    const float det = InverseInto(out);
    if (det == 0.0f || !std::isfinite(det)) {
        // On a zero determinant InverseInto wrote nothing, and on a non-finite one it wrote
        // unusable values; both cases end with out as the identity.
        out = Matrix4();
        return false;
    }
    return true;
}

float Matrix4::InverseInto(Matrix4& out) const {
    // Cofactor expansion of the full 4 × 4 matrix.
    const float* a = m;
    // inv collects the adjugate of a, the transposed cofactors, before any division.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expanding along the first column reuses four of those cofactors; the identity gives 1.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (det == 0.0f) {
        // Returning here skips the division and leaves out unchanged.
        return det;
    }
    const float scale = 1.0f / det;
    for (int i = 0; i < 16; ++i) {
        out.m[i] = inv[i] * scale;
    }
    return det;
}

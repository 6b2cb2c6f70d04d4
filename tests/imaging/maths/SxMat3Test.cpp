/*
 * Checks the 3 x 3 matrix functions and the box test against values worked out by hand, and
 * against the 4 x 4 versions. Storage is column-major, so the tests build matrices from rows
 * through one helper and read raw elements from m. The functions that build a matrix write through
 * their first pointer and return it, which lets a call serve as an argument of the next one; a
 * refused call returns null and must leave its output as it was, which a sentinel matrix shows.
 */
#include "imaging/maths/SxBox3.h"
#include "imaging/maths/SxMat3.h"
#include "imaging/maths/SxMat4.h"
#include "imaging/maths/SxQuaternion.h"
#include "imaging/maths/SxVec2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// The matrix of three rows, stored column-major.
SxMat3 mat3TestFromRows(float r00, float r01, float r02, float r10, float r11, float r12, float r20, float r21, float r22)
{
    // Row r, column c goes to m[3 * c + r]: r01 lands in m[3] and r10 in m[1].
    return { { r00, r10, r20, r01, r11, r21, r02, r12, r22 } };
}

void mat3TestExpectNear(const SxMat3& actual, const SxMat3& expected, float tolerance)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

bool mat3TestSameBits(const SxMat3& a, const SxMat3& b)
{
    // Compares bits, with no tolerance, so -0 in place of 0 fails as well.
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

// Nine different values, so that a write to a single element can show.
const SxMat3 mat3TestSentinel { { 9, 8, 7, 6, 5, 4, 3, 2, 1 } };
}

TEST(SxMat3, AdjugateOfKnownMatrices)
{
    SxMat3 identity, adjugate;
    mat3Identity(&identity);
    EXPECT_TRUE(mat3IsIdentity(mat3Adjugate(&adjugate, &identity)));

    const SxMat3 diagonal = mat3TestFromRows(2, 0, 0, 0, 3, 0, 0, 0, 4);
    EXPECT_EQ(mat3Adjugate(&adjugate, &diagonal), &adjugate);
    // Each diagonal entry is the product of the other two: 3 * 4 = 12, 2 * 4 = 8, 2 * 3 = 6.
    EXPECT_TRUE(mat3TestSameBits(adjugate, mat3TestFromRows(12, 0, 0, 0, 8, 0, 0, 0, 6)));

    // In place gives the same.
    SxMat3 inPlace = diagonal;
    // The result needs inputs that an early write would destroy, so they have to be read before
    // the output is stored.
    mat3Adjugate(&inPlace, &inPlace);
    EXPECT_TRUE(mat3TestSameBits(inPlace, adjugate));
}

TEST(SxMat3, InverseFromTheDeterminant)
{
    const SxMat3 m = mat3TestFromRows(1, 2, 3, 0, 1, 4, 5, 6, 0);
    const float expectedColumnMajor[9] = { 1, 0, 5, 2, 1, 6, 3, 4, 0 };
    ASSERT_EQ(std::memcmp(m.m, expectedColumnMajor, sizeof expectedColumnMajor), 0);
    // 1 * (0 - 24) - 2 * (0 - 20) + 3 * (0 - 5) = 1, so the inverse equals the adjugate and has
    // whole elements.
    EXPECT_FLOAT_EQ(mat3Determinant(&m), 1.0f);

    SxMat3 inverse;
    ASSERT_EQ(mat3InverseWithDeterminant(&inverse, 1.0f, &m), &inverse);
    mat3TestExpectNear(inverse, mat3TestFromRows(-24, 18, 5, 20, -15, -4, -5, 4, 1), 1e-5f);
    SxMat3 product, identity;
    EXPECT_TRUE(mat3AreEqual(mat3Multiply(&product, &m, &inverse), mat3Identity(&identity)));

    const SxMat3 diagonal = mat3TestFromRows(2, 0, 0, 0, 3, 0, 0, 0, 4);
    EXPECT_FLOAT_EQ(mat3Determinant(&diagonal), 24.0f);
    mat3InverseWithDeterminant(&inverse, 24.0f, &diagonal);
    mat3TestExpectNear(inverse, mat3TestFromRows(0.5f, 0, 0, 0, 0.333333f, 0, 0, 0, 0.25f), 1e-6f);

    // A zero determinant is refused and the output kept; a NaN one spreads.
    SxMat3 out = mat3TestSentinel;
    EXPECT_EQ(mat3InverseWithDeterminant(&out, 0.0f, &m), nullptr);
    EXPECT_TRUE(mat3TestSameBits(out, mat3TestSentinel));
    // NaN is not equal to 0, so it gets past the refusal and reaches the elements.
    ASSERT_EQ(mat3InverseWithDeterminant(&out, std::numeric_limits<float>::quiet_NaN(), &m), &out);
    EXPECT_TRUE(std::isnan(out.m[0]));
}

TEST(SxMat3, RotationsKeepTheirSigns)
{
    const float angle = 0.4f, c = std::cos(angle), s = std::sin(angle);
    SxMat3 planar, aboutZ;
    // For the same angle the two builders are transposes of each other: the planar one has +sin in
    // m[1], the one about z has -sin.
    mat3Rotation(&planar, angle);
    mat3RotationZ(&aboutZ, angle);
    EXPECT_FLOAT_EQ(planar.m[1], s);
    EXPECT_FLOAT_EQ(planar.m[3], -s);
    EXPECT_FLOAT_EQ(aboutZ.m[1], -s);
    EXPECT_FLOAT_EQ(aboutZ.m[3], s);
    EXPECT_FLOAT_EQ(aboutZ.m[0], c);
    EXPECT_FLOAT_EQ(aboutZ.m[8], 1.0f);

    // The 2-D rotation turns (1, 0) toward +y; translation and scaling move it on.
    SxVec2 point { 1, 0 }, turned;
    vec2Transform(&turned, &point, &planar);
    EXPECT_NEAR(turned.x, c, 1e-6f);
    EXPECT_NEAR(turned.y, s, 1e-6f);
    SxMat3 move, scale;
    // The point counts as (x, y, 1), so the translation column applies: (1 + 3, 0 - 2) = (4, -2).
    vec2Transform(&turned, &point, mat3Translation(&move, 3, -2));
    EXPECT_FLOAT_EQ(turned.x, 4.0f);
    EXPECT_FLOAT_EQ(turned.y, -2.0f);
    vec2Transform(&turned, vec2Fill(&point, 2, 5), mat3Scaling(&scale, 3, -1));
    EXPECT_FLOAT_EQ(turned.x, 6.0f);
    EXPECT_FLOAT_EQ(turned.y, -5.0f);

    // The quaternion form is the transpose of the 4 x 4 one's rotation.
    SxQuaternion q;
    // A unit axis, 0.2304 + 0.36 + 0.4096 = 1, with no zero component, so a transposed result
    // cannot look the same.
    const SxVec3 axis { 0.48f, 0.6f, 0.64f };
    quaternionRotationAxis(&q, &axis, 1.3f);
    SxMat3 fromQuaternion, fromMat4, transposed;
    SxMat4 rotation4;
    ASSERT_EQ(mat3RotationQuaternion(&fromQuaternion, &q), &fromQuaternion);
    mat4ExtractRotation(&fromMat4, mat4RotationQuaternion(&rotation4, &q));
    EXPECT_TRUE(mat3AreEqual(&fromQuaternion, mat3Transpose(&transposed, &fromMat4)));
    EXPECT_EQ(mat3RotationQuaternion(nullptr, &q), nullptr);
    SxMat3 untouched = mat3TestSentinel;
    EXPECT_EQ(mat3RotationQuaternion(&untouched, nullptr), nullptr);
    EXPECT_TRUE(mat3TestSameBits(untouched, mat3TestSentinel));

    // The axis-angle form about z matches the 4 x 4 one, and reads back.
    SxMat3 aboutAxis;
    SxMat4 aboutAxis4;
    const SxVec3 unitZ { 0, 0, 1 };
    mat3RotationAxisAngle(&aboutAxis, &unitZ, angle);
    mat4ExtractRotation(&fromMat4, mat4RotationZ(&aboutAxis4, angle));
    EXPECT_TRUE(mat3AreEqual(&aboutAxis, &fromMat4));
    SxVec3 recoveredAxis;
    float recoveredAngle = 0;
    ASSERT_EQ(mat3RotationToAxisAngle(&recoveredAxis, &recoveredAngle, &aboutAxis), &recoveredAxis);
    EXPECT_TRUE(vec3AreEqual(&recoveredAxis, &unitZ));
    EXPECT_NEAR(recoveredAngle, angle, 1e-5f);
    EXPECT_EQ(mat3RotationToAxisAngle(&recoveredAxis, &recoveredAngle, nullptr), nullptr);
}

TEST(SxMat3, CopiesTransposeAndScale)
{
    const SxMat3 m = mat3TestFromRows(1, 2, 3, 4, 5, 6, 7, 8, 9);
    SxMat3 copy, assigned;
    EXPECT_EQ(mat3Copy(&copy, &m), &copy);
    EXPECT_EQ(mat3Assign(&assigned, &m), &assigned);
    EXPECT_TRUE(mat3TestSameBits(copy, m));
    EXPECT_TRUE(mat3TestSameBits(assigned, m));

    SxMat3 inPlace = m;
    EXPECT_EQ(mat3Transpose(&inPlace, &inPlace), &inPlace);
    EXPECT_TRUE(mat3TestSameBits(inPlace, mat3TestFromRows(1, 4, 7, 2, 5, 8, 3, 6, 9)));

    SxMat3 doubled;
    mat3ScalarMultiply(&doubled, &m, 2.0f);
    EXPECT_TRUE(mat3TestSameBits(doubled, mat3TestFromRows(2, 4, 6, 8, 10, 12, 14, 16, 18)));

    SxMat3 product = m, separate, identity;
    mat3Multiply(&separate, &m, &doubled);
    // The output is also the left operand; writing it element by element while still reading would
    // spoil later sums.
    mat3Multiply(&product, &product, &doubled);
    EXPECT_TRUE(mat3TestSameBits(product, separate));
    EXPECT_EQ(separate.m[0], 2.0f * (1 + 8 + 21));   // row (1, 2, 3) by column (2, 8, 14)
    mat3Multiply(&product, &m, mat3Identity(&identity));
    EXPECT_TRUE(mat3TestSameBits(product, m));
}

TEST(SxBox3, ContainsItsBoundsAndNoNaN)
{
    const SxBox3 box { { -1, 0, 2 }, { 1, 4, 3 } };
    // A comparison with NaN is false, so the box test has to ask whether the point is inside;
    // asking whether it is outside would let NaN through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        SxVec3 point;
        bool inside;
    };
    // Both corners belong to the box, and the finite points outside miss it along one axis only.
    const Case cases[] = {
        { "lower corner", { -1, 0, 2 }, true },
        { "upper corner", { 1, 4, 3 }, true },
        { "centre", { 0, 2, 2.5f }, true },
        { "past x", { 1.0001f, 2, 2.5f }, false },
        { "below y", { 0, -0.0001f, 2.5f }, false },
        { "past z", { 0, 2, 3.5f }, false },
        { "NaN x", { nan, 2, 2.5f }, false },
        { "NaN z", { 0, 2, nan }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(box3ContainsPoint(&c.point, &box), c.inside) << c.name;

    SxBox3 copy {};
    EXPECT_EQ(box3Assign(&copy, &box), &copy);
    EXPECT_EQ(std::memcmp(&copy, &box, sizeof box), 0);
}

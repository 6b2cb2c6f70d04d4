/*
 * Checks the 4 x 4 matrix functions: inversion, products, projections, the view matrix, clipping
 * planes, rotations and the conversions to and from 3 x 3. Column-major storage puts row r, column
 * c at m[4 * c + r], and matrices act on column vectors, so in a product the right-hand factor
 * applies first. Where element values would be hard to judge, a test sends a point through the
 * matrix and looks at where it lands. Calls expected to refuse their input get an output filled
 * with known values, which must come back unchanged together with a null result.
 */
#include "imaging/maths/SxMat3.h"
#include "imaging/maths/SxMat4.h"
#include "imaging/maths/SxPlane.h"
#include "imaging/maths/SxScalarMath.h"
#include "imaging/maths/SxVec3.h"
#include "imaging/maths/SxVec4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
SxMat4 mat4TestSentinel()
{
    SxMat4 sentinel;
    // Elements run from 7 to 22, all different, so even one overwritten element can show.
    for (int i = 0; i < 16; ++i)
        sentinel.m[i] = 7.0f + (float) i;
    return sentinel;
}

bool mat4TestSameBits(const SxMat4& a, const SxMat4& b)
{
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

std::string mat4TestText(const SxMat4& m)
{
    std::string text;
    for (float element : m.m)
        text += std::to_string(element) + " ";
    return text;
}

// The point (x, y, z, 1) through m, divided by w.
SxVec3 mat4TestProject(const SxMat4& m, float x, float y, float z)
{
    const SxVec4 point { x, y, z, 1.0f };
    SxVec4 clip;
    vec4Transform(&clip, &point, &m);
    return { clip.x / clip.w, clip.y / clip.w, clip.z / clip.w };
}

// The cyclic permutation e0 -> e1 -> e2 -> e3 -> e0: every pivot lies off
// the diagonal, so the row swaps and the final column swaps both run.
SxMat4 mat4TestCyclicPermutation()
{
    SxMat4 m {};
    // Column c has its 1 in row (c + 1) % 4, which sets m[1], m[6], m[11] and m[12] and leaves the
    // diagonal at 0.
    for (int column = 0; column < 4; ++column)
        m.m[4 * column + (column + 1) % 4] = 1.0f;
    return m;
}
}

TEST(SxMat4, InverseOfKnownMatrices)
{
    struct Case
    {
        const char* name;
        std::function<void(SxMat4*)> make;
        std::function<void(SxMat4*)> expectedInverse;
    };
    // The expected inverses follow from rules and not from mat4Inverse: a permutation's inverse is
    // its transpose, and a product is undone in reverse order, so T(4, -5, 6) * R(1.1) needs
    // R(-1.1) * T(-4, 5, -6).
    const std::vector<Case> cases {
        { "identity", [](SxMat4* m) { mat4Identity(m); }, [](SxMat4* m) { mat4Identity(m); } },
        { "translation", [](SxMat4* m) { mat4Translation(m, 1, 2, 3); }, [](SxMat4* m) { mat4Translation(m, -1, -2, -3); } },
        { "scaling", [](SxMat4* m) { mat4Scaling(m, 2, 4, 8); }, [](SxMat4* m) { mat4Scaling(m, 0.5f, 0.25f, 0.125f); } },
        { "rotation", [](SxMat4* m) { mat4RotationZ(m, 0.7f); }, [](SxMat4* m) { mat4RotationZ(m, -0.7f); } },
        { "permutation", [](SxMat4* m) { *m = mat4TestCyclicPermutation(); },
          [](SxMat4* m) { const SxMat4 p = mat4TestCyclicPermutation(); mat4Transpose(m, &p); } },
        { "rotation and translation", [](SxMat4* m) { SxMat4 r, t; mat4Multiply(m, mat4Translation(&t, 4, -5, 6), mat4RotationX(&r, 1.1f)); },
          [](SxMat4* m) { SxMat4 r, t; mat4Multiply(m, mat4RotationX(&r, -1.1f), mat4Translation(&t, -4, 5, -6)); } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxMat4 m, expected, inverse, product, identity;
        c.make(&m);
        c.expectedInverse(&expected);
        ASSERT_EQ(mat4Inverse(&inverse, &m), &inverse);
        EXPECT_TRUE(mat4AreEqual(&inverse, &expected)) << mat4TestText(inverse);
        mat4Identity(&identity);
        EXPECT_TRUE(mat4AreEqual(mat4Multiply(&product, &m, &inverse), &identity)) << mat4TestText(product);
        EXPECT_TRUE(mat4AreEqual(mat4Multiply(&product, &inverse, &m), &identity)) << mat4TestText(product);
    }
}

TEST(SxMat4, InverseOfDenseMatrixNeedingPivots)
{
    // A zero first element and mixed magnitudes: without pivoting the
    // elimination divides by 0; a wrong swap gives a product far from I.
    const float elements[16] = { 0, 3, -1, 2, 4, 0.5f, 7, -3, -2, 6, 1, 0.25f, 5, -1, 2, 8 };
    SxMat4 m, inverse, product, identity;
    // The array is in storage order, so 0, 3, -1, 2 is the first column and the 0 is the first
    // diagonal element.
    mat4Fill(&m, elements);
    ASSERT_EQ(mat4Inverse(&inverse, &m), &inverse);
    mat4Identity(&identity);
    mat4Multiply(&product, &m, &inverse);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.m[i], identity.m[i], 1e-5f) << "element " << i << ": " << mat4TestText(product);
    // In place gives the same.
    SxMat4 inPlace = m;
    EXPECT_EQ(mat4Inverse(&inPlace, &inPlace), &inPlace);
    EXPECT_TRUE(mat4TestSameBits(inPlace, inverse));
}

TEST(SxMat4, InverseOfSingularMatrixIsRefusedAndLeavesTheOutput)
{
    SxMat4 zeroRow;
    mat4Translation(&zeroRow, 1, 2, 3);
    // Clears row 2, that is m[2], m[6], m[10] and m[14]; a zero row makes the determinant 0.
    for (int column = 0; column < 4; ++column)
        zeroRow.m[4 * column + 2] = 0.0f;
    SxMat4 zeros {};
    for (const SxMat4& singular : { zeroRow, zeros })
    {
        SxMat4 out = mat4TestSentinel();
        // The output must stay whole, so the inversion can store its result only once it knows
        // that no pivot is missing.
        EXPECT_EQ(mat4Inverse(&out, &singular), nullptr);
        EXPECT_TRUE(mat4TestSameBits(out, mat4TestSentinel()));
    }
}

TEST(SxMat4, InverseOfNonFiniteMatrixIsNotANumber)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SxMat4 m;
        mat4Identity(&m);
        m.m[5] = bad;
        m.m[9] = bad;
        SxMat4 out = mat4TestSentinel();
        SxMat4* result = mat4Inverse(&out, &m);
        // Two outcomes are accepted: a refusal that leaves the output alone, or a result with at
        // least one NaN. A matrix of ordinary numbers would hide the bad input from the caller.
        if (result == nullptr)
        {
            EXPECT_TRUE(mat4TestSameBits(out, mat4TestSentinel()));
        }
        else
        {
            bool anyNan = false;
            for (float element : out.m)
                anyNan = anyNan || std::isnan(element);
            EXPECT_TRUE(anyNan) << mat4TestText(out);
        }
    }
    SxMat4 allNan;
    for (float& element : allNan.m)
        element = std::numeric_limits<float>::quiet_NaN();
    SxMat4 out;
    // Here a refusal is not accepted: the call must return its output, with NaN in all 16
    // elements.
    ASSERT_EQ(mat4Inverse(&out, &allNan), &out);
    for (float element : out.m)
        EXPECT_TRUE(std::isnan(element));
}

TEST(SxMat4, MultiplyInPlaceMatchesASeparateOutput)
{
    SxMat4 a, b, separate;
    // a is both operand and output, and b only holds the translation until the next line refills
    // it. Both inner calls finish before the multiplication starts, so the order in which they run
    // does not matter.
    mat4Multiply(&a, mat4RotationY(&a, 0.3f), mat4Translation(&b, 1, 2, 3));
    mat4RotationPitchYawRoll(&b, 0.2f, -0.4f, 0.9f);
    mat4Multiply(&separate, &a, &b);

    SxMat4 first = a;
    EXPECT_EQ(mat4Multiply(&first, &first, &b), &first);
    EXPECT_TRUE(mat4TestSameBits(first, separate));
    SxMat4 second = b;
    mat4Multiply(&second, &a, &second);
    EXPECT_TRUE(mat4TestSameBits(second, separate));

    // Column-major: a translation on the left moves the rotated point.
    SxMat4 t, r, tr;
    // The quarter turn takes (1, 0, 0) to (0, 1, 0) and the translation then gives (10, 1, 0). The
    // other order would give (0, 11, 0).
    mat4Multiply(&tr, mat4Translation(&t, 10, 0, 0), mat4RotationZ(&r, 3.14159265f / 2));
    const SxVec3 moved = mat4TestProject(tr, 1, 0, 0);
    EXPECT_NEAR(moved.x, 10.0f, 1e-5f);
    EXPECT_NEAR(moved.y, 1.0f, 1e-5f);
}

TEST(SxMat4, TransposeInPlace)
{
    SxMat4 m, expected;
    for (int i = 0; i < 16; ++i)
        m.m[i] = (float) i;
    // Has to be built before the call below overwrites m. Element 1, at row 1 of column 0, moves
    // to slot 4.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            expected.m[4 * column + row] = m.m[4 * row + column];
    EXPECT_EQ(mat4Transpose(&m, &m), &m);
    EXPECT_TRUE(mat4TestSameBits(m, expected));
}

TEST(SxMat4, OrthographicProjectionMapsCornersToTheUnitSquare)
{
    struct Case
    {
        float left, right, bottom, top;
        float x, y;
        float expectedX, expectedY;
    };
    // x maps to 2 * (x - left) / (right - left) - 1, so 400 of 800 gives 0. The last two cases
    // swap bottom and top, which puts y = 0 at +1, as for screens where y runs down.
    const Case cases[] = {
        { 0, 800, 0, 600, 0, 0, -1, -1 },
        { 0, 800, 0, 600, 800, 600, 1, 1 },
        { 0, 800, 0, 600, 400, 300, 0, 0 },
        { 0, 250, 250, 0, 0, 0, -1, 1 },
        { 0, 250, 250, 0, 250, 250, 1, -1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + " top " + std::to_string(c.top));
        SxMat4 projection;
        ASSERT_EQ(mat4OrthographicProjection(&projection, c.left, c.right, c.bottom, c.top, -1, 1), &projection);
        const SxVec3 ndc = mat4TestProject(projection, c.x, c.y, 0);
        EXPECT_NEAR(ndc.x, c.expectedX, 1e-6f);
        EXPECT_NEAR(ndc.y, c.expectedY, 1e-6f);
        EXPECT_NEAR(ndc.z, 0.0f, 1e-6f);
    }
}

TEST(SxMat4, PerspectiveProjectionMapsNearAndFarAndRefusesDegenerateFrusta)
{
    SxMat4 projection;
    // The angle is in degrees and the view runs along -z. With near 1 and far 3, clip z is -2z - 3
    // and w is -z: z = -1 gives -1 / 1, and z = -3 gives 3 / 3.
    ASSERT_EQ(mat4PerspectiveProjection(&projection, 90, 1, 1, 3), &projection);
    EXPECT_NEAR(mat4TestProject(projection, 0, 0, -1).z, -1.0f, 1e-5f);
    EXPECT_NEAR(mat4TestProject(projection, 0, 0, -3).z, 1.0f, 1e-5f);
    // A 90-degree field: the frustum's edge at z = -1 is y = 1.
    EXPECT_NEAR(mat4TestProject(projection, 0, 1, -1).y, 1.0f, 1e-4f);
    EXPECT_EQ(projection.m[15], 0.0f);

    struct Degenerate
    {
        const char* name;
        float fovY, aspect, zNear, zFar;
    };
    // Each case turns one divisor to 0: the depth range, the aspect ratio, or the tangent of half
    // the field angle.
    const Degenerate degenerate[] = {
        { "zNear = zFar", 60, 1.5f, 2, 2 },
        { "aspect 0", 60, 0, 1, 10 },
        { "fovY 0", 0, 1, 1, 10 },
    };
    for (const Degenerate& d : degenerate)
    {
        SCOPED_TRACE(d.name);
        SxMat4 out = mat4TestSentinel();
        EXPECT_EQ(mat4PerspectiveProjection(&out, d.fovY, d.aspect, d.zNear, d.zFar), nullptr);
        EXPECT_TRUE(mat4TestSameBits(out, mat4TestSentinel()));
    }
}

TEST(SxMat4, LookAtTakesTheCentreBeforeTheEye)
{
    const SxVec3 eye { 0, 0, 5 }, centre { 0, 0, 0 }, up { 0, 1, 0 };
    SxMat4 view;
    // The first point passed is the eye, the second the one looked at. Swapped, the world origin
    // would land at the view's origin instead of 5 units ahead, at z = -5.
    ASSERT_EQ(mat4LookAt(&view, &eye, &centre, &up), &view);
    const SxVec3 origin = mat4TestProject(view, 0, 0, 0);
    const SxVec3 expected { 0, 0, -5 };
    EXPECT_TRUE(vec3AreEqual(&origin, &expected)) << origin.x << " " << origin.y << " " << origin.z;
    // The eye itself lands at the origin, and up stays up.
    const SxVec3 atEye = mat4TestProject(view, 0, 0, 5), above = mat4TestProject(view, 0, 1, 0);
    EXPECT_NEAR(vec3Length(&atEye), 0.0f, 1e-6f);
    EXPECT_NEAR(above.y, 1.0f, 1e-6f);
}

TEST(SxMat4, ExtractPlaneGivesTheClippingPlanesAndRefusesOthers)
{
    SxMat4 projection;
    mat4OrthographicProjection(&projection, -1, 1, -1, 1, -1, 1);
    struct Case
    {
        int which;
        SxPlane expected;
    };
    // The normals point inward: the centre (0, 0, 0) gives d = 1 for each plane. This projection
    // negates z, so plane 4 lies at z = 1.
    const Case cases[] = {
        { 0, { 1, 0, 0, 1 } },    // x = -1
        { 1, { -1, 0, 0, 1 } },   // x = 1
        { 2, { 0, 1, 0, 1 } },    // y = -1
        { 3, { 0, -1, 0, 1 } },   // y = 1
        { 4, { 0, 0, -1, 1 } },   // z = 1 (in front of the eye at near -1)
        { 5, { 0, 0, 1, 1 } },    // z = -1
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.which);
        SxPlane plane;
        ASSERT_EQ(mat4ExtractPlane(&plane, &projection, c.which), &plane);
        EXPECT_FLOAT_EQ(plane.a, c.expected.a);
        EXPECT_FLOAT_EQ(plane.b, c.expected.b);
        EXPECT_FLOAT_EQ(plane.c, c.expected.c);
        EXPECT_FLOAT_EQ(plane.d, c.expected.d);
    }
    // Normalised: a wider box gives unit normals too.
    mat4OrthographicProjection(&projection, 0, 800, 0, 600, -1, 1);
    // Before scaling to unit length the left plane's normal is 2 / 800 = 0.0025 long.
    SxPlane left;
    mat4ExtractPlane(&left, &projection, 0);
    EXPECT_NEAR(left.a * left.a + left.b * left.b + left.c * left.c, 1.0f, 1e-6f);
    const SxVec3 onLeftEdge { 0, 300, 0 };
    EXPECT_NEAR(planeDotCoord(&left, &onLeftEdge), 0.0f, 1e-5f);

    for (int which : { -1, 6, 1000 })
    {
        SxPlane out { 9, 8, 7, 6 };
        EXPECT_EQ(mat4ExtractPlane(&out, &projection, which), nullptr);
        EXPECT_EQ(out.a, 9.0f);
        EXPECT_EQ(out.d, 6.0f);
    }
}

TEST(SxMat4, RotationsAgreeWithTheirAxes)
{
    const float angle = 0.5f;
    SxMat4 aboutZ;
    mat4RotationZ(&aboutZ, angle);
    SxVec3 axis;
    float recovered = 0.0f;
    ASSERT_EQ(mat4RotationToAxisAngle(&axis, &recovered, &aboutZ), &axis);
    const SxVec3 unitZ { 0, 0, 1 };
    EXPECT_TRUE(vec3AreEqual(&axis, &unitZ));
    EXPECT_NEAR(recovered, angle, 1e-5f);

    // The axis-angle form about each unit axis, whatever its length, is the
    // matching single-axis rotation.
    struct Case
    {
        SxVec3 axis;
        SxMat4* (*single)(SxMat4*, float);
    };
    // Lengths of 3, 0.5 and 2 show that the axis is brought to unit length first; used as they
    // are, they would distort the matrix.
    const Case cases[] = { { { 3, 0, 0 }, mat4RotationX }, { { 0, 0.5f, 0 }, mat4RotationY }, { { 0, 0, 2 }, mat4RotationZ } };
    for (const Case& c : cases)
    {
        SxMat4 general, single;
        mat4RotationAxisAngle(&general, &c.axis, 1.2f);
        c.single(&single, 1.2f);
        EXPECT_TRUE(mat4AreEqual(&general, &single)) << mat4TestText(general);
    }

    // Pitch, yaw and roll of zero is the identity; pitch alone turns about x
    // the other way from mat4RotationX (m6 = -sin, m9 = sin).
    SxMat4 none, pitchOnly, aboutX, identity;
    EXPECT_TRUE(mat4AreEqual(mat4RotationPitchYawRoll(&none, 0, 0, 0), mat4Identity(&identity)));
    mat4RotationPitchYawRoll(&pitchOnly, 0.6f, 0, 0);
    EXPECT_TRUE(mat4AreEqual(&pitchOnly, mat4RotationX(&aboutX, -0.6f))) << mat4TestText(pitchOnly);
}

TEST(SxMat4, BuildersAndAccessors)
{
    const float elements[16] = { 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1 };
    SxMat4 m;
    EXPECT_EQ(mat4Fill(&m, elements), &m);
    EXPECT_EQ(std::memcmp(m.m, elements, sizeof elements), 0);
    EXPECT_FALSE(mat4IsIdentity(&m));

    SxVec3 right, up, forward;
    mat4GetRightVec3(&right, &m);
    mat4GetUpVec3(&up, &m);
    mat4GetForwardVec3(&forward, &m);
    EXPECT_NEAR(vec3Length(&right), 1.0f, 1e-6f);
    // Ratios survive the scaling to unit length: (1, 2, 3) keeps y / x = 2, and (4, 5, 6) keeps z
    // / x = 1.5.
    EXPECT_NEAR(right.y / right.x, 2.0f, 1e-5f);
    EXPECT_NEAR(up.z / up.x, 1.5f, 1e-5f);
    EXPECT_NEAR(forward.y / forward.x, 8.0f / 7.0f, 1e-5f);

    SxMat3 rotation;
    mat4ExtractRotation(&rotation, &m);
    const float expectedRotation[9] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    EXPECT_EQ(std::memcmp(rotation.m, expectedRotation, sizeof expectedRotation), 0);
    const SxVec3 translation { 10, 11, 12 };
    SxMat4 rebuilt;
    // The bottom row 0, 0, 0, 1 is in neither input and has to be filled in for the bits to match.
    mat4RotationTranslation(&rebuilt, &rotation, &translation);
    EXPECT_TRUE(mat4TestSameBits(rebuilt, m));

    SxMat4 almost;
    mat4Identity(&almost);
    // Half of sxMathEpsilon passes mat4AreEqual and a full one does not, so the limit itself
    // already counts as unequal. mat4IsIdentity refuses even the half.
    almost.m[7] = sxMathEpsilon / 2;
    SxMat4 identity;
    mat4Identity(&identity);
    EXPECT_TRUE(mat4AreEqual(&almost, &identity));
    EXPECT_FALSE(mat4IsIdentity(&almost));
    almost.m[7] = sxMathEpsilon;
    EXPECT_FALSE(mat4AreEqual(&almost, &identity));
}

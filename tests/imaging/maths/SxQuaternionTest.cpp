#include "imaging/maths/SxMat3.h"
#include "imaging/maths/SxMat4.h"
#include "imaging/maths/SxQuaternion.h"
#include "imaging/maths/SxScalarMath.h"
#include "imaging/maths/SxVec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr double quaternionTestPi = 3.14159265358979323846;

void quaternionTestExpectNear(const SxQuaternion& q, double x, double y, double z, double w, double tolerance = 1e-4)
{
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
    EXPECT_NEAR(q.w, w, tolerance);
}

bool quaternionTestFinite(const SxQuaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

SxQuaternion quaternionTestQuarterTurnAboutZ()
{
    const SxVec3 unitZ { 0, 0, 1 };
    SxQuaternion q;
    quaternionRotationAxis(&q, &unitZ, (float) (quaternionTestPi / 2));
    return q;
}
}

TEST(SxQuaternion, QuarterTurnAboutZ)
{
    const SxQuaternion q = quaternionTestQuarterTurnAboutZ();
    quaternionTestExpectNear(q, 0, 0, std::sqrt(0.5), std::sqrt(0.5));

    SxMat4 fromQuaternion, aboutZ;
    mat4RotationQuaternion(&fromQuaternion, &q);
    EXPECT_TRUE(mat4AreEqual(&fromQuaternion, mat4RotationZ(&aboutZ, (float) (quaternionTestPi / 2))));

    const SxVec3 unitX { 1, 0, 0 }, unitY { 0, 1, 0 };
    SxVec3 turned;
    EXPECT_EQ(quaternionMultiplyVec3(&turned, &q, &unitX), &turned);
    EXPECT_TRUE(vec3AreEqual(&turned, &unitY)) << turned.x << " " << turned.y << " " << turned.z;

    // Back from the matrix's rotation part.
    SxMat3 rotation;
    SxQuaternion recovered;
    mat4ExtractRotation(&rotation, &aboutZ);
    ASSERT_EQ(quaternionRotationMatrix(&recovered, &rotation), &recovered);
    quaternionTestExpectNear(recovered, 0, 0, std::sqrt(0.5), std::sqrt(0.5));
    EXPECT_EQ(quaternionRotationMatrix(&recovered, nullptr), nullptr);
}

TEST(SxQuaternion, RotationMatrixTakesEachBranch)
{
    // Half-turns have trace -1 and go through the three largest-diagonal forms.
    const SxVec3 axes[] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 0.6f, 0.8f, 0 } };
    for (const SxVec3& axis : axes)
    {
        SxQuaternion q, recovered;
        quaternionRotationAxis(&q, &axis, 3.1f);
        SxMat4 rotation;
        SxMat3 m;
        mat4ExtractRotation(&m, mat4RotationQuaternion(&rotation, &q));
        ASSERT_EQ(quaternionRotationMatrix(&recovered, &m), &recovered);
        // q and -q are the same rotation.
        const float sign = quaternionDot(&q, &recovered) < 0 ? -1.0f : 1.0f;
        quaternionTestExpectNear(recovered, sign * q.x, sign * q.y, sign * q.z, sign * q.w, 1e-3);
    }
}

TEST(SxQuaternion, SlerpDoesNotShortenTheArc)
{
    SxQuaternion identity, halfway;
    quaternionIdentity(&identity);
    const SxQuaternion quarter = quaternionTestQuarterTurnAboutZ();
    ASSERT_EQ(quaternionSlerp(&halfway, &identity, &quarter, 0.5f), &halfway);
    quaternionTestExpectNear(halfway, 0, 0, std::sin(quaternionTestPi / 8), std::cos(quaternionTestPi / 8));

    SxQuaternion ends;
    quaternionSlerp(&ends, &identity, &quarter, 1.0f);
    quaternionTestExpectNear(ends, quarter.x, quarter.y, quarter.z, quarter.w, 1e-5);

    // Equal inputs give a, bit for bit.
    SxQuaternion same;
    quaternionSlerp(&same, &quarter, &quarter, 0.3f);
    EXPECT_EQ(std::memcmp(&same, &quarter, sizeof same), 0);

    // With a negative dot product the blend goes the long way round: toward
    // -quarter (the same rotation) it has turned 135 degrees about -z halfway,
    // where the short arc would have turned 45 degrees about +z.
    SxQuaternion negated, longWay;
    quaternionScale(&negated, &quarter, -1.0f);
    quaternionSlerp(&longWay, &identity, &negated, 0.5f);
    const double halfOfLongArc = (quaternionTestPi - quaternionTestPi / 4) / 2;
    quaternionTestExpectNear(longWay, 0, 0, -std::sin(halfOfLongArc), std::cos(halfOfLongArc));
}

TEST(SxQuaternion, SlerpOfParallelInputsStaysFinite)
{
    SxQuaternion identity;
    quaternionIdentity(&identity);
    struct Case
    {
        const char* name;
        SxQuaternion a, b;
        SxQuaternion expected;   // at t = 0.25
    };
    const Case cases[] = {
        // The dot product rounds to 1: the limit, a linear blend.
        { "a hair apart", { 0, 0, 0, 1 }, { 0, 0, 0.0001f, 1 }, { 0, 0, 0.000025f, 1 } },
        // Slightly longer than unit: the dot product passes 1.
        { "past one", { 0, 0, 0, 1.0001f }, { 0, 0, 0.0002f, 1.0001f }, { 0, 0, 0.00005f, 1.0001f } },
        // Opposite: no path is preferred, a is kept.
        { "opposite", { 0, 0, 0, 1 }, { 0, 0, 0, -1 }, { 0, 0, 0, 1 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxQuaternion out;
        quaternionSlerp(&out, &c.a, &c.b, 0.25f);
        ASSERT_TRUE(quaternionTestFinite(out));
        quaternionTestExpectNear(out, c.expected.x, c.expected.y, c.expected.z, c.expected.w, 1e-6);
    }
}

TEST(SxQuaternion, RotationBetweenVectors)
{
    const SxVec3 unitX { 1, 0, 0 }, minusX { -1, 0, 0 }, zero { 0, 0, 0 };
    SxQuaternion q;
    ASSERT_EQ(quaternionRotationBetweenVec3(&q, &unitX, &unitX, &zero), &q);
    EXPECT_TRUE(quaternionIsIdentity(&q));

    // Opposite with a zero fallback: a half-turn about an axis perpendicular to x.
    quaternionRotationBetweenVec3(&q, &unitX, &minusX, &zero);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(quaternionLength(&q), 1.0f, 1e-6f);
    SxVec3 turned;
    quaternionMultiplyVec3(&turned, &q, &unitX);
    EXPECT_TRUE(vec3AreEqual(&turned, &minusX));

    // Opposite along y: (1, 0, 0) x a already serves.
    const SxVec3 unitY { 0, 2, 0 }, minusY { 0, -3, 0 };
    quaternionRotationBetweenVec3(&q, &unitY, &minusY, nullptr);
    EXPECT_NEAR(std::fabs(q.z), 1.0f, 1e-6f);

    // A given fallback axis is used as it is.
    const SxVec3 fallback { 0, 0, 1 };
    quaternionRotationBetweenVec3(&q, &unitX, &minusX, &fallback);
    quaternionTestExpectNear(q, 0, 0, 1, 0, 1e-6);

    // A general pair: the rotation takes a's direction onto b's.
    const SxVec3 a { 1, 2, 0.5f }, b { -0.5f, 1, 3 };
    quaternionRotationBetweenVec3(&q, &a, &b, &zero);
    SxVec3 na, nb, moved;
    vec3Normalize(&na, &a);
    vec3Normalize(&nb, &b);
    quaternionMultiplyVec3(&moved, &q, &na);
    EXPECT_TRUE(vec3AreEqual(&moved, &nb));
}

TEST(SxQuaternion, AxisAngleInverseAndProduct)
{
    SxQuaternion identity;
    quaternionIdentity(&identity);
    SxVec3 axis { 5, 5, 5 };
    float angle = 9.0f;
    quaternionToAxisAngle(&identity, &axis, &angle);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis.x, 0.0f);
    EXPECT_EQ(axis.y, 0.0f);
    EXPECT_EQ(axis.z, 1.0f);

    const SxVec3 tilted { 0, 3, 4 };
    SxQuaternion q;
    quaternionRotationAxis(&q, vec3Normalize(&axis, &tilted), 1.0f);
    quaternionToAxisAngle(&q, &axis, &angle);
    EXPECT_NEAR(angle, 1.0f, 1e-5f);
    EXPECT_NEAR(axis.y, 0.6f, 1e-5f);
    EXPECT_NEAR(axis.z, 0.8f, 1e-5f);

    SxQuaternion inverse, conjugate;
    quaternionInverse(&inverse, &q);
    quaternionConjugate(&conjugate, &q);
    quaternionTestExpectNear(inverse, conjugate.x, conjugate.y, conjugate.z, conjugate.w, 1e-6);
    const SxQuaternion zero { 0, 0, 0, 0 };
    quaternionInverse(&inverse, &zero);
    quaternionTestExpectNear(inverse, 0, 0, 0, 0, 0);

    // q q^-1 is the identity; i j = k; the product may be written over an input.
    SxQuaternion product;
    quaternionMultiply(&product, &q, &conjugate);
    quaternionTestExpectNear(product, 0, 0, 0, 1, 1e-6);
    const SxQuaternion i { 1, 0, 0, 0 }, j { 0, 1, 0, 0 };
    SxQuaternion k = i;
    EXPECT_EQ(quaternionMultiply(&k, &k, &j), &k);
    quaternionTestExpectNear(k, 0, 0, 1, 0, 0);
    SxQuaternion minusK = j;
    quaternionMultiply(&minusK, &minusK, &i);
    quaternionTestExpectNear(minusK, 0, 0, -1, 0, 0);
}

TEST(SxQuaternion, PitchYawRollAndTheUnprovidedForms)
{
    // Pitch alone turns about y in this form's naming, yaw about x.
    SxQuaternion q;
    quaternionRotationPitchYawRoll(&q, 90, 0, 0);
    EXPECT_NEAR(quaternionLength(&q), 1.0f, 1e-6f);
    quaternionTestExpectNear(q, 0, std::sin(quaternionTestPi / 4), 0, std::cos(quaternionTestPi / 4));
    quaternionRotationPitchYawRoll(&q, 0, 0, 60);
    quaternionTestExpectNear(q, 0, 0, std::sin(quaternionTestPi / 6), std::cos(quaternionTestPi / 6));

    const SxQuaternion kept { 1, 2, 3, 4 }, input { 5, 6, 7, 8 };
    SxQuaternion out = kept;
    EXPECT_EQ(quaternionExp(&out, &input), &out);
    EXPECT_EQ(quaternionLn(&out, &input), &out);
    EXPECT_EQ(std::memcmp(&out, &kept, sizeof out), 0);
}

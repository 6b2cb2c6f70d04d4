/*
 * Checks the scalar helpers and the 2, 3 and 4 component vectors, first with plain arithmetic,
 * then through matrices, one at a time and as strided arrays. The later tests cross over to
 * matrices, quaternions, planes and rays to fix one shared policy for edge input: zero lengths
 * give zeros or at least finite values, while non-finite input shows up as NaN or as a miss. Many
 * calls use the same object as input and output, so working in place is part of what is tested.
 */
#include "imaging/maths/SxMat3.h"
#include "imaging/maths/SxMat4.h"
#include "imaging/maths/SxPlane.h"
#include "imaging/maths/SxQuaternion.h"
#include "imaging/maths/SxRay2.h"
#include "imaging/maths/SxScalarMath.h"
#include "imaging/maths/SxVec2.h"
#include "imaging/maths/SxVec3.h"
#include "imaging/maths/SxVec4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr float vectorTestNan = std::numeric_limits<float>::quiet_NaN();
constexpr float vectorTestInfinity = std::numeric_limits<float>::infinity();

// NaN fails this check, since NaN != 0.0f is true; -0.0f passes.
bool vectorTestAllZero(const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (values[i] != 0.0f)
            return false;
    return true;
}

bool vectorTestAllFinite(const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (! std::isfinite(values[i]))
            return false;
    return true;
}
}

TEST(SxScalarMath, ToleranceAndAngles)
{
    struct Case
    {
        float a, b;
        bool almostEqual;
    };
    // The comparison is strict: a difference of exactly sxMathEpsilon already counts as different.
    // Equal infinities are not almost equal either, because their difference is NaN and a
    // comparison with NaN is false.
    const Case cases[] = {
        { 1.0f, 1.0f, true },
        { 1.0f, 1.0f + sxMathEpsilon * 0.99f, true },
        { 1.0f, 1.0f + sxMathEpsilon, false },
        { 1.0f, 1.0f - sxMathEpsilon, false },
        { -3.0f, -3.01f, true },
        { 0.0f, vectorTestNan, false },
        { vectorTestInfinity, vectorTestInfinity, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(scalarAlmostEqual(c.a, c.b), c.almostEqual) << c.a << " " << c.b;
    // 0.015625 is 1/64, a power of two, so 1 + sxMathEpsilon and 1 - sxMathEpsilon are exact and
    // the boundary rows above really sit on the boundary.
    EXPECT_EQ(sxMathEpsilon, 0.015625f);

    EXPECT_FLOAT_EQ(scalarSquare(-3.0f), 9.0f);
    EXPECT_EQ(scalarMin(2.0f, -1.0f), -1.0f);
    EXPECT_EQ(scalarMax(2.0f, -1.0f), 2.0f);
    // The rounded factor is spelled out on purpose: it gives 3.14154, and an exact pi / 180 would
    // give 3.14159 and fail.
    EXPECT_FLOAT_EQ(degreesToRadians(180.0f), 180.0f * 0.017453f);
    EXPECT_FLOAT_EQ(radiansToDegrees(1.0f), 57.29578f);
    // The factors are rounded to five digits: a round trip is 90 within 0.002.
    EXPECT_NEAR(radiansToDegrees(degreesToRadians(90.0f)), 90.0f, 2e-3f);
}

TEST(SxVectors, ArithmeticAndTheScaleDifference)
{
    const SxVec2 a2 { 3, 4 }, b2 { 1, -2 };
    SxVec2 r2;
    vec2Add(&r2, &a2, &b2);
    EXPECT_TRUE(r2.x == 4.0f && r2.y == 2.0f);
    vec2Subtract(&r2, &a2, &b2);
    EXPECT_TRUE(r2.x == 2.0f && r2.y == 6.0f);
    vec2Scale(&r2, &a2, 2.0f);
    EXPECT_TRUE(r2.x == 6.0f && r2.y == 8.0f);
    EXPECT_EQ(vec2Dot(&a2, &b2), -5.0f);
    EXPECT_EQ(vec2Length(&a2), 5.0f);
    EXPECT_EQ(vec2LengthSq(&a2), 25.0f);
    vec2Normalize(&r2, &a2);
    EXPECT_FLOAT_EQ(r2.x, 0.6f);
    SxVec2 expected2;
    EXPECT_TRUE(vec2AreEqual(&r2, vec2Fill(&expected2, 0.6f, 0.8f)));
    // One component off by the whole tolerance is enough to make the vectors unequal, even though
    // x still matches.
    EXPECT_FALSE(vec2AreEqual(&r2, vec2Fill(&expected2, 0.6f, 0.8f + sxMathEpsilon)));

    const SxVec3 a3 { 1, 2, 2 }, b3 { 0, 1, 0 };
    SxVec3 r3;
    vec3Cross(&r3, &a3, &b3);
    // (2*0 - 2*1, 2*0 - 1*0, 1*1 - 2*0) = (-2, 0, 1); swapping the operands would flip the signs.
    EXPECT_TRUE(r3.x == -2.0f && r3.y == 0.0f && r3.z == 1.0f);
    EXPECT_EQ(vec3Dot(&a3, &b3), 2.0f);
    EXPECT_EQ(vec3Length(&a3), 3.0f);
    // vec3Scale multiplies ...
    vec3Scale(&r3, &a3, 2.0f);
    EXPECT_TRUE(r3.x == 2.0f && r3.y == 4.0f && r3.z == 4.0f);
    // ... vec4Scale rescales to the given length.
    const SxVec4 a4 { 1, 2, 2, 4 }, b4 { 1, 1, 1, 1 };
    SxVec4 r4;
    // a4 has length 5, so a target length of 10 doubles it and w becomes 8. Read as a factor, the
    // 10 would have given w = 40.
    vec4Scale(&r4, &a4, 10.0f);
    EXPECT_FLOAT_EQ(vec4Length(&r4), 10.0f);
    EXPECT_FLOAT_EQ(r4.w, 8.0f);
    vec4Normalize(&r4, &a4);
    EXPECT_FLOAT_EQ(r4.x, 0.2f);
    EXPECT_EQ(vec4Dot(&a4, &b4), 9.0f);
    EXPECT_EQ(vec4LengthSq(&a4), 25.0f);
    vec4Add(&r4, &a4, &b4);
    EXPECT_TRUE(r4.x == 2.0f && r4.w == 5.0f);
    vec4Subtract(&r4, &a4, &b4);
    EXPECT_TRUE(r4.y == 1.0f && r4.w == 3.0f);
    EXPECT_TRUE(vec4AreEqual(vec4Assign(&r4, &a4), &a4));

    // Assign to itself does nothing; zero, add and subtract in place work.
    SxVec3 self { 1, 2, 3 };
    EXPECT_EQ(vec3Assign(&self, &self), &self);
    EXPECT_TRUE(self.x == 1.0f && self.z == 3.0f);
    vec3Add(&self, &self, &self);
    EXPECT_TRUE(self.x == 2.0f && self.z == 6.0f);
    vec3Subtract(&self, &self, &self);
    EXPECT_TRUE(vec3AreEqual(&self, vec3Zero(&r3)));
    const SxVec3 off { 0, 0, sxMathEpsilon };
    // r3 is zero here only because vec3Zero wrote to it inside the comparison above.
    EXPECT_FALSE(vec3AreEqual(&off, &r3));
}

TEST(SxVectors, TransformsThroughMatrices)
{
    SxMat4 rotation, translation, both;
    mat4RotationZ(&rotation, 3.14159265f / 2);
    mat4Translation(&translation, 10, 20, 30);
    // The right factor acts first: the rotation takes (1, 0, 0) to (0, 1, 0), then the translation
    // gives (10, 21, 30).
    mat4Multiply(&both, &translation, &rotation);
    const SxVec3 v { 1, 0, 0 };
    SxVec3 out;
    vec3Transform(&out, &v, &both);
    EXPECT_NEAR(out.x, 10.0f, 1e-5f);
    EXPECT_NEAR(out.y, 21.0f, 1e-5f);
    EXPECT_NEAR(out.z, 30.0f, 1e-5f);
    // A normal is a direction, so the translation is left out and only the rotated (0, 1, 0)
    // remains.
    vec3TransformNormal(&out, &v, &both);
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
    EXPECT_NEAR(out.y, 1.0f, 1e-6f);
    // The inverse forms undo a rigid transform.
    SxVec3 moved, back;
    vec3Transform(&moved, &v, &both);
    // Takes the forward matrix itself; the caller does not invert it first.
    vec3InverseTransform(&back, &moved, &both);
    EXPECT_TRUE(vec3AreEqual(&back, &v));
    vec3TransformNormal(&moved, &v, &both);
    vec3InverseTransformNormal(&back, &moved, &both);
    EXPECT_TRUE(vec3AreEqual(&back, &v));

    // TransformCoord divides by w: a perspective projection.
    SxMat4 perspective;
    mat4PerspectiveProjection(&perspective, 90, 1, 1, 3);
    const SxVec3 far { 3, 0, -3 };
    // With a 90 degree view and aspect 1, the view reaches as far sideways as it is deep. x = 3 at
    // depth 3 is on the edge, 3 / 3 = 1, and depth 3 is the far plane, which maps to z = 1.
    vec3TransformCoord(&out, &far, &perspective);
    EXPECT_NEAR(out.x, 1.0f, 1e-4f);
    EXPECT_NEAR(out.z, 1.0f, 1e-4f);

    // vec4Transform in place.
    SxVec4 w { 1, 0, 0, 1 };
    // Each output component depends on the input's components, so the input has to be read
    // completely before the first write.
    EXPECT_EQ(vec4Transform(&w, &w, &both), &w);
    EXPECT_NEAR(w.x, 10.0f, 1e-5f);
    EXPECT_NEAR(w.y, 21.0f, 1e-5f);
    EXPECT_EQ(w.w, 1.0f);
}

TEST(SxVectors, TransformArrayHonoursStridesCountsAndInPlace)
{
    SxMat4 scaling;
    mat4Scaling(&scaling, 2, 3, 4);
    // x holds the element's index, so a result tells which input it came from.
    std::vector<SxVec4> in(6);
    for (int i = 0; i < 6; ++i)
        in[(size_t) i] = { (float) i, 1, 1, 1 };

    // Every second input into consecutive outputs.
    std::vector<SxVec4> out(3, SxVec4 { -1, -1, -1, -1 });
    // Strides count elements, not bytes. Stride 2 reads the inputs 0, 2 and 4, whose x doubled is
    // 0, 4 and 8, that is 4 * i.
    EXPECT_EQ(vec4TransformArray(out.data(), 1, in.data(), 2, &scaling, 3), out.data());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(out[(size_t) i].x, 4.0f * (float) i);
        EXPECT_EQ(out[(size_t) i].z, 4.0f);
    }

    // A count of 0 or below writes nothing.
    for (int count : { 0, -1, -100 })
    {
        std::vector<SxVec4> untouched(3, SxVec4 { -1, -1, -1, -1 });
        vec4TransformArray(untouched.data(), 1, in.data(), 1, &scaling, count);
        for (const SxVec4& v : untouched)
            EXPECT_EQ(v.x, -1.0f);
    }

    // In place, and into a strided output.
    std::vector<SxVec4> inPlace = in;
    vec4TransformArray(inPlace.data(), 1, inPlace.data(), 1, &scaling, 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(inPlace[(size_t) i].x, 2.0f * (float) i);
        EXPECT_EQ(inPlace[(size_t) i].y, 3.0f);
        EXPECT_EQ(inPlace[(size_t) i].w, 1.0f);
    }
    std::vector<SxVec4> spread(5, SxVec4 { -1, -1, -1, -1 });
    // Output stride 2 fills the elements 0, 2 and 4, so five elements just suffice for three
    // results; the gaps at 1 and 3 keep their -1.
    vec4TransformArray(spread.data(), 2, in.data(), 1, &scaling, 3);
    EXPECT_EQ(spread[2].x, 2.0f);
    EXPECT_EQ(spread[4].x, 4.0f);
    EXPECT_EQ(spread[1].x, -1.0f);
    EXPECT_EQ(spread[3].x, -1.0f);
}

TEST(SxVectors, ZeroLengthInputsStayZero)
{
    struct Case
    {
        const char* name;
        // Returns the components as a vector, so results of two, three and four components share
        // one check.
        std::function<std::vector<float>()> normalise;
    };
    // Dividing by a zero length would give 0 / 0 = NaN, which vectorTestAllZero rejects.
    const std::vector<Case> cases {
        { "vec2Normalize", [] { SxVec2 v { 0, 0 }; vec2Normalize(&v, &v); return std::vector<float> { v.x, v.y }; } },
        { "vec3Normalize", [] { SxVec3 v {}; vec3Normalize(&v, &v); return std::vector<float> { v.x, v.y, v.z }; } },
        { "vec4Normalize", [] { SxVec4 v {}; vec4Normalize(&v, &v); return std::vector<float> { v.x, v.y, v.z, v.w }; } },
        { "vec4Scale", [] { SxVec4 v {}; vec4Scale(&v, &v, 3); return std::vector<float> { v.x, v.y, v.z, v.w }; } },
        { "quaternionNormalize", [] { SxQuaternion q {}; quaternionNormalize(&q, &q); return std::vector<float> { q.x, q.y, q.z, q.w }; } },
        { "lineNormal2", [] { const SxVec2 p { 2, 3 }; SxVec2 n; lineNormal2(&p, &p, &n); return std::vector<float> { n.x, n.y }; } },
        { "mat4GetRightVec3", [] { const SxMat4 m {}; SxVec3 v; mat4GetRightVec3(&v, &m); return std::vector<float> { v.x, v.y, v.z }; } },
        { "mat4GetUpVec3", [] { const SxMat4 m {}; SxVec3 v; mat4GetUpVec3(&v, &m); return std::vector<float> { v.x, v.y, v.z }; } },
        { "mat4GetForwardVec3", [] { const SxMat4 m {}; SxVec3 v; mat4GetForwardVec3(&v, &m); return std::vector<float> { v.x, v.y, v.z }; } },
    };
    for (const Case& c : cases)
    {
        const std::vector<float> values = c.normalise();
        EXPECT_TRUE(vectorTestAllZero(values.data(), (int) values.size())) << c.name;
    }

    // Matrices built from zero axes and directions stay finite.
    struct Built
    {
        const char* name;
        std::function<SxMat4()> build;
    };
    // Only finiteness is asked for, not a particular matrix: an eye at its own target has no view
    // direction, and a zero up vector gives no sideways axis.
    const std::vector<Built> built {
        { "mat4RotationAxisAngle", [] { const SxVec3 axis {}; SxMat4 m; mat4RotationAxisAngle(&m, &axis, 0.5f); return m; } },
        { "mat4LookAt at the eye", [] { const SxVec3 eye { 1, 2, 3 }, up { 0, 1, 0 }; SxMat4 m; mat4LookAt(&m, &eye, &eye, &up); return m; } },
        { "mat4LookAt without up", [] { const SxVec3 eye { 0, 0, 5 }, centre {}, up {}; SxMat4 m; mat4LookAt(&m, &eye, &centre, &up); return m; } },
        { "rotation between zeros", [] { const SxVec3 zero {}; SxQuaternion q; SxMat4 m;
                                         // mat4RotationQuaternion returns the address of the local
                                         // m, so it is dereferenced here to return a copy and not
                                         // a pointer to a dead object.
                                         return *mat4RotationQuaternion(&m, quaternionRotationBetweenVec3(&q, &zero, &zero, &zero)); } },
    };
    for (const Built& b : built)
    {
        const SxMat4 m = b.build();
        EXPECT_TRUE(vectorTestAllFinite(m.m, 16)) << b.name;
    }
}

TEST(SxVectors, NonFiniteInputsGiveNotANumber)
{
    SxVec3 v { vectorTestNan, 1, 2 };
    vec3Normalize(&v, &v);
    // y was 1 on input; the NaN reaches it through the length that divides all components.
    EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y));
    SxVec4 w { vectorTestInfinity, 0, 0, 1 };
    vec4Normalize(&w, &w);
    // The length is infinite too, and infinity / infinity is NaN.
    EXPECT_TRUE(std::isnan(w.x));
    SxQuaternion q { 0, 0, vectorTestNan, 1 }, identity { 0, 0, 0, 1 }, slerped;
    quaternionSlerp(&slerped, &identity, &q, 0.5f);
    // Only z of q was NaN; it spreads to w through the dot product that sets the blend weights.
    EXPECT_TRUE(std::isnan(slerped.w));

    SxMat4 m;
    mat4Translation(&m, vectorTestNan, 0, 0);
    const SxVec4 point { 1, 1, 1, 1 };
    SxVec4 out;
    vec4Transform(&out, &point, &m);
    EXPECT_TRUE(std::isnan(out.x));
    // The NaN sits in the x translation alone, so the other rows stay usable.
    EXPECT_FALSE(std::isnan(out.y));

    SxPlane plane;
    const SxVec3 a { 0, 0, 0 }, b { vectorTestNan, 0, 0 }, c { 0, 1, 0 };
    planeFromPoints(&plane, &a, &b, &c);
    // The cross product's own x is 0 * 0 - 0 * 1 = 0; the NaN gets into a when the normal is
    // divided by its length.
    EXPECT_TRUE(std::isnan(plane.a));
    const SxRay2 ray { { 0, 0 }, { vectorTestNan, 0 } };
    const SxVec2 p1 { 5, -1 }, p2 { 5, 1 };
    SxVec2 hit { 3, 3 };
    // Comparisons with NaN are false, so a hit has to be accepted by passing the range checks;
    // rejecting only what fails an outside test would let NaN through.
    EXPECT_FALSE(ray2IntersectLineSegment(&ray, &p1, &p2, &hit));
    EXPECT_EQ(hit.x, 3.0f);
}

TEST(SxVectors, UnprovidedFormsLeaveTheirOutput)
{
    const SxVec2 v { 1, 2 };
    SxMat3 m;
    mat3Identity(&m);
    SxVec2 out2 { 5, 6 };
    EXPECT_EQ(vec2TransformCoord(&out2, &v, &m), nullptr);
    EXPECT_TRUE(out2.x == 5.0f && out2.y == 6.0f);

    const SxVec4 a { 0, 0, 0, 0 }, b { 1, 1, 1, 1 };
    // Starts with values outside the range of a and b, so a blend written here could not be
    // mistaken for the untouched output.
    SxVec4 out4 { 7, 8, 9, 10 };
    EXPECT_EQ(vec4Lerp(&out4, &a, &b, 0.5f), &out4);
    EXPECT_TRUE(out4.x == 7.0f && out4.w == 10.0f);
}

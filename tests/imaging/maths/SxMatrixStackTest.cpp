/*
 * Checks the matrix stacks at two levels: the process-wide stacks, one per matrix mode, which the
 * free functions change through a current mode, and the SxMatrixStack type on its own. The fixture
 * tests make calls such as translateMatrix, read the top back with getMatrix and compare it with a
 * matrix built directly by the mat4 functions. The global stacks outlive a single test, so the
 * fixture frees them around each one. The last test owns its stack and therefore runs outside the
 * fixture, following it through growth, popping and release.
 */
#include "imaging/maths/SxMatrixStack.h"
#include "imaging/maths/SxScalarMath.h"
#include "imaging/maths/SxVec3.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Compares the raw bytes, so 0.0f and -0.0f count as different and a rounding difference in the
// last bit fails. Use it where both sides come from the same arithmetic, and mat4AreEqual where a
// tolerance is wanted.
bool matrixStackTestSameBits(const SxMat4& a, const SxMat4& b)
{
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

SxMat4 matrixStackTestTranslation(float x, float y, float z)
{
    SxMat4 m;
    mat4Translation(&m, x, y, z);
    return m;
}

SxMat4 matrixStackTestIdentity()
{
    SxMat4 m;
    mat4Identity(&m);
    return m;
}

SxMat4 matrixStackTestTop(SxMatrixMode mode)
{
    // Zeroed first, so a getMatrix that wrote nothing would show up as a zero matrix in the
    // caller's comparison instead of as leftover memory.
    SxMat4 top {};
    EXPECT_EQ(getMatrix(mode, &top), &top);
    return top;
}

// The address of a value that lives to the end of the full expression.
const SxMat4* matrixStackTestAddress(const SxMat4& m)
{
    return &m;
}

// Every test starts and ends with the process-wide stacks freed.
class MatrixStacks : public ::testing::Test
{
protected:
    void SetUp() override { freeMatrixStacks(); }
    void TearDown() override { freeMatrixStacks(); }
};
}

TEST_F(MatrixStacks, ModeSelectsOneOfThreeStacks)
{
    // Pinned as numbers, because the rest of the test uses only the names and would not notice a
    // renumbering.
    EXPECT_EQ((int) SxMatrixMode::modelView, 5888);
    EXPECT_EQ((int) SxMatrixMode::projection, 5889);
    EXPECT_EQ((int) SxMatrixMode::texture, 5890);

    setMatrixMode(SxMatrixMode::projection);
    loadIdentityMatrix();
    translateMatrix(1, 0, 0);
    EXPECT_TRUE(matrixStackTestSameBits(matrixStackTestTop(SxMatrixMode::projection), matrixStackTestTranslation(1, 0, 0)));
    EXPECT_TRUE(mat4IsIdentity(matrixStackTestAddress(matrixStackTestTop(SxMatrixMode::modelView))));
    EXPECT_TRUE(mat4IsIdentity(matrixStackTestAddress(matrixStackTestTop(SxMatrixMode::texture))));

    // An unknown mode keeps the projection current.
    setMatrixMode((SxMatrixMode) 1234);
    translateMatrix(2, 0, 0);
    // 1 + 2 = 3: the second translation also went to the projection stack, so the unknown mode
    // neither changed the selection nor blocked later calls.
    EXPECT_TRUE(matrixStackTestSameBits(matrixStackTestTop(SxMatrixMode::projection), matrixStackTestTranslation(3, 0, 0)));
    EXPECT_TRUE(mat4IsIdentity(matrixStackTestAddress(matrixStackTestTop(SxMatrixMode::modelView))));

    // And getMatrix of an unknown mode leaves its output.
    SxMat4 out = matrixStackTestTranslation(7, 7, 7);
    EXPECT_EQ(getMatrix((SxMatrixMode) 1234, &out), nullptr);
    EXPECT_TRUE(matrixStackTestSameBits(out, matrixStackTestTranslation(7, 7, 7)));
}

TEST_F(MatrixStacks, TopIsMultipliedOnTheRight)
{
    setMatrixMode(SxMatrixMode::modelView);
    // Starting from a translation makes the order visible: translation times rotation differs from
    // rotation times translation, whereas an identity top would hide a swap.
    loadMatrix(matrixStackTestAddress(matrixStackTestTranslation(0, 5, 0)));
    rotateMatrix(90, 0, 0, 1);
    SxMat4 rotation, expected;
    const SxVec3 axis { 0, 0, 1 };
    // rotateMatrix takes degrees and this function radians. The comparison below is bitwise, so
    // the angle goes through degreesToRadians with its rounded factor and not through an exact pi
    // / 2.
    mat4RotationAxisAngle(&rotation, &axis, degreesToRadians(90));
    mat4Multiply(&expected, matrixStackTestAddress(matrixStackTestTranslation(0, 5, 0)), &rotation);
    EXPECT_TRUE(matrixStackTestSameBits(matrixStackTestTop(SxMatrixMode::modelView), expected));

    scaleMatrix(2, 3, 4);
    SxMat4 scaling;
    // The output is also the left factor, so this relies on mat4Multiply working when it writes
    // over an input.
    mat4Multiply(&expected, &expected, mat4Scaling(&scaling, 2, 3, 4));
    EXPECT_TRUE(matrixStackTestSameBits(matrixStackTestTop(SxMatrixMode::modelView), expected));

    multiplyMatrix(matrixStackTestAddress(matrixStackTestTranslation(1, 1, 1)));
    mat4Multiply(&expected, &expected, matrixStackTestAddress(matrixStackTestTranslation(1, 1, 1)));
    EXPECT_TRUE(matrixStackTestSameBits(matrixStackTestTop(SxMatrixMode::modelView), expected));

    // The rotation turns the model's x axis onto y before the translation.
    SxVec3 moved;
    const SxVec3 unitX { 1, 0, 0 };
    // The last matrix multiplied in acts first. (1, 0, 0) is translated to (2, 1, 1), scaled to
    // (4, 3, 4), rotated to (-3, 4, 4) and finally translated to (-3, 9, 4).
    vec3Transform(&moved, &unitX, matrixStackTestAddress(matrixStackTestTop(SxMatrixMode::modelView)));
    // The tolerance covers the rounded degree factor: 90 * 0.017453 is 1.57077, about 0.00003
    // short of pi / 2.
    EXPECT_NEAR(moved.x, -3.0f, 1e-3f);
    EXPECT_NEAR(moved.y, 9.0f, 1e-3f);
    EXPECT_NEAR(moved.z, 4.0f, 1e-3f);
}

TEST_F(MatrixStacks, PushDuplicatesAndPopRestores)
{
    translateMatrix(1, 2, 3);   // before any initialising call: the stacks start here
    pushMatrix();
    EXPECT_TRUE(matrixStackTestSameBits(matrixStackTestTop(SxMatrixMode::modelView), matrixStackTestTranslation(1, 2, 3)));
    // Changes only the pushed copy: the top moves to x = 2 while the entry below keeps x = 1,
    // which the pop then uncovers.
    translateMatrix(1, 0, 0);
    EXPECT_TRUE(matrixStackTestSameBits(matrixStackTestTop(SxMatrixMode::modelView), matrixStackTestTranslation(2, 2, 3)));
    popMatrix();
    EXPECT_TRUE(matrixStackTestSameBits(matrixStackTestTop(SxMatrixMode::modelView), matrixStackTestTranslation(1, 2, 3)));
    // The last entry is never popped.
    popMatrix();
    popMatrix();
    EXPECT_TRUE(matrixStackTestSameBits(matrixStackTestTop(SxMatrixMode::modelView), matrixStackTestTranslation(1, 2, 3)));
}

TEST_F(MatrixStacks, EveryCallWorksBeforeInitialisation)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; a case that
        // captured a local would not convert to it.
        void (*call)();
        SxMat4 expectedTop;
    };
    const Case cases[] = {
        { "popMatrix", [] { popMatrix(); }, matrixStackTestIdentity() },
        { "translateMatrix", [] { translateMatrix(0, 0, 4); }, matrixStackTestTranslation(0, 0, 4) },
        { "rotateMatrix", [] { rotateMatrix(0, 1, 0, 0); }, matrixStackTestIdentity() },
        { "scaleMatrix", [] { scaleMatrix(1, 1, 1); }, matrixStackTestIdentity() },
        { "pushMatrix", [] { pushMatrix(); }, matrixStackTestIdentity() },
        { "loadIdentityMatrix", [] { loadIdentityMatrix(); }, matrixStackTestIdentity() },
        { "multiplyMatrix", [] { multiplyMatrix(matrixStackTestAddress(matrixStackTestTranslation(0, 2, 0))); }, matrixStackTestTranslation(0, 2, 0) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Freed for each case, so that c.call() is the first call on fresh stacks. Without this
        // only the first case would test the start from nothing.
        freeMatrixStacks();
        c.call();
        // No case selects a mode, so the model-view stack has to be the current one here, and the
        // projection has to stay the identity.
        EXPECT_TRUE(mat4AreEqual(matrixStackTestAddress(matrixStackTestTop(SxMatrixMode::modelView)), &c.expectedTop));
        EXPECT_TRUE(mat4IsIdentity(matrixStackTestAddress(matrixStackTestTop(SxMatrixMode::projection))));
    }
    // A second initialisation changes nothing.
    translateMatrix(5, 0, 0);
    initialiseMatrixStacks();
    // The loop's last case left a translation of (0, 2, 0), and adding (5, 0, 0) gives (5, 2, 0).
    // Had the second initialisation reset the stacks, this would be the identity.
    EXPECT_TRUE(matrixStackTestSameBits(matrixStackTestTop(SxMatrixMode::modelView), matrixStackTestTranslation(5, 2, 0)));
}

TEST(SxMatrixStack, GrowsByFiftyAndKeepsItsLastEntry)
{
    SxMatrixStack stack;
    ASSERT_TRUE(stack.initialise());
    EXPECT_EQ(stack.capacity, 30);
    EXPECT_EQ(stack.count, 0);
    // Initialising reserves room but adds no entry, so top is null until the first push.
    EXPECT_EQ(stack.top, nullptr);
    ASSERT_TRUE(stack.push(matrixStackTestIdentity()));

    for (int i = 1; i <= 79; ++i)
    {
        ASSERT_TRUE(stack.push(matrixStackTestTranslation((float) i, 0, 0)));
        // It grows when its count reaches its capacity: at 30 and 80 entries.
        const int entries = i + 1;
        // The growth comes with the push that fills the last slot, not with the one after it: 29
        // entries leave the capacity at 30, the 30th raises it to 80 and the 80th to 130. After
        // each push there is at least one free slot.
        EXPECT_EQ(stack.capacity, entries < 30 ? 30 : entries < 80 ? 80 : 130) << entries;
        // Read through top after each push, so a growth that left top pointing at the old storage
        // would show here.
        EXPECT_TRUE(matrixStackTestSameBits(*stack.top, matrixStackTestTranslation((float) i, 0, 0))) << i;
    }
    EXPECT_EQ(stack.count, 80);
    EXPECT_EQ(stack.capacity, 130);

    // From 80 entries, 79 pops lead back to the first. The translation by i is the entry each pop
    // uncovers, which also shows that the older entries survived both growths.
    for (int i = 78; i >= 0; --i)
    {
        ASSERT_TRUE(stack.pop());
        const SxMat4 expected = i == 0 ? matrixStackTestIdentity() : matrixStackTestTranslation((float) i, 0, 0);
        EXPECT_TRUE(matrixStackTestSameBits(*stack.top, expected)) << i;
    }
    EXPECT_EQ(stack.count, 1);
    EXPECT_FALSE(stack.pop());
    EXPECT_EQ(stack.count, 1);
    EXPECT_TRUE(mat4IsIdentity(stack.top));

    stack.release();
    EXPECT_EQ(stack.capacity, 0);
    EXPECT_EQ(stack.count, 0);
    EXPECT_EQ(stack.top, nullptr);
    // With a count of 0 pop refuses too, just as it does with one entry left.
    EXPECT_FALSE(stack.pop());
}

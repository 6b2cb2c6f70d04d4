/*
 * Runs small images through filter nodes and compares the bytes that come back. A source or
 * renderOnce pushes a frame into a filter, which draws it and passes it to its targets; readPixels
 * lends out the result until freeReadPixels, while readPixelsInto copies it into a raster. The
 * tests cover rotation, uniforms, read-backs that overlap new frames, framebuffer size, target
 * lists and groups. Each one that builds filters itself opens a GpuTestSession first.
 */
#include "GpuTestSupport.h"

#include "gpu/GPUImageFilterGroup.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/ShaderTexts.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Writes level / 255 to all four channels, so every byte read back equals the level that was
    // set, for example 90 for 90.0.
    const juce::String levelText = "precision highp float;\n"
                                   "varying vec2 textureCoordinate;\n"
                                   "uniform sampler2D inputImageTexture;\n"
                                   "uniform float level;\n"
                                   "void main() { gl_FragColor = vec4(level / 255.0); }\n";

    uint32_t packedPixelAt(const SxImageRgbaBytes& image, int x, int y)
    {
        uint32_t value;
        // Copying the four bytes compares all channels in one step and needs no aligned row
        // pointer.
        std::memcpy(&value, image.getRow(y) + (size_t) x * 4, 4);
        return value;
    }

    // Where output pixel (x, y) of an n x n image comes from, per rotation mode.
    void sourceOf(int mode, int n, int x, int y, int& sx, int& sy)
    {
        // Gives the source pixel for an output pixel. With n = 6, output (1, 0) in mode 3 comes
        // from sx = 0 and sy = 6 - 1 - 1 = 4. Any mode not listed leaves the position as it is.
        switch (mode)
        {
            case 1: sx = n - 1 - x; sy = y; break;         // mirror left-right
            case 2: sx = x; sy = n - 1 - y; break;         // mirror top-bottom
            case 3: sx = y; sy = n - 1 - x; break;         // u = y, v = 1 - x
            case 4: sx = n - 1 - y; sy = x; break;         // u = 1 - y, v = x
            case 5: sx = n - 1 - x; sy = n - 1 - y; break; // half turn
            default: sx = x; sy = y; break;
        }
    }
}

TEST(GpuFilterGraph, PassThroughChainReturnsTheInputBytes)
{
    expectPassThroughChainKeepsBytes();
}

TEST(GpuFilterGraph, RotationModesMoveThePixelsAsTheTableSays)
{
    GpuTestSession session;
    // Modes 3 and 4 swap the axes, so a square image keeps the output the same size as the input.
    const int n = 6;
    auto image = makeDistinctBytesImage(n, n);

    for (int mode = 1; mode <= 5; ++mode)
    {
        SCOPED_TRACE("mode " + juce::String(mode));
        auto filter = makePassthroughFilter();
        filter->setInputRotation((GpuInputRotation) mode, 0);
        auto result = renderOnce(*image, filter.get(), filter.get());
        ASSERT_NE(result, nullptr);

        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                int sx = 0, sy = 0;
                sourceOf(mode, n, x, y, sx, sy);
                ASSERT_EQ(packedPixelAt(*result, x, y), packedPixelAt(*image, sx, sy)) << x << ", " << y;
            }
    }
}

TEST(GpuFilterGraph, UniformSetTwiceDrawsWithTheSecondValue)
{
    GpuTestSession session;
    NodePtr<GPUImageFilter> filter(new GPUImageFilter());
    ASSERT_TRUE(filter->initWithFragmentText(levelText));
    filter->setFloat(40.0f, "level");
    filter->setFloat(90.0f, "level");
    // The second call replaces the value stored under the same name; a second entry would mean
    // that both values are kept.
    EXPECT_EQ(filter->floatUniforms.size(), 1u);

    auto image = makeDistinctBytesImage(3, 3);
    auto result = renderOnce(*image, filter.get(), filter.get());
    ASSERT_NE(result, nullptr);
    // Byte 5 of a row is the green channel of pixel 1. Any other byte would do, since the shader
    // writes the same value everywhere.
    EXPECT_EQ(result->getRow(2)[5], 90);
}

TEST(GpuFilterGraph, OutstandingReadBackIsNotChangedByANewFrame)
{
    GpuTestSession session;
    auto filter = makePassthroughFilter();
    auto first = makeDistinctBytesImage(8, 5);
    auto second = makeNoiseImage(8, 5, 9);

    GPUImageRawDataInput source;
    ASSERT_TRUE(source.replaceData(first->getPixels(), SxPoint(8, 5)));
    source.addTarget(filter.get());
    ASSERT_TRUE(source.pushFrame());

    int stride = 0;
    // From here until freeReadPixels the read-back is outstanding and its bytes must stay as they
    // are. A row of 8 pixels with 4 bytes each gives the stride of 32.
    const uint8_t* bytes = filter->readPixels(stride);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(stride, 32);

    ASSERT_TRUE(source.replaceData(second->getPixels(), SxPoint(8, 5)));
    // The push still reports success while the filter has bytes lent out, and neither the new
    // frame nor the size change after it may reach those bytes.
    ASSERT_TRUE(source.pushFrame());
    filter->setInputSize(SxPoint(4, 4), 0);
    EXPECT_EQ(std::memcmp(bytes, first->getPixels(), 8 * 5 * 4), 0);
    filter->freeReadPixels();

    // The frame itself was kept too.
    bytes = filter->readPixels(stride);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, first->getPixels(), 8 * 5 * 4), 0);
    filter->freeReadPixels();
    source.cleanup();
}

TEST(GpuFilterGraph, EachFilterKeepsItsOwnReadBack)
{
    GpuTestSession session;
    NodePtr<GPUImageFilter> low(new GPUImageFilter());
    NodePtr<GPUImageFilter> high(new GPUImageFilter());
    ASSERT_TRUE(low->initWithFragmentText(levelText));
    ASSERT_TRUE(high->initWithFragmentText(levelText));
    low->setFloat(10.0f, "level");
    high->setFloat(200.0f, "level");

    auto image = makeDistinctBytesImage(4, 4);
    GPUImageRawDataInput source;
    ASSERT_TRUE(source.replaceData(image->getPixels(), SxPoint(4, 4)));
    source.addTarget(low.get());
    source.addTarget(high.get());
    ASSERT_TRUE(source.pushFrame());

    int stride = 0;
    // Both read-backs are taken before either is checked. If the filters shared one buffer, the
    // second read would overwrite the 10 of the first with 200.
    const uint8_t* lowBytes = low->readPixels(stride);
    const uint8_t* highBytes = high->readPixels(stride);
    ASSERT_NE(lowBytes, nullptr);
    ASSERT_NE(highBytes, nullptr);
    EXPECT_EQ(lowBytes[0], 10);
    EXPECT_EQ(highBytes[0], 200);
    low->freeReadPixels();
    high->freeReadPixels();
    source.cleanup();
}

TEST(GpuFilterGraph, FramebufferFollowsTheInputSize)
{
    GpuTestSession session;
    auto filter = makePassthroughFilter();
    filter->setInputSize(SxPoint(6, 4), 0);
    const GLuint framebuffer = filter->filterFramebuffer;
    ASSERT_NE(framebuffer, 0u);

    filter->setInputSize(SxPoint(6, 4), 0);
    EXPECT_EQ(filter->filterFramebuffer, framebuffer) << "the same size keeps the framebuffer";

    filter->setInputSize(SxPoint(9, 2), 0);
    // GL may hand out a deleted name again, so the new framebuffer is not compared with the old
    // one. The stride shows the new width instead: 9 pixels with 4 bytes each make 36.
    ASSERT_NE(filter->filterFramebuffer, 0u);
    int stride = 0;
    ASSERT_NE(filter->readPixels(stride), nullptr);
    EXPECT_EQ(stride, 36);
    filter->freeReadPixels();
}

TEST(GpuFilterGraph, ReadBackRefusesARasterOfAnotherSize)
{
    GpuTestSession session;
    auto filter = makePassthroughFilter();
    auto image = makeDistinctBytesImage(5, 5);
    ASSERT_NE(renderOnce(*image, filter.get(), filter.get()), nullptr);

    // One raster is too narrow, one too short and one larger both ways. Even the one with enough
    // room is refused, because the size has to match exactly.
    for (auto size : { std::pair<int, int>(4, 5), { 5, 4 }, { 6, 6 } })
    {
        SxImageRgbaBytes wrong(size.first, size.second);
        wrong.fill(0x01020304u);
        // The copy of the filled raster shows that a refused read leaves the destination as it
        // was, not partly written.
        auto before = copyOf(wrong);
        EXPECT_FALSE(filter->readPixelsInto(wrong));
        EXPECT_TRUE(sameBytes(wrong, *before));
    }
}

TEST(GpuFilterGraph, RemovedTargetIsToldAndStaysAlive)
{
    GpuTestSession session;
    auto a = makePassthroughFilter();
    auto b = makePassthroughFilter();
    a->addTarget(b.get());
    // Adding the same target twice lists it once, so one removal is enough to take it off.
    a->addTarget(b.get());
    EXPECT_EQ(a->targets.size(), 1);

    // Gives b a size so that the removal has something to clear; afterwards its input texture and
    // width must both read zero.
    b->setInputSize(SxPoint(3, 3), 0);
    a->removeTarget(b.get());
    EXPECT_TRUE(a->targets.isEmpty());
    EXPECT_EQ(b->inputTexture, 0u);
    EXPECT_EQ((int) b->inputTextureSize.x, 0);

    a->removeTarget(b.get()); // not listed: nothing happens

    // b still works on its own.
    auto image = makeDistinctBytesImage(3, 3);
    auto result = renderOnce(*image, b.get(), b.get());
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(sameBytes(*result, *image));
}

TEST(GpuFilterGraph, GroupForwardsToItsMembers)
{
    GpuTestSession session;
    // Without a terminal filter the group has nowhere to forward to, so the target calls do
    // nothing and the read-back is null.
    NodePtr<GPUImageFilterGroup> empty(new GPUImageFilterGroup());
    auto outside = makePassthroughFilter();
    empty->addTarget(outside.get());
    empty->removeTarget(outside.get());
    empty->removeAllTargets();
    EXPECT_TRUE(empty->targets.isEmpty()) << "a group without a terminal filter ignores targets";
    int stride = 0;
    EXPECT_EQ(empty->readPixels(stride), nullptr);

    NodePtr<GPUImageFilterGroup> group(new GPUImageFilterGroup());
    auto first = makePassthroughFilter();
    auto last = makePassthroughFilter();
    // The members are wired to each other here. The group does not link them, it is told below
    // where frames enter and where they leave.
    first->addTarget(last.get());
    group->addMember(first.release());
    group->addMember(last.get());
    // The local handle was released when the member was added, so the first filter is fetched back
    // from the group. The last one is released at its final use for the same reason.
    group->addInitialFilter(group->memberAt(0));
    group->setTerminalFilter(last.release());

    group->addTarget(outside.get());
    // The target was added to the group but is listed on its exit filter, so it is fed by the last
    // member's output.
    EXPECT_EQ(group->exitFilter->targets.size(), 1);

    auto image = makeDistinctBytesImage(7, 3);
    auto original = copyOf(*image);
    // 2000 is far above the 7 x 3 image, so the run is not split and the outside target sees the
    // full width of 7.
    ASSERT_TRUE(runTiledFilterChain(*image, TestFilterChain(group.get(), group.get(), 0.0f), 2000));
    EXPECT_TRUE(sameBytes(*image, *original));
    EXPECT_EQ((int) outside->inputTextureSize.x, 7) << "the group's target drew too";
}

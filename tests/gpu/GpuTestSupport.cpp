/*
 * Builds test rasters, compares them byte by byte and holds the drawing checks that more than one
 * test process runs. A check makes an image, draws it with renderOnce or with runTiledFilterChain,
 * which works in place, and compares the result with the input or with a copy. Each check opens
 * its own GpuTestSession before it makes filters, so the filters are destroyed while the render
 * lock is still held. The back end is chosen from the environment during static initialisation,
 * before a test body runs.
 */
#include "GpuTestSupport.h"

#include "gpu/GPUImage3x3ConvolutionFilter.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/ShaderTexts.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

juce::String gpuTestMode()
{
    const char* mode = std::getenv("SX_GPU_TEST_MODE");
    return mode != nullptr ? juce::String(mode) : juce::String();
}

namespace
{
    // The desktop-GL process chooses its back end before anything touches the GPU.
    const bool backEndChosen = [] {
        if (gpuTestMode() == "desktop")
            useDesktopGL = true;
        return true;
    }();
}

RasterPtr makeDistinctBytesImage(int width, int height)
{
    RasterPtr image(new SxImageRgbaBytes(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The four ranges do not overlap, so swapped channels show up as wrong bytes. Pixel
            // (1, 0) is 201, 7, 73, 151.
            uint8_t* p = image->getRow(y) + (size_t) x * 4;
            p[0] = (uint8_t) (200 + (x + 3 * y) % 50); // alpha: 200..249
            p[1] = (uint8_t) ((x * 7 + y * 13) % 60);  // red: 0..59
            p[2] = (uint8_t) (70 + (x * 3 + y * 5) % 60);
            p[3] = (uint8_t) (140 + (x * 11 + y) % 55);
        }
    return image;
}

RasterPtr makeNoiseImage(int width, int height, uint32_t seed)
{
    RasterPtr image(new SxImageRgbaBytes(width, height));
    // The standard fixes the sequence of mt19937 for a given seed, so the same size and seed give
    // the same image with every standard library.
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = image->getRow(y);
        for (int i = 0; i < width * 4; ++i)
            row[i] = (uint8_t) (random() & 0xff);
    }
    return image;
}

RasterPtr copyOf(const SxImageRgbaBytes& image)
{
    return RasterPtr(image.clone());
}

int maxByteDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    // 256 is one more than two bytes can differ by, so a size mismatch fails any byte tolerance.
    if (a.width != b.width || a.height != b.height)
        return 256;
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
    {
        const uint8_t* ra = a.getRow(y);
        const uint8_t* rb = b.getRow(y);
        for (int i = 0; i < a.width * 4; ++i)
            worst = std::max(worst, std::abs((int) ra[i] - (int) rb[i]));
    }
    return worst;
}

bool sameBytes(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    // The sizes are compared first because memcmp reads the full length from both rasters, taking
    // their rows as one block without gaps.
    return a.width == b.width && a.height == b.height
           && std::memcmp(a.getPixels(), b.getPixels(), (size_t) a.width * (size_t) a.height * 4) == 0;
}

NodePtr<GPUImageFilter> makePassthroughFilter()
{
    NodePtr<GPUImageFilter> filter(new GPUImageFilter());
    filter->useProgramCache = true;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed set-up is only
    // recorded and the filter is returned all the same.
    EXPECT_TRUE(filter->initWithFragmentText(passthroughFragmentShaderText));
    return filter;
}

RasterPtr renderOnce(const SxImageRgbaBytes& image, GPUImageInput* first, GPUImageOutput* last)
{
    GPUImageRawDataInput source;
    RasterPtr result;
    if (source.replaceData(image.getPixels(), SxPoint((float) image.width, (float) image.height)))
    {
        // Only the source is attached here, and before the frame is pushed; the caller has already
        // linked first to last.
        source.addTarget(first);
        if (source.pushFrame())
        {
            result.reset(new SxImageRgbaBytes(image.width, image.height));
            if (! last->readPixelsInto(*result))
                result.reset();
        }
    }
    source.cleanup();
    return result;
}

void expectPassThroughChainKeepsBytes()
{
    GpuTestSession session;
    auto a = makePassthroughFilter();
    auto b = makePassthroughFilter();
    a->addTarget(b.get());

    const int sizes[][2] = { { 1, 1 }, { 3, 2 }, { 1001, 7 } };
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(juce::String(size[0]) + " x " + juce::String(size[1]));
        auto image = makeDistinctBytesImage(size[0], size[1]);
        auto result = renderOnce(*image, a.get(), b.get());
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(sameBytes(*image, *result));
    }
}

void expectTiledPassThroughKeepsBytes()
{
    GpuTestSession session;
    auto filter = makePassthroughFilter();
    auto image = makeNoiseImage(4100, 2100, 17);
    auto original = copyOf(*image);

    GPUImageOpenGLESContext::setMaxTextureSizeOverride(512);
    const bool ok = runTiledFilterChain(*image, TestFilterChain(filter.get(), filter.get(), 10.0f), 512);
    // Taken back before the ASSERT below, which returns on failure and would leave the limit of
    // 512 to later tests.
    GPUImageOpenGLESContext::setMaxTextureSizeOverride(0);

    ASSERT_TRUE(ok);
    EXPECT_TRUE(sameBytes(*image, *original));
}

void expectTiledConvolutionMatchesOneTile()
{
    GpuTestSession session;
    NodePtr<GPUImage3x3ConvolutionFilter> filter(new GPUImage3x3ConvolutionFilter());
    filter->useProgramCache = true;
    ASSERT_TRUE(filter->initialize());
    // The weights add up to 1 and each result depends on its eight neighbours, so a tile cut
    // without the one-pixel reach would show at its seams.
    const float box[9] = { 1.0f / 9, 1.0f / 9, 1.0f / 9, 1.0f / 9, 1.0f / 9, 1.0f / 9, 1.0f / 9, 1.0f / 9, 1.0f / 9 };
    filter->setConvolutionKernel(box);

    auto tiled = makeNoiseImage(1100, 700, 5);
    auto single = copyOf(*tiled);

    // 1100 x 700 fits within 2000, so this run is the single-tile reference.
    ASSERT_TRUE(runTiledFilterChain(*single, TestFilterChain(filter.get(), filter.get(), 1.0f), 2000));

    GPUImageOpenGLESContext::setMaxTextureSizeOverride(512);
    const bool ok = runTiledFilterChain(*tiled, TestFilterChain(filter.get(), filter.get(), 1.0f), 512);
    GPUImageOpenGLESContext::setMaxTextureSizeOverride(0);
    ASSERT_TRUE(ok);

    EXPECT_LE(maxByteDifference(*tiled, *single), 1);
}

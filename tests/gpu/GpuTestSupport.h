#pragma once

#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageFilter.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ops/SxFilterChain.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

// What every GPU test does around its GPU work, as the real callers do: hold
// the render lock, and end with the context released fully.
class GpuTestSession
{
public:
    GpuTestSession() : lock(gpuRenderLock) {}
    ~GpuTestSession() { releaseSharedGLContextFully(); }

private:
    juce::ScopedLock lock;
};

// The environment a test process runs in: "" normally, "noegl" without an EGL
// vendor, "desktop" for the desktop-GL back end.
juce::String gpuTestMode();

struct RasterDeleter
{
    void operator()(SxImageRgbaBytes* raster) const { raster->release(); }
};
using RasterPtr = std::unique_ptr<SxImageRgbaBytes, RasterDeleter>;

// Every byte of a pixel differs from the others and from its neighbours'.
RasterPtr makeDistinctBytesImage(int width, int height);
RasterPtr makeNoiseImage(int width, int height, uint32_t seed);
RasterPtr copyOf(const SxImageRgbaBytes& image);

int maxByteDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b);
bool sameBytes(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b);

struct FilterDeleter
{
    void operator()(GPUImageOutput* node) const
    {
        node->cleanup();
        delete node;
    }
};
template <typename T>
using NodePtr = std::unique_ptr<T, FilterDeleter>;

// Filters linked first..last whose tiles a test overlaps by a reach it
// chooses, whatever the nodes declare.
class TestFilterChain : public SxFilterChain
{
public:
    TestFilterChain(GPUImageInput* first, GPUImageOutput* last, float reach) noexcept
        : first(first), last(last), reach(reach)
    {
    }

    GPUImageInput* firstNode() const noexcept override { return first; }
    GPUImageOutput* lastNode() const noexcept override { return last; }
    float pixelReach() const override { return reach; }

private:
    GPUImageInput* const first;
    GPUImageOutput* const last;
    const float reach;
};

// An initialised pass-through filter (program from the cache).
NodePtr<GPUImageFilter> makePassthroughFilter();

// Runs image through a source and the chain first..last in one tile, reading
// the result into a new raster; null on failure.
RasterPtr renderOnce(const SxImageRgbaBytes& image, GPUImageInput* first, GPUImageOutput* last);

// Collects what is logged while it lives.
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger() : previous(juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger(this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger(previous); }

    juce::StringArray lines;

private:
    void logMessage(const juce::String& message) override { lines.add(message); }
    juce::Logger* previous;
};

// Checks shared by the ES and the desktop-GL processes.
void expectPassThroughChainKeepsBytes();
void expectTiledPassThroughKeepsBytes();
void expectTiledConvolutionMatchesOneTile();

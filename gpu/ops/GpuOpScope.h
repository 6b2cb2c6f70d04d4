#pragma once

#include "core/SxImageRgbaBytes.h"
#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageOutput.h"

#include <memory>

// Filter nodes free their GL objects in cleanup(), which needs the shared
// context current; the owner therefore has to go before the context hold.
struct GpuNodeCleaner
{
    void operator()(GPUImageOutput* node) const
    {
        node->cleanup();
        delete node;
    }
};

template <typename T>
using OwnedGpuNode = std::unique_ptr<T, GpuNodeCleaner>;

// Makes the shared context current for a scope and gives it back at the end.
class SharedContextHold
{
public:
    SharedContextHold() : acquired(makeSharedGLContextCurrent()) {}
    ~SharedContextHold()
    {
        if (acquired)
            releaseSharedGLContext();
    }
    SharedContextHold(const SharedContextHold&) = delete;
    SharedContextHold& operator=(const SharedContextHold&) = delete;

    const bool acquired;
};

// What every GPU operation holds while it runs: the render lock, then the
// shared context. Declare it before the nodes so they are cleaned up first.
class GpuRenderScope
{
public:
    GpuRenderScope() : lock(gpuRenderLock) {}
    bool isActive() const noexcept { return context.acquired; }

private:
    const juce::ScopedLock lock;
    SharedContextHold context;
};

// How an operation on an image begins: settings its check refuses (the
// refusal says why; empty when they are taken) are logged and fail, an image
// without pixels to change is done at once, and the work runs under the
// render scope, false when the shared context cannot be had.
enum class GpuImageNeeds
{
    anySize,
    // A non-empty image without pixel memory fails before the scope is taken.
    pixels
};

template <typename Work>
bool runGpuImageOperation(const SxImageRgbaBytes& image, const juce::String& refusal, Work&& work,
                          GpuImageNeeds needs = GpuImageNeeds::anySize)
{
    if (refusal.isNotEmpty())
    {
        logGpuFailure(refusal);
        return false;
    }
    if (image.width <= 0 || image.height <= 0)
        return true;
    if (needs == GpuImageNeeds::pixels && ! image.isValid())
        return false;

    const GpuRenderScope gpu;
    if (! gpu.isActive())
        return false;
    return work();
}

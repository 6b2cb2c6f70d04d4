#pragma once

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

#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageRgbaFloat.h"
#include "core/SxSmartPtr.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxShading.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// Every GPU operation of this library, with a sample call on small rasters:
// once with settings it takes and once with settings its check refuses. The
// tests walk the table (each operation fails without a GL context and leaves
// its rasters as they were, refuses the refused settings byte for byte, and
// compiles no shader a second time), and compare it with the functions the
// library exports: every exported function whose name ends in "Gpu" needs a
// row (an overload or a mask form needs one of its own).
//
// Adding an operation: one row in GpuOperationTable.cpp, with the operation,
// its settings check (the function that says why it refuses settings, which
// the operation's body calls) and one argument list for both, taken or with
// one setting the check refuses.

// The rasters a sample call reads and writes; sample calls change only
// `image`, `mask` and `regionMasks`, which a test compares before and after.
struct GpuOperationSample
{
    static constexpr int width = 64;
    static constexpr int height = 48;

    GpuOperationSample();
    ~GpuOperationSample();
    GpuOperationSample(const GpuOperationSample&) = delete;
    GpuOperationSample& operator=(const GpuOperationSample&) = delete;

    SxOwned<SxImageRgbaBytes> image;   // what RGBA operations change: every byte distinct from its neighbours
    SxOwned<SxImageAlphaByte> mask;    // what mask operations change
    SxImageAlphaByte* regionMasks[3] = { nullptr, nullptr, nullptr };   // made by the region mask operation

    SxOwned<SxImageRgbaBytes> top;             // a second image: blend tops, tint sources, stroke sources
    SxOwned<SxImageRgbaBytes> field;           // an orientation or tensor field
    SxOwned<SxImageRgbaBytes> lookup;          // a 512 x 512 colour lookup
    SxOwned<SxImageAlphaByte> map;             // a bump, edge or noise map
    SxOwned<SxImageRgbaFloat> tensorImage;     // a float tensor field
    FloatPlane heights;
    SxShading shading;
    juce::Array<uint32_t> palette;
};

// Which settings a sample call passes.
enum class GpuSampleSettings
{
    taken,
    refused
};

struct GpuOperationRow
{
    // The function's name as the library exports it.
    const char* name;
    std::function<bool(GpuOperationSample& sample, GpuSampleSettings settings)> call;
    // What the operation's settings check answers for the same arguments:
    // why it refuses them, empty when it takes them. Empty for an operation
    // without settings (its refused call is its taken one).
    std::function<juce::String(GpuOperationSample& sample, GpuSampleSettings settings)> refusal;
};

const std::vector<GpuOperationRow>& gpuOperationTable();

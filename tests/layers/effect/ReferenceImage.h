#pragma once

// Reference images of the effect's look: PNG files read and written with
// straight alpha, and a perceptual comparison of a render with its reference.
//
// Colour difference is CIE76 Delta E in Lab (sRGB, D65), per pixel; alpha
// must match exactly. A failed comparison writes the render and a
// difference image (grey: Delta E x 20; red: alpha differs) and names both.

#include "core/SxImageRgbaBytes.h"

#include <memory>
#include <string>

struct ReferenceRasterRelease
{
    void operator()(SxImageRgbaBytes* raster) const { raster->release(); }
};
using ReferenceRaster = std::unique_ptr<SxImageRgbaBytes, ReferenceRasterRelease>;

// llvmpipe gives the same bytes on 2 and on 8 threads (Delta E 0 for every
// reference), so the tolerance is set by what it must catch: a stroke length
// 2 % off or one stroke pass left out gives a 99.5th percentile of 2.4 to
// 4.6 and a mean of 0.05 to 0.22 on the scene and the photograph. A change
// of one level in a channel here and there stays well inside.
struct ReferenceTolerance
{
    double meanDeltaE = 0.25;
    double percentileDeltaE = 1.0;   // at percentile
    double percentile = 99.5;
};

struct ReferenceComparison
{
    bool passed = false;
    double meanDeltaE = 0.0;
    double percentileDeltaE = 0.0;
    double maximumDeltaE = 0.0;
    long alphaMismatches = 0;
    std::string message;      // why it failed, with the paths written; a summary when it passed
    std::string renderPath;   // written only on failure
    std::string differencePath;
};

// Null when the file is missing or is not a PNG that can be read.
ReferenceRaster readPng(const std::string& path, std::string& error);
bool writePng(const SxImageRgbaBytes& image, const std::string& path, std::string& error);

// Measures without writing anything; sizes that differ fail.
ReferenceComparison measureAgainst(const SxImageRgbaBytes& render, const SxImageRgbaBytes& reference,
                                   const ReferenceTolerance& tolerance);

// Reads the reference and measures; on failure writes <failureStem>-render.png
// and <failureStem>-difference.png. A missing or unreadable reference fails.
ReferenceComparison compareWithReference(const SxImageRgbaBytes& render, const std::string& referencePath,
                                         const std::string& failureStem, const ReferenceTolerance& tolerance = {});

// CIE76 Delta E between two sRGB colours (bytes).
double deltaE76(const uint8_t* argbA, const uint8_t* argbB);

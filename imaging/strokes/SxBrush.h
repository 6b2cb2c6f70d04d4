#pragma once

#include "core/SxSmartPtr.h"

#include <cstdint>

class SxImageAlphaByte;

// Builds the 8-bit dab (stamp) that the brushes stamp: a disc of the given
// diameter whose edge fades over a share of the radius (softness), peaking at
// strength x 255, optionally modulated by a texture mask. Scaled copies of the
// stamp are kept by size, so dabs along a stroke allocate nothing.
class SxBrush
{
public:
    SxBrush(float diameter, float softness, float strength) noexcept;
    SxBrush(const SxBrush&) = delete;
    SxBrush& operator=(const SxBrush&) = delete;
    virtual ~SxBrush();

    // (Re)builds the stamp from diameter, softness, strength and texture and
    // drops the kept scaled copy, which showed the old stamp.
    virtual void buildStamp();

    // The stamp scaled by the factor, at least 1 x 1; builds the stamp first
    // when there is none. Scale 1 (or any factor giving the stamp's own size)
    // returns the stamp itself; other sizes return a kept bilinear copy that
    // is made again only when the wanted size changes. The brush keeps
    // ownership. Null only when the stamp or its copy could not be allocated.
    virtual SxImageAlphaByte* getStamp(float scale);

    // The byte of the kept scaled copy at (x, y); 0 outside it or without one.
    virtual uint8_t getScaledValue(int x, int y) const noexcept;

    SxOwned<SxImageAlphaByte> stamp;
    SxOwned<SxImageAlphaByte> scaledStamp;
    // Optional texture mask.
    SxOwned<SxImageAlphaByte> texture;
    float diameter = 0.0f;
    float softness = 0.0f;
    float strength = 0.0f;
};

#pragma once

#include "SxBrush.h"

// The dab builder of the pencil effects: without a texture its stamp fades
// out with a steep quartic edge, ((R - d) / (R - inner))^4 x strength between
// the inner radius R x (1 - softness) and the radius R; with a texture it is
// the stamp of SxBrush.
class SxPencilBrush : public SxBrush
{
public:
    static constexpr float defaultDiameter = 20.0f;
    static constexpr float defaultSoftness = 0.5f;
    static constexpr float defaultStrength = 1.0f;

    SxPencilBrush() noexcept : SxBrush(defaultDiameter, defaultSoftness, defaultStrength) {}
    SxPencilBrush(float diameter, float softness, float strength) noexcept : SxBrush(diameter, softness, strength) {}

    // A diameter that is negative or not a number leaves the brush without a
    // stamp, so nothing is painted with it.
    void buildStamp() override;
};

// True when the diameter is a finite number of at least 0: the only ones the
// pencil and mixing painters accept.
bool isUsableBrushDiameter(float diameter) noexcept;

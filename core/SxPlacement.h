#pragma once

#include "SxTransform.h"

#include <juce_core/juce_core.h>

class SxPropertySet;

// A placed item that can be selected and saved: the base of stickers and
// speech bubbles.
//
// Saved form (one-line plist text under the owner's key): "origImageSize.x",
// "origImageSize.y", "transform.center.x", "transform.center.y",
// "transform.scale.x" (the width), "transform.scale.y" (the height),
// "transform.orientation", "isSelected". In saveModeReference the position
// and size are stored in a 1000 x 1000 reference space; otherwise in image
// pixels with the image size beside them.
class SxPlacement : public SxTransform
{
public:
    SxPlacement() = default;
    // Sets the three, clears the selected flag and updates the corners.
    SxPlacement(const SxPoint& centrePoint, const SxPoint& sizePoint, double angle);

    void updateCorners() noexcept override;
    void rescale(const SxPoint& newSize, const SxPoint& oldSize, SxFitMode mode) noexcept override;
    // Keeps the placement on a parent item that changed: scaled by the
    // parent's change of size, carried through its unit square, turned by its
    // change of angle.
    virtual void remapBetween(SxTransform newParent, SxTransform oldParent) noexcept;
    // An image side of 0 (or not finite) stores the values unscaled.
    virtual void saveToPropertySet(SxPropertySet& set, const juce::String& key, const SxPoint& imageSize,
                                   SxFitMode mode) const;
    // Missing, non-finite and (for sizes) negative numbers read as 0, so a
    // missing placement loads as 0 x 0.
    virtual void loadFromPropertySet(const SxPropertySet& set, const juce::String& key, const SxPoint& imageSize,
                                     SxFitMode mode);

    // The mode that stores placements in the reference space.
    static constexpr SxFitMode saveModeReference = SxFitMode::stretch;
    static SxPoint referenceSize() noexcept { return { 1000.0f, 1000.0f }; }

    bool selected = false;
};

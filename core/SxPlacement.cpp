/*
 * Carries a placed item's centre, size and angle from one coordinate space to another: onto a
 * changed parent, into stored numbers and back out of them. Saving and loading both work on a
 * separate SxTransform, so saving leaves the item untouched and loading assigns the geometry once
 * it is fully converted. The mode given to a load should match the one used for the save, since it
 * decides which space the stored numbers are read in. The corners follow from the other values and
 * are updated last.
 */
#include "SxPlacement.h"

#include "SxPropertySet.h"
#include "SxStoredNumber.h"

#include <algorithm>
#include <cmath>

SxPlacement::SxPlacement(const SxPoint& centrePoint, const SxPoint& sizePoint, double angle)
    : SxTransform(centrePoint, angle, sizePoint)
{
    // During construction this call reaches this class's version, even when a derived class
    // overrides it.
    updateCorners();
}

void SxPlacement::updateCorners() noexcept { SxTransform::updateCorners(); }

void SxPlacement::rescale(const SxPoint& newSize, const SxPoint& oldSize, SxFitMode mode) noexcept
{
    SxTransform::rescale(newSize, oldSize, mode);
}

void SxPlacement::remapBetween(SxTransform newParent, SxTransform oldParent) noexcept
{
    // A width of 50 on a parent that grows from 200 to 300 becomes 75. The old parent's sides are
    // divisors, so they must not be 0.
    size.x = size.x * newParent.size.x / oldParent.size.x;
    size.y = size.y * newParent.size.y / oldParent.size.y;
    // The centre is expressed in the old parent's unit square and read back through the new
    // parent, so it keeps its relative spot on the parent.
    const SxPoint unit = oldParent.toUnitCoordinates(centre);
    const SxPoint moved = newParent.fromUnitCoordinates(unit.x, unit.y);
    centre.x = moved.x;
    centre.y = moved.y;
    // An item at 10 on a parent turned from 0 to 30 ends at 40.
    orientation = orientation + newParent.orientation - oldParent.orientation;
    updateCorners();
}

namespace
{
    bool isUsableImageSize(const SxPoint& s) noexcept
    {
        return std::isfinite(s.x) && std::isfinite(s.y) && s.x > 0.0f && s.y > 0.0f;
    }
}

void SxPlacement::saveToPropertySet(SxPropertySet& set, const juce::String& key, const SxPoint& imageSize,
                                    SxFitMode mode) const
{
    SxTransform working(centre, orientation, size);
    // Without a usable image size there is nothing to scale by, so the values go out as they are.
    if (mode == saveModeReference && isUsableImageSize(imageSize))
        working.rescale(referenceSize(), imageSize, SxFitMode::stretch);

    SxPropertySet values;
    values.setFloat("origImageSize.x", finiteOrZero(imageSize.x));
    values.setFloat("origImageSize.y", finiteOrZero(imageSize.y));
    values.setFloat("transform.center.x", finiteOrZero(working.centre.x));
    values.setFloat("transform.center.y", finiteOrZero(working.centre.y));
    values.setFloat("transform.scale.x", finiteOrZero(working.size.x));
    values.setFloat("transform.scale.y", finiteOrZero(working.size.y));
    values.setFloat("transform.orientation", finiteOrZero((float) working.orientation));
    values.setInt("isSelected", selected ? 1 : 0);
    set.setPropertySetValue(key, values);
}

void SxPlacement::loadFromPropertySet(const SxPropertySet& set, const juce::String& key, const SxPoint& imageSize,
                                      SxFitMode mode)
{
    constexpr bool nonNegative = true;
    const SxPropertySet values = set.getPropertySetValue(key);
    SxTransform loaded(SxPoint(readStoredFloat(values, "transform.center.x"), readStoredFloat(values, "transform.center.y")),
                       readStoredFloat(values, "transform.orientation"),
                       SxPoint(readStoredFloat(values, "transform.scale.x", nonNegative),
                               readStoredFloat(values, "transform.scale.y", nonNegative)));
    // A missing flag reads as 0, so the item loads unselected.
    selected = values.readInt("isSelected", 0) != 0;
    const SxPoint savedImageSize(readStoredFloat(values, "origImageSize.x", nonNegative),
                                 readStoredFloat(values, "origImageSize.y", nonNegative));

    // A saved side of 0 would be a divisor in the other branch, so such data is read as
    // reference-space values whatever the mode.
    if (mode == saveModeReference || savedImageSize.x == 0.0f || savedImageSize.y == 0.0f)
    {
        loaded.rescale(imageSize, referenceSize(), mode);
    }
    else
    {
        // The smaller ratio fits the whole saved image inside the new one and keeps the item's
        // proportions. From 1000 x 500 to 2000 x 2000 it is min(2, 4) = 2.
        const float s = std::min(imageSize.x / savedImageSize.x, imageSize.y / savedImageSize.y);
        loaded.size = SxPoint(loaded.size.x * s, loaded.size.y * s);
        // Half the leftover space is added so that the scaled image sits in the middle. In the
        // same example a centre of (500, 250) becomes (1000, 500 + 500), still the middle of the
        // image.
        loaded.centre = SxPoint(loaded.centre.x * s + (imageSize.x - savedImageSize.x * s) * 0.5f,
                                loaded.centre.y * s + (imageSize.y - savedImageSize.y * s) * 0.5f);
    }

    centre = loaded.centre;
    size = loaded.size;
    orientation = loaded.orientation;
    updateCorners();
}

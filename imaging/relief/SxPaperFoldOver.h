#pragma once

#include "core/SxSegment.h"
#include "SxCreaseData.h"

#include <vector>

class FloatPlane;
class SxImageAlphaByte;
class SxImageRgbaBytes;

// Folds the picture over along every fold-over record (segment i belongs to
// record i; other kinds are passed over). Each crease is first stretched to
// the picture's chord; the side that folds away becomes transparent black
// within the flap's box, and the flap (the mirror image of the picture, up to
// reachScale x the measured reach from the line) shows in the marker image as
// red at the mirrored pixel's alpha and in the height plane as a bump that is
// 0 on the line and at the flap's edge. Every fold reads the picture as it
// was before the call. Nothing is drawn when the lists differ in length, the
// reach scale is not finite, or the marker image or plane is not of the
// picture's size; a record whose depth or unevenness is not finite is passed
// over. An optional mask of any size adds relief where a record is uneven.
void renderFoldOvers(SxImageRgbaBytes& picture, SxImageRgbaBytes& marker, FloatPlane& heights,
                     const std::vector<SxSegment>& segments, const std::vector<SxCreaseData>& records,
                     const SxImageAlphaByte* mask, float reachScale);

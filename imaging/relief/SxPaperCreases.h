#pragma once

#include "core/SxGeometry.h"
#include "core/SxSegment.h"
#include "SxCreaseData.h"

#include <vector>

class FloatPlane;
class SxImageAlphaByte;

// Paper creases, folds and ramps drawn as changes of a height plane (and,
// when given, of a second plane of the same size that the paper shadows read).
// Segment i belongs to record i. Nothing is drawn when the two lists differ
// in length, the plane is empty, or the second plane is of another size; a
// record whose depth, width, unevenness or bumps are not finite, or whose
// width is negative, is passed over, and so are the kinds this family does
// not draw (fold-overs among them). An optional mask, of any size, is read
// scaled to the plane where a record is uneven.

// Every crease in order, limited to the band's rows and columns (inclusive
// bounds), each from its own copy of the segment and record.
void renderCreaseBand(FloatPlane& heights, FloatPlane* secondPlane, const std::vector<SxSegment>& segments,
                      const std::vector<SxCreaseData>& records, const SxImageAlphaByte* mask, const SxRect& band);

// Every crease over the whole plane, the rows split among PaperCreaseThread
// workers by the logical CPU count (see workerRowBands); each worker has its
// own copies of the lists. The result does not depend on the split.
void renderPaperCreases(FloatPlane& heights, FloatPlane* secondPlane, std::vector<SxSegment> segments,
                        std::vector<SxCreaseData> records, const SxImageAlphaByte* mask);

// One crease shaped like a crease or a fold over the whole plane, with the
// record's depth and width taken as they are (strength = depth, half width =
// width x the larger side). The record must have been prepared for its sign
// and noise; the segment's direction is derived in place.
void renderCreaseLine(SxSegment& segment, FloatPlane& heights, const SxCreaseData& record,
                      const SxImageAlphaByte* mask);

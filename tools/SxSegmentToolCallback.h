#pragma once

#include "core/SxSegment.h"

#include <vector>

// The segments an owner hands to its segment tool, edited in place by it.
using SxSegmentList = std::vector<SxSegment>;

// The owner of the segments a segment tool edits. The tool reads the list on
// every request and skips an index the list no longer holds.
class SxSegmentToolCallback
{
public:
    virtual ~SxSegmentToolCallback() = default;

    // The owner's list; null for none.
    virtual SxSegmentList* getSegments() = 0;
    // The list changed (a segment added, moved or erased); index is the
    // selected one, -1 for none.
    virtual void segmentsChanged(int selectedIndex) = 0;
    // The selection became index (-1 for none).
    virtual void segmentSelected(int index) = 0;
};

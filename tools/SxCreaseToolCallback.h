#pragma once

#include "core/SxSegment.h"
#include "imaging/relief/SxCreaseData.h"

#include <vector>

// The owner of the lines and crease descriptions a crease tool edits: two
// parallel lists, line i going with description i. Nothing in the program
// implements it yet.
class SxCreaseToolCallback
{
public:
    // Asked once, when the tool is made; the lists must outlive the tool.
    virtual std::vector<SxSegment>& getSegments() = 0;
    virtual std::vector<SxCreaseData>& getCreases() = 0;
    // Fills the description of a newly drawn line; the tool appends a copy.
    virtual void initCreaseData(SxCreaseData& crease) = 0;
    virtual void creasesChanged(int selectedIndex) = 0;
    virtual void segmentSelected(int selectedIndex) = 0;

protected:
    ~SxCreaseToolCallback() = default;
};

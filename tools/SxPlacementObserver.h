#pragma once

#include "tools/SxPlacementToolCallback.h"

#include <vector>

class SxPlacementTool;

// Told by a placement tool after each step that changed placements. An
// observer answering true stops the observers after it from being told.
class SxPlacementObserver
{
public:
    virtual ~SxPlacementObserver() = default;

    // A corner or edge step of a single placement.
    virtual bool placementReshaped(SxPlacement* placement, const SxPlacement& before) = 0;
    // A move step of a single placement, or a nudge.
    virtual bool placementMoved(SxPlacement* placement, const SxPlacement& before) = 0;
    // A corner or edge step of a group, with the members and the group frame before it.
    virtual bool groupReshaped(const SxPlacementList& members, const std::vector<SxPlacement>& membersBefore,
                               const SxPlacement& frame, const SxPlacement& frameBefore) = 0;
    virtual bool groupMoved(const SxPlacementList& members, const std::vector<SxPlacement>& membersBefore,
                            const SxPlacement& frame, const SxPlacement& frameBefore) = 0;

    // The tool that tells this observer; set by SxPlacementTool::addObserver.
    SxPlacementTool* owner = nullptr;
};

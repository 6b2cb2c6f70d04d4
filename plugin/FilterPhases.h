#pragma once

#include "HostInterface.h"

struct PluginCall;

// One filter run: start hands the whole image to the application and waits
// behind the watch dialog; continue puts the result into the host's document;
// finish removes the exchange files and records the settings.
namespace FilterPhases
{
    void startFilter(PluginCall& call);
    void continueFilter(PluginCall& call);
    void finishFilter(PluginCall& call);

    // Sets the rectangles, planes, rates and paddings for the whole image and
    // calls advanceState; the host's code.
    HostResult requestWholeImage(FilterRecord& record, const HostRect16& rectangle, double scale);

    // Sets inRect, outRect and maskRect to zeros: the host stops continuing.
    void clearRectangles(FilterRecord& record);
}

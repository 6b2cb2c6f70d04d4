/*
 * Places brush dabs that had to wait into the mask once its lock can be had without blocking;
 * until then they stay queued.
 */
#include "SxBrushToolCallback.h"

#include "core/SxImageAlphaByte.h"

SxRect SxBrushToolCallback::placeWaitingDabs()
{
    if (waitingDabs.isEmpty())
        return SxRect::emptyStart;

    const juce::ScopedTryLock lock(getMaskLock());
    if (! lock.isLocked())
        return SxRect::emptyStart;

    auto* mask = getMaskImage();
    if (mask == nullptr || ! mask->isValid())
    {
        waitingDabs.clear();
        return SxRect::emptyStart;
    }
    return waitingDabs.placeInto(*mask);
}

/*
 * Casts the registered frame sideways to the canvas interface at run time.
 */
#include "ui/panels/SxOverlayCanvasFrame.h"

#include "ui/kit/SxFrame.h"

SxOverlayCanvasFrame* getRegisteredOverlayCanvasFrame() noexcept
{
    return dynamic_cast<SxOverlayCanvasFrame*>(getRegisteredFrame());
}

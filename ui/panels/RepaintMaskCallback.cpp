/*
 * Looks up the canvas frame at delivery, not when posted.
 */
#include "ui/panels/RepaintMaskCallback.h"

#include "ui/panels/SxOverlayCanvasFrame.h"

void RepaintMaskCallback::messageCallback()
{
    if (auto* frame = getRegisteredOverlayCanvasFrame())
        frame->repaintOverlaidCanvas();
}

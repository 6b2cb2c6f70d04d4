/*
 * Runs one mask render on a worker thread, then asks for a repaint.
 */
#include "ui/panels/SelectiveMaskRenderThread.h"

#include "tools/SxBrushLineTool.h"
#include "ui/panels/RepaintMaskCallback.h"
#include "ui/panels/SelectiveMaskWizard.h"

SelectiveMaskRenderThread::SelectiveMaskRenderThread(SelectiveMaskWizard& wizardToRender)
    : ThreadedActivityWindow("Rendering...", stopTimeoutMs), wizard(wizardToRender)
{
}

// The worker is stopped here because run() still uses the wizard reference.
SelectiveMaskRenderThread::~SelectiveMaskRenderThread() { stopWorker(); }

void SelectiveMaskRenderThread::run()
{
    wizard.renderMask();
    RepaintMaskCallback::postRepaint();
}

#include "SaveProjectActivityWindow.h"

#include "GenericAppComponent.h"

SaveProjectActivityWindow::SaveProjectActivityWindow(GenericAppComponent* frameToWrite)
    : ThreadedActivityWindow("Saving Project...", stopTimeoutMs), frame(frameToWrite)
{
    setStatusText("Saving Project...");
}

SaveProjectActivityWindow::~SaveProjectActivityWindow()
{
    // The worker reads the file and the frame until it returns.
    stopWorker();
}

void SaveProjectActivityWindow::run()
{
    if (frame != nullptr)
        saved = frame->writeProjectFile(file);
}

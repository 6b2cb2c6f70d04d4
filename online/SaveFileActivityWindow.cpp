#include "online/SaveFileActivityWindow.h"

#include "online/SxProShareSendToAppController.h"

SaveFileActivityWindow::SaveFileActivityWindow(SxProShareSendToAppController& sendController, const juce::String& name,
                                               const SxImageRgbaBytes& sentImage)
    : ThreadedActivityWindow("Saving...", stopTimeoutMs), controller(sendController), imageName(name), image(sentImage)
{
    setStatusText("Saving...");
}

SaveFileActivityWindow::~SaveFileActivityWindow() { stopWorker(); }

void SaveFileActivityWindow::run() { writtenFile = controller.saveImageForSending(imageName, image); }

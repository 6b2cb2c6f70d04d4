/*
 * Saves one image through the send controller on the worker thread and keeps the resulting file
 * and failure text.
 */
#include "online/SaveFileActivityWindow.h"

#include "online/SxProShareSendToAppController.h"

SaveFileActivityWindow::SaveFileActivityWindow(SxProShareSendToAppController& sendController, const juce::String& name,
                                               const SxImageRgbaBytes& sentImage, juce::Point<float> resolution)
    : ThreadedActivityWindow("Saving...", stopTimeoutMs),
      controller(sendController),
      imageName(name),
      image(sentImage),
      dotsPerInch(resolution)
{
    setStatusText("Saving...");
}

// The worker writes to members of this class, so it must stop before they are destroyed.
SaveFileActivityWindow::~SaveFileActivityWindow() { stopWorker(); }

void SaveFileActivityWindow::run()
{
    writtenFile = controller.saveImageForSending(imageName, image, dotsPerInch, failureReason);
}

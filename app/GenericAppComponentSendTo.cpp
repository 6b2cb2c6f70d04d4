// The layered frame's side of sending the image to the publisher's other
// programs.
#include "GenericAppComponentLayers.h"

juce::String GenericAppComponentLayers::getImageNameForSending()
{
    if (photoWorkflow.sourceImage == nullptr || photoWorkflow.imagePath.isEmpty())
        return {};
    return juce::File(photoWorkflow.imagePath).getFileNameWithoutExtension();
}

SxImageRgbaBytes* GenericAppComponentLayers::renderImageForSending() { return renderFullResolution(); }

void GenericAppComponentLayers::showSendingIndicator() { showActivityIndicator("Saving...", true, true); }

void GenericAppComponentLayers::hideSendingIndicator() { hideActivityIndicator(); }

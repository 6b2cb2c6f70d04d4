// The layered frame's side of sending the image to the publisher's other
// programs.
#include "GenericAppComponentLayers.h"

juce::String GenericAppComponentLayers::getImageNameForSending()
{
    if (sourceImage == nullptr || imagePath.isEmpty())
        return {};
    return juce::File(imagePath).getFileNameWithoutExtension();
}

SxImageRgbaBytes* GenericAppComponentLayers::renderImageForSending() { return renderFullResolution(); }

void GenericAppComponentLayers::showSendingIndicator() { showActivityIndicator("Saving...", true, true); }

void GenericAppComponentLayers::hideSendingIndicator() { hideActivityIndicator(); }

/*
 * Draws the splitter bar with a grip on top, skipping an image that is not valid, and passes each
 * move on to the owning frame.
 */
#include "GenericAppComponentStretchableLayoutResizerBar.h"

#include "GenericAppComponent.h"
#include "ui/kit/SxInterfaceArt.h"

GenericAppComponentStretchableLayoutResizerBar::GenericAppComponentStretchableLayoutResizerBar(
    juce::StretchableLayoutManager* layout, int itemIndex, GenericAppComponent* owner)
    : juce::StretchableLayoutResizerBar(layout, itemIndex, false), frame(owner)
{
    barImage = sxGetInterfaceArt("splitter_bar");
    gripImage = sxGetInterfaceArt("splitter_grip");
}

void GenericAppComponentStretchableLayoutResizerBar::paint(juce::Graphics& g)
{
    if (barImage.isValid())
        g.drawImage(barImage, getLocalBounds().toFloat());
    // Centres the 6 pixel grip: a width of 100 puts it at 47 to 53.
    if (gripImage.isValid())
        g.drawImage(gripImage, juce::Rectangle<float>((float) (getWidth() / 2 - 3), 1.0f, 6.0f, 6.0f));
}

// JUCE's own version would lay out the parent component instead of the frame.
void GenericAppComponentStretchableLayoutResizerBar::hasBeenMoved()
{
    if (frame != nullptr)
        frame->resized();
}

/*
 * Tells pressed pointers apart by number: a touch by its own index, another source by searching
 * the desktop's list.
 */
#include "ui/kit/SxToolCanvas.h"

int SxToolCanvas::getSourceIndex(const juce::MouseEvent& event)
{
    if (event.source.isTouch())
        return event.source.getIndex();

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumMouseSources(); ++i)
        if (auto* source = desktop.getMouseSource(i); source != nullptr && *source == event.source)
            return i;
    // Reached when the desktop lists no equal source.
    return event.source.getIndex();
}

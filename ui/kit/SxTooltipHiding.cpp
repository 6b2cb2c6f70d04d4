#include "ui/kit/SxTooltipHiding.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // Under X without a compositor the windows below a tip that goes are not
    // always drawn again, which leaves a piece of the tip on them.
    void repaintWindowsUnder(juce::Rectangle<int> screenArea)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* window = desktop.getComponent(i); window != nullptr && window->isVisible())
                window->repaint(window->getLocalArea(nullptr, screenArea));
    }
}

void hideShownTooltips()
{
    auto& desktop = juce::Desktop::getInstance();
    // Hiding a tip takes its window off the desktop.
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* tooltips = dynamic_cast<juce::TooltipWindow*>(desktop.getComponent(i));
        if (tooltips == nullptr || ! tooltips->isVisible())
            continue;
        const auto shownArea = tooltips->getScreenBounds();
        tooltips->hideTip();
        repaintWindowsUnder(shownArea);
    }
}

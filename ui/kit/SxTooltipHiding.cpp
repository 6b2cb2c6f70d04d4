#include "ui/kit/SxTooltipHiding.h"

#include <juce_gui_basics/juce_gui_basics.h>

void hideShownTooltips()
{
    auto& desktop = juce::Desktop::getInstance();
    // Hiding a tip takes its window off the desktop.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* tooltips = dynamic_cast<juce::TooltipWindow*>(desktop.getComponent(i)))
            tooltips->hideTip();
}

#include "tools/addons/AddonToolRow.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxLayoutComponent.h"

void addAddonToolRow(SxLayoutComponent& layout, const juce::String& dividerArt,
                     std::initializer_list<AddonToolButton> buttons)
{
    auto* caption = new SxLabel("toolsLabel", "Brushes");
    caption->setFont(juce::Font(12.0f));
    caption->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    layout.addControl(caption, false);
    caption->setBounds(2, 0, 190, 23);
    caption->setJustificationType(juce::Justification::centredLeft);
    layout.setSpaceBelow(caption, -22);

    auto* row = new SxImageComponent("toolRow");
    row->setImage(sxGetInterfaceArt(dividerArt), juce::RectanglePlacement::centred);
    setBoundsFromExpression(row, "-3, 15, left + 251, top + 47");
    for (const auto& [button, x] : buttons)
    {
        if (button == nullptr)
            continue;
        row->addAndMakeVisible(button);
        setBoundsFromExpression(button, juce::String(x) + ", 3, left + 24, top + 24");
    }
    layout.addControl(row, true);
    layout.setSpaceAbove(row, 14);
}

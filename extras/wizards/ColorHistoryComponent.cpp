/*
 * Shows the first colours of a shared history as two rows of seven swatches, beside buttons to
 * add, remove and load. Colours flow one way: updateComponent reads them from the history into the
 * swatches, while clicks go to the owner, which does the adding and removing. The history and the
 * owner may each be null, and then the strip shows empty swatches or reports to nobody. Buttons
 * are told apart by name, so the names given in the constructor must match those tested in
 * buttonClicked.
 */
#include "extras/wizards/ColorHistoryComponent.h"

#include "ui/kit/ColorHistoryAddon.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorButton.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxPackedColour.h"

#include <cstring>

namespace
{
    // Used both to build a swatch's name and to read its index back from it.
    const char* const swatchPrefix = "colorButton";
}

juce::Button* sxAddHistoryImageButton(juce::Component& parent, juce::Button::Listener& listener,
                                      const juce::String& name, const juce::String& art, const juce::String& boundsText)
{
    auto* button = new SxImageButton(name);
    const auto normal = sxGetInterfaceArt(art);
    const auto down = sxGetInterfaceArt(art + "_down");
    button->setImages(false, true, false, normal, 1.0f, {}, normal, 1.0f, {}, down, 1.0f, {});
    // Added before its bounds are set, because the bounds text may refer to the parent's size. The
    // parent's owner has to see to the button's deletion.
    parent.addAndMakeVisible(button);
    setBoundsFromExpression(button, boundsText);
    button->addListener(&listener);
    return button;
}

ColorHistoryComponent::ColorHistoryComponent(const juce::String& componentName, ColorHistoryAddon* colourHistory,
                                             ColorHistoryComponentCallback* stripOwner)
    : history(colourHistory), owner(stripOwner)
{
    setBoundsFromExpression(this, "0, 0, parent.width, top + 198");
    setName(componentName);
    if (history != nullptr)
        history->setChangedCallback(this);
    for (int i = 0; i < swatchCount; ++i)
    {
        auto* swatch = new SxColorButton(swatchPrefix + juce::String(i), sxUnpackColour(entry(i)), juce::Colours::black, true);
        addAndMakeVisible(swatch);
        // Cells are 26 by 28 around a 23 pixel square. Swatch 9 is in column 2 of row 1, at x 52,
        // y 28.
        swatch->setBounds(26 * (i % 7), 28 * (i / 7), 23, 23);
        swatch->addListener(this);
        // The array only indexes the swatches by history position; they are deleted as children,
        // not through it.
        swatches.add(swatch);
    }
    sxAddHistoryImageButton(*this, *this, "addColorButton", "tool_M_add", "parent.width - 55, -10, left + 35, top + 44");
    removeButton = sxAddHistoryImageButton(*this, *this, "removeColorButton", "tool_M_delete",
                                           "parent.width - 27, -10, left + 35, top + 44");
    // Nothing is chosen yet; a click on a filled swatch or on add enables it.
    removeButton->setEnabled(false);
    loadButton = sxAddHistoryImageButton(*this, *this, "loadColorButton", "tool_M_layer_duplicate",
                                         "parent.width - 37, 19, left + 35, top + 44");
    updateComponent();
}

ColorHistoryComponent::~ColorHistoryComponent()
{
    // Without this the history would keep a pointer to a deleted strip. The history therefore has
    // to outlive the strip.
    if (history != nullptr)
        history->clearChangedCallback(this);
    // The children go now, while this is still their whole listener: a
    // focused button tells its listeners when it loses the focus.
    deleteAllChildren();
}

uint32_t ColorHistoryComponent::entry(int index) const
{
    // 0 stands for an empty place, which lets updateComponent run over all the swatches when the
    // history is shorter. The check also guards getUnchecked, which has none of its own in release
    // builds.
    if (history == nullptr || ! juce::isPositiveAndBelow(index, history->getColours().size()))
        return 0;
    return history->getColours().getUnchecked(index);
}

juce::Button* ColorHistoryComponent::findButton(const juce::String& name) const
{
    // Looks at direct children only; the first button with the name wins, and null means none has
    // it.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && child->getName() == name)
            return button;
    return nullptr;
}

void ColorHistoryComponent::setHistoryColours(const SxColourList& colours)
{
    if (history != nullptr)
        history->setColours(colours);
    updateComponent();
}

void ColorHistoryComponent::openPaletteList()
{
    menu.itemSelected(nullptr, 0);
}

void ColorHistoryComponent::updateComponent()
{
    for (int i = 0; i < swatches.size(); ++i)
    {
        // Setting the field alone draws nothing, hence the repaint after it.
        swatches[i]->colour = sxUnpackColour(entry(i));
        swatches[i]->repaint();
    }
    repaint();
}

void ColorHistoryComponent::buttonClicked(juce::Button* button)
{
    const auto name = button->getName();
    // The test is on the start of the name and respects case, so "addColorButton" does not match
    // here.
    if (name.startsWith(swatchPrefix))
    {
        // "colorButton12" gives 12, the index into the history.
        const int index = name.substring((int) std::strlen(swatchPrefix)).getIntValue();
        // Swatches past a short history are empty and do nothing.
        if (history == nullptr || ! juce::isPositiveAndBelow(index, history->getColours().size()))
            return;
        updateComponent();
        if (owner != nullptr)
            owner->historyColourChosen(entry(index));
        removeButton->setEnabled(true);
    }
    else if (name == "addColorButton")
    {
        if (owner != nullptr)
            owner->addCurrentColour();
        removeButton->setEnabled(true);
    }
    else if (name == "removeColorButton")
    {
        if (owner != nullptr)
            owner->removeCurrentColour();
        // Disabled after each removal, so that another one needs a fresh choice or an add first.
        removeButton->setEnabled(false);
    }
    else if (name == "loadColorButton")
        menu.showAt(*loadButton);
}

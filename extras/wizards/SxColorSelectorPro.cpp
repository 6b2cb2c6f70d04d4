/*
 * Keeps a colour selector, three RGB sliders and a grid of history swatches in step with one
 * packed colour owned by the caller. Whichever control is used writes that colour, and the others
 * are then set from it or from channelValues, the floats the sliders are bound to. updateComponent
 * is the common refresh from the bound colour and the history. Both the history and the bound
 * colour may be null, and each use tests for that.
 */
#include "extras/wizards/SxColorSelectorPro.h"

#include "extras/wizards/SxColourSelectorBase.h"
#include "ui/kit/ColorHistoryAddon.h"
#include "extras/wizards/ColorHistoryComponent.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorButton.h"
#include "ui/kit/SxLabelSliderPro.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxSliderLookAndFeel.h"

#include <cstring>

namespace
{
    const char* const selectorSwatchPrefix = "colorButton";
    const char* const rgbSliderNames[] = { "redSlider", "greenSlider", "blueSlider" };
    const char* const sliderCaptions[] = { "Red", "Green", "Blue" };
    const char* const sliderBounds[] = { "0, 220, parent.width, top + 23", "0, 248, parent.width, top + 23",
                                         "0, 276, parent.width, top + 23" };
}

SxColorSelectorPro::SxColorSelectorPro(const juce::String& componentName, ColorHistoryAddon* colourHistory,
                                       SxControlChangedCallback* selectorOwner, uint32_t* colour, int selectorFlags,
                                       int edgeGap, int gapAroundColourSpace)
    : history(colourHistory), owner(selectorOwner), boundColour(colour)
{
    setBoundsFromExpression(this, "0, 0, parent.width, top + 298");
    setName(componentName);

    selectorLook = std::make_unique<SxSliderLookAndFeel>();
    selector = new SxColourSelectorBase(selectorFlags, edgeGap, gapAroundColourSpace);
    selector->setLookAndFeel(selectorLook.get());
    addAndMakeVisible(selector);
    setBoundsFromExpression(selector, "10, 0, parent.width, top + 200");
    selector->addChangeListener(this);
    selector->alwaysNotify = true;

    // Without a bound colour the channel values keep their initial state until a control changes
    // them.
    if (boundColour != nullptr)
    {
        const auto c = sxUnpackColour(*boundColour);
        channelValues[0] = c.getRed();
        channelValues[1] = c.getGreen();
        channelValues[2] = c.getBlue();
    }

    for (int i = 0; i < swatchCount; ++i)
    {
        auto* swatch = new SxColorButton(selectorSwatchPrefix + juce::String(i), sxUnpackColour(entry(i)),
                                         juce::Colours::black, true);
        addAndMakeVisible(swatch);
        // Seven swatches to a row, 26 apart, with rows 28 apart: swatch 8 lands at x 36, y 188.
        swatch->setBounds(10 + 26 * (i % 7), 160 + 28 * (i / 7), 23, 23);
        swatch->addListener(this);
        swatches.add(swatch);
    }

    for (int i = 0; i < 3; ++i)
    {
        auto* slider = new SxLabelSliderPro(rgbSliderNames[i], nullptr, sliderCaptions[i]);
        addAndMakeVisible(slider);
        setBoundsFromExpression(slider, sliderBounds[i]);
        // The slider holds a pointer into this object, so channelValues must live as long as the
        // sliders do; the destructor deletes them in its body, before the members go.
        slider->setValuePointer(&channelValues[i]);
        slider->addSliderListener(this);
        slider->getSlider()->setTooltip({});
        slider->setRange(0.0, 255.0, 0.0);
        channelSliders.add(slider);
    }

    sxAddHistoryImageButton(*this, *this, "addColorButton", "tool_M_add", "parent.width - 50, 149, left + 35, top + 44");
    removeButton = sxAddHistoryImageButton(*this, *this, "removeColorButton", "tool_M_delete",
                                           "parent.width - 27, 147, left + 35, top + 44");
    // Remove is enabled only after a swatch was picked or a colour added, when the bound colour is
    // expected to be in the history.
    removeButton->setEnabled(false);
    loadButton = sxAddHistoryImageButton(*this, *this, "loadColorButton", "tool_M_layer_duplicate",
                                         "parent.width - 35, 176, left + 35, top + 44");
    updateComponent();
}

SxColorSelectorPro::~SxColorSelectorPro()
{
    // Unhooked first, so that nothing the selector does while it is being taken apart calls back
    // into this object.
    selector->removeChangeListener(this);
    // The look is the pro's own: the selector lets go of it before it goes.
    selector->setLookAndFeel(nullptr);
    // The children go now, while this is still their whole listener: a
    // focused button tells its listeners when it loses the focus.
    deleteAllChildren();
}

uint32_t SxColorSelectorPro::entry(int index) const
{
    // Slots beyond the end of the history read as 0, so the fixed number of swatches can be filled
    // from a shorter list.
    if (history == nullptr || ! juce::isPositiveAndBelow(index, history->getColours().size()))
        return 0;
    return history->getColours().getUnchecked(index);
}

juce::Button* SxColorSelectorPro::findButton(const juce::String& name) const
{
    // Looks at direct children only and returns the first button with the name, or null.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && child->getName() == name)
            return button;
    return nullptr;
}

void SxColorSelectorPro::tellOwner()
{
    if (owner != nullptr)
        owner->controlChanged(this);
}

void SxColorSelectorPro::setHistoryColours(const SxColourList& colours)
{
    if (history != nullptr)
        history->setColours(colours);
    // Also runs without a history, when the given colours are dropped and the swatches read 0.
    updateComponent();
}

void SxColorSelectorPro::updateComponent()
{
    if (boundColour != nullptr)
        selector->setCurrentColour(sxUnpackColour(*boundColour), false);
    for (auto* slider : channelSliders)
        slider->updateComponent();
    for (int i = 0; i < swatches.size(); ++i)
    {
        swatches[i]->colour = sxUnpackColour(entry(i));
        swatches[i]->repaint();
    }
    repaint();
}

void SxColorSelectorPro::changeListenerCallback(juce::ChangeBroadcaster*)
{
    const auto colour = selector->getCurrentColour();
    // The bound colour and the channel values are written before updateComponent, which sets the
    // selector and the sliders from them; the other way round it would put the old colour back.
    if (boundColour != nullptr)
        *boundColour = sxPackColour(colour);
    channelValues[0] = colour.getRed();
    channelValues[1] = colour.getGreen();
    channelValues[2] = colour.getBlue();
    updateComponent();
    // A change that follows a swatch pick leaves Remove as it is. The flag is cleared at the end,
    // so the next change made in the selector itself disables the button.
    if (! historyColourPicked)
        removeButton->setEnabled(false);
    tellOwner();
    historyColourPicked = false;
}

void SxColorSelectorPro::sliderValueChanged(juce::Slider*)
{
    // All three sliders are read whichever one moved, so the values always form one complete
    // colour.
    for (int i = 0; i < 3; ++i)
        channelValues[i] = (float) channelSliders[i]->getSlider()->getValue();
    // A colour set by hand no longer stands for a picked history entry.
    removeButton->setEnabled(false);
    if (boundColour == nullptr)
        return;
    const auto old = sxUnpackColour(*boundColour);
    // Limits the value to the byte range and cuts off the fraction: 127.9 becomes 127. The sliders
    // have no step, so fractions do occur.
    const auto byte = [](float v) { return (juce::uint8) (int) juce::jlimit(0.0f, 255.0f, v); };
    *boundColour = sxPackColour(old.getAlpha(), byte(channelValues[0]), byte(channelValues[1]), byte(channelValues[2]));
    selector->setCurrentColour(sxUnpackColour(*boundColour), false);
}

void SxColorSelectorPro::buttonClicked(juce::Button* button)
{
    const auto name = button->getName();
    if (name.startsWith(selectorSwatchPrefix))
    {
        // The digits after the prefix are the history index: "colorButton12" gives 12.
        const int index = name.substring((int) std::strlen(selectorSwatchPrefix)).getIntValue();
        // A swatch beyond the end of the history does nothing, so the filler value 0 never reaches
        // the bound colour.
        if (history == nullptr || ! juce::isPositiveAndBelow(index, history->getColours().size()))
            return;
        // Set before the colour is handed on, so that the selector's change callback can tell a
        // pick from a change made by hand.
        historyColourPicked = true;
        if (boundColour != nullptr)
            *boundColour = entry(index);
        updateComponent();
        tellOwner();
        removeButton->setEnabled(true);
    }
    else if (name == "addColorButton")
    {
        if (history != nullptr && boundColour != nullptr)
            history->addColour(*boundColour);
        removeButton->setEnabled(true);
    }
    else if (name == "removeColorButton")
    {
        if (history != nullptr && boundColour != nullptr)
            history->removeColour(*boundColour);
        removeButton->setEnabled(false);
    }
    else if (name == "loadColorButton")
        menu.showAt(*loadButton);
}

/*
 * Dresses the framework's colour selector for the kit: it translates the kit's option bits, sets
 * the background and names the value sliders. The original flags and gaps are stored so that a
 * caller can build a matching selector with other options.
 */
#include "ui/kit/SxColorSelector.h"

const juce::Colour SxColorSelector::backgroundColour(52, 52, 52);

// Each bit is mapped by name, so the two numberings may differ; bits outside the four are dropped.
int SxColorSelector::toFrameworkFlags(int kitFlags) noexcept
{
    int result = 0;
    if ((kitFlags & alphaChannelFlag) != 0)
        result |= showAlphaChannel;
    if ((kitFlags & colourAtTopFlag) != 0)
        result |= showColourAtTop;
    if ((kitFlags & slidersFlag) != 0)
        result |= showSliders;
    if ((kitFlags & colourSpaceFlag) != 0)
        result |= showColourspace;
    return result;
}

SxColorSelector::SxColorSelector(int selectorFlags, int gap, int spaceGap)
    : juce::ColourSelector(toFrameworkFlags(selectorFlags), gap, spaceGap), flags(selectorFlags), edgeGap(gap),
      gapAroundColourSpace(spaceGap)
{
    setColour(juce::ColourSelector::backgroundColourId, backgroundColour);

    static const char* const sliderNames[] = { "Red", "Green", "Blue", "Alpha" };
    const auto sliders = getValueSliders();
    // Without the slider option the list is empty and the loop does nothing.
    for (int i = 0; i < sliders.size() && i < 4; ++i)
    {
        auto* slider = sliders.getUnchecked(i);
        slider->setTextBoxStyle(juce::Slider::TextBoxLeft, false, 40, 20);
        slider->setName(sliderNames[i]);
    }
}

void SxColorSelector::setSelectorColour(juce::Colour colour, juce::NotificationType notification)
{
    setCurrentColour(colour, notification);
    // Covers just the quiet case, since with a notification the base call has already announced
    // the change.
    if (alwaysNotify && notification == juce::dontSendNotification)
        sendChangeMessage();
}

juce::Array<juce::Slider*> SxColorSelector::getValueSliders() const
{
    // The framework adds its four sliders as children, red first.
    juce::Array<juce::Slider*> sliders;
    for (auto* child : getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*>(child))
            sliders.add(slider);
    return sliders;
}

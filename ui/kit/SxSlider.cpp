/*
 * Carries values between a slider and the variables its owner has bound. When the slider reports a
 * change, valueChanged writes the new value into the bound float or byte; the way back runs only
 * through refreshFromBoundValue, which SxSlider reaches from updateComponent. Binding a variable
 * does not move the slider, so a new binding needs an updateComponent call before the display is
 * right. SxLabelSlider adds a caption and places the slider around it with bounds expressions.
 */
#include "ui/kit/SxSlider.h"

#include "ui/kit/SxFrame.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxSliderLookAndFeel.h"

#include <cmath>

SxSliderBase::SxSliderBase(const juce::String& componentName)
    : juce::Slider(componentName), look(getSharedSliderLookAndFeel())
{
    setSliderStyle(juce::Slider::LinearHorizontal);
    setLookAndFeel(look);
}

// With both variables bound, the byte is applied last and decides the position. No notification is
// sent, so valueChanged does not run and a value clipped or snapped by the range is not written
// back.
void SxSliderBase::refreshFromBoundValue()
{
    if (boundFloat != nullptr)
        setValue(*boundFloat, juce::dontSendNotification);
    if (boundByte != nullptr)
        setValue(*boundByte, juce::dontSendNotification);
}

void SxSliderBase::valueChanged()
{
    // A byte keeps only the whole part after clamping: 12.9 is stored as 12 and 300 as 255.
    const double value = getValue();
    if (boundFloat != nullptr)
        *boundFloat = (float) value;
    // Clamped first: a range past 0..255 must not wrap 256 to 0 or -1 to 255.
    if (boundByte != nullptr)
        *boundByte = (juce::uint8) (int) std::trunc(juce::jlimit(0.0, 255.0, value));
    juce::Slider::valueChanged();
}

// On a 0..1 slider 0.254 becomes 25.4 and reads 25 plus the suffix; on a 0..100 slider the value
// itself is rounded.
juce::String SxSliderBase::getTextFromValue(double value)
{
    if (showsPercent())
        value *= 100.0;
    return juce::String(juce::roundToInt(value)) + getTextValueSuffix();
}

// Undoes getTextFromValue: with the suffix "%" on a 0..1 slider, "+25%" loses its suffix and plus
// sign, is read as 25 and returns 0.25. Text without a leading number gives 0.
double SxSliderBase::getValueFromText(const juce::String& text)
{
    auto t = text.trimStart();
    const auto suffix = getTextValueSuffix();
    if (suffix.isNotEmpty() && t.endsWith(suffix))
        t = t.dropLastCharacters(suffix.length());
    while (t.startsWithChar('+'))
        t = t.substring(1).trimStart();

    double number = t.initialSectionContainingOnly("0123456789.,-").getDoubleValue();
    if (showsPercent())
        number /= 100.0;
    return number;
}

void SxSliderBase::setEnabledWithLook(bool shouldBeEnabled)
{
    setLookAndFeel(look);
    setEnabled(shouldBeEnabled);
}

SxSlider::SxSlider(const juce::String& componentName, juce::Component* popupParent) : SxComponent(componentName)
{
    slider = new SxSliderBase(componentName);
    addAndMakeVisible(slider);
    slider->setSize(getWidth(), getHeight());
    setBoundsFromExpression(slider, "0, 0, left + parent.width - 5, top + 20");

    // The range comes before the value, because setValue clips and snaps to the range in force.
    slider->setRange(0.0, 1.0, 0.01);
    slider->setScrollWheelEnabled(false);
    slider->setValue(0.5, juce::dontSendNotification);
    slider->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    if (popupParent == nullptr)
        popupParent = getFramePopupParent();
    slider->setPopupDisplayEnabled(true, false, popupParent);
    slider->setChangeNotificationOnlyOnRelease(true);
    slider->addListener(this);
}

SxSlider::~SxSlider()
{
    if (slider != nullptr)
        slider->removeListener(this);
}

void SxSlider::setValuePointer(float* value)
{
    slider->setFloatValuePointer(value);
}

void SxSlider::addSliderListener(juce::Slider::Listener* listener)
{
    if (listener != nullptr)
        slider->addListener(listener);
}

void SxSlider::setSliderEnabled(bool shouldBeEnabled)
{
    slider->setEnabledWithLook(shouldBeEnabled);
}

void SxSlider::updateComponent()
{
    slider->refreshFromBoundValue();
}

juce::String sxSliderRowSliderBounds(bool compact, SxLabel& caption)
{
    // With a caption 60 wide in a row of 200, the compact slider runs from 60 to 200, as the two
    // "left" terms cancel out; the other layout runs from 5 to 200.
    if (compact)
        return juce::String(caption.getPreferredWidth()) + ", 2, left + parent.width - left, top + 34";
    return "5, 10, left + parent.width - 5, top + 34";
}

SxLabel* sxAddSliderRowCaption(juce::Component& row, const juce::String& captionText, bool compact)
{
    auto* caption = new SxLabel("SxLabelSliderLabel", captionText);
    caption->setFont(juce::Font(12.0f, juce::Font::plain));
    caption->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    caption->setJustificationType(juce::Justification::centredLeft);
    // In the taller layout the caption reaches down to 23 while the slider starts at 10, so clicks
    // on the caption must fall through to the slider.
    caption->setInterceptsMouseClicks(false, false);
    caption->setBounds(0, compact ? 5 : 0, 190, 23);
    row.addAndMakeVisible(caption);
    return caption;
}

SxLabelSlider::SxLabelSlider(const juce::String& componentName, juce::Component* popupParent,
                             const juce::String& captionText, bool compactLayout)
    : SxSlider(componentName, popupParent), compact(compactLayout)
{
    setBoundsFromExpression(this, compact ? "0, 0, left + parent.width, top + 34" : "0, 0, left + parent.width, top + 44");
    caption = sxAddSliderRowCaption(*this, captionText, compact);
    // Replaces the bounds set by the SxSlider constructor; the caption has to exist by now because
    // the compact layout measures its text.
    setBoundsFromExpression(slider, sxSliderRowSliderBounds(compact, *caption));
}

void SxLabelSlider::setCompactLayout(bool shouldBeCompact)
{
    compact = shouldBeCompact;
    caption->setTopLeftPosition(0, compact ? 5 : 0);
    setBoundsFromExpression(slider, sxSliderRowSliderBounds(compact, *caption));
}

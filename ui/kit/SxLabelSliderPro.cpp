/*
 * Keeps a slider and a whole-number box in step. Slider steps arrive in sliderValueChanged, which
 * rewrites the number; typed numbers go through numberEntered into the slider, and percentMode
 * decides the scaling both ways. The separate valueListener is called through tellValueListener
 * when a drag or an edit ends. The row also listens to the mouse on its children, to light up the
 * caption and the number's background.
 */
#include "ui/kit/SxLabelSliderPro.h"

#include "ui/kit/EditableNumber.h"
#include "ui/kit/SxBoundsExpression.h"

#include <cmath>

const juce::Colour SxLabelSliderPro::captionColour(250, 250, 250);
const juce::Colour SxLabelSliderPro::hoverCaptionColour(87, 195, 211);

SxLabelSliderPro::SxLabelSliderPro(const juce::String& componentName, juce::Component* popupParent,
                                   const juce::String& captionText, bool unused)
    : SxSlider(componentName, popupParent)
{
    juce::ignoreUnused(unused);
    setBoundsFromExpression(this, "0, 0, left + parent.width, top + 34");

    caption = new SxLabel("SxLabelSliderProLabel", captionText);
    caption->setFont(juce::Font(12.0f, juce::Font::plain));
    caption->setColour(juce::Label::textColourId, captionColour);
    caption->setJustificationType(juce::Justification::centredRight);
    caption->setInterceptsMouseClicks(false, false);
    caption->setBounds(0, 0, 80, 23);
    addAndMakeVisible(caption);
    caption->addMouseListener(this, false);

    // At a width of 300 the slider spans 80 to 259 and the number box 263 to 299.
    setBoundsFromExpression(slider, "80, -4, parent.width - 41, top + 34");

    number = new EditableNumber("+0", this);
    addAndMakeVisible(number);
    setBoundsFromExpression(number, "parent.width - 1 - 36, 2, left + 36, top + 18");
    number->setBackgroundVisible(false);
    // With false, events of nested children are not passed on, so the editor and the label are
    // each registered.
    number->getEditor()->addMouseListener(this, false);
    number->getLabel()->addMouseListener(this, false);
    slider->addMouseListener(this, false);

    // Steps must be reported during the drag, or the number would stand still until release.
    slider->setChangeNotificationOnlyOnRelease(false);
    slider->setPopupDisplayEnabled(false, false, nullptr);
}

SxLabelSliderPro::~SxLabelSliderPro()
{
    slider->removeMouseListener(this);
    number->getLabel()->removeMouseListener(this);
    number->getEditor()->removeMouseListener(this);
    caption->removeMouseListener(this);
}

// A second call replaces the first listener, and null clears it.
void SxLabelSliderPro::addSliderListener(juce::Slider::Listener* listener)
{
    valueListener = listener;
}

void SxLabelSliderPro::setValue(double value, juce::NotificationType notification)
{
    slider->setValue(value, notification);
    refreshNumber();
}

void SxLabelSliderPro::setRange(double minimum, double maximum, double interval)
{
    slider->setRange(minimum, maximum, interval);
    // A range of 0..1 shows as 0..100, one of 0..20 as 0..20. This sets percentMode, so it has to
    // come before refreshNumber formats the value.
    setNumberLimits(minimum, maximum, maximum <= 1.0);
    refreshNumber();
}

void SxLabelSliderPro::setNumberLimits(double minimum, double maximum, bool percent)
{
    percentMode = percent;
    // Rounded after scaling, so 0..0.5 keeps 0..50 rather than 0..0.
    numberMinimum = percent ? juce::roundToInt(minimum * 100.0) : (int) minimum;
    numberMaximum = percent ? juce::roundToInt(maximum * 100.0) : (int) maximum;
    number->setLimits(numberMinimum, numberMaximum);
    slider->setRange(minimum, maximum, 0.0);
}

// Percent values are rounded because 0.29 * 100 lands just under 29 and a cast would give 28.
// Outside percent mode the fraction is cut off: 12.9 shows as 12.
int SxLabelSliderPro::numberFor(double value) const
{
    return percentMode ? juce::roundToInt(value * 100.0) : (int) value;
}

void SxLabelSliderPro::refreshNumber()
{
    number->setText(juce::String::formatted("%d", numberFor(slider->getValue())));
}

void SxLabelSliderPro::updateComponent()
{
    SxSlider::updateComponent();
    refreshNumber();
}

void SxLabelSliderPro::numberEntered(const juce::String& text, int value)
{
    juce::ignoreUnused(text);
    // In percent mode a typed 37 becomes 0.37.
    slider->setValue(percentMode ? value / 100.0 : (double) value, juce::sendNotificationAsync);
    updateComponent();
}

void SxLabelSliderPro::numberEditEnded(const juce::String& text, int value)
{
    numberEntered(text, value);
    tellValueListener();
}

// The listener gets the inner slider, not the row, just as if it had been added to that slider.
void SxLabelSliderPro::tellValueListener()
{
    if (valueListener != nullptr)
        valueListener->sliderValueChanged(slider);
}

void SxLabelSliderPro::mouseMove(const juce::MouseEvent&)
{
    caption->setColour(juce::Label::textColourId, hoverCaptionColour);
    number->setBackgroundVisible(true);
}

// Moving from one child to another also ends up here; the next mouseMove lights the row again.
void SxLabelSliderPro::mouseExit(const juce::MouseEvent&)
{
    number->setBackgroundVisible(false);
    caption->setColour(juce::Label::textColourId, captionColour);
}

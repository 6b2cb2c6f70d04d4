/*
 * Builds the pieces of composite slider rows and runs a row of several sliders as one control. The
 * base class's slider comes first and the added ones follow in the order they were added;
 * getSliders joins them, and binding, listening, enabling and refreshing all go through that list.
 * Add the sliders before binding them or attaching listeners.
 */
#include "ui/kit/SxMultiSlider.h"

#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxPackedColour.h"

juce::Label* SxSliderRowParts::addCaption(juce::Component& row, const juce::String& name, const juce::String& text)
{
    auto* caption = new juce::Label(name, text);
    caption->setFont(juce::Font(12.0f, juce::Font::plain));
    caption->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    caption->setJustificationType(juce::Justification::centredLeft);
    caption->setInterceptsMouseClicks(false, false);
    caption->setBounds(0, 0, 190, 23);
    row.addAndMakeVisible(caption);
    return caption;
}

SxSliderBase* SxSliderRowParts::addExtraSlider(SxComponent& row, const juce::String& name, juce::Component* popupParent)
{
    auto* slider = new SxSliderBase(name);
    row.addAndMakeVisible(slider);
    // Takes the row's size at this moment, so the row should be sized before sliders are added;
    // nothing here follows a later resize.
    slider->setSize(row.getWidth(), row.getHeight());
    slider->setRange(0.0, 1.0, 0.01);
    slider->setValue(0.5, juce::dontSendNotification);
    slider->setScrollWheelEnabled(false);
    slider->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider->setPopupDisplayEnabled(true, false, popupParent);
    slider->setChangeNotificationOnlyOnRelease(true);
    return slider;
}

SxColorPicker* SxSliderRowParts::addPicker(juce::Component& row, const juce::String& name, bool inWindow,
                                           SxColorPickerCallback& callback)
{
    auto* picker = new SxColorPicker(name, juce::Colours::white, juce::Colours::white, false, inWindow);
    row.addAndMakeVisible(picker);
    // The picker gets a plain pointer, so the callback object must outlive the picker's use of it.
    picker->callback = &callback;
    picker->setCurrentColour(sxPackColour(juce::Colour(135, 206, 250)));
    return picker;
}

void SxSliderRowParts::showBoundColour(SxColorPicker& picker, const uint32_t* colour)
{
    // With no bound colour the chip keeps its current one, and is repainted all the same.
    if (colour != nullptr)
        picker.setCurrentColour(*colour);
    picker.repaint();
}

SxMultiSlider::SxMultiSlider(const juce::String& componentName, juce::Component* popupParent)
    : SxSlider(componentName, popupParent)
{
}

SxMultiSlider::~SxMultiSlider()
{
    // Covers the extra sliders only; the first one belongs to the base class. The extras are
    // reached through plain pointers, so they must still exist when the row is destroyed.
    for (auto* listener : addedListeners)
        for (auto* s : extraSliders)
            s->removeListener(listener);
}

SxSliderBase* SxMultiSlider::addSlider(const juce::String& name, juce::Component* popupParent)
{
    auto* added = SxSliderRowParts::addExtraSlider(*this, name, popupParent);
    extraSliders.add(added);
    return added;
}

void SxMultiSlider::bindSlider(int index, float* value)
{
    const auto all = getSliders();
    // With two extra sliders the valid indices are 0 to 2; -1 and 3 are ignored.
    if (juce::isPositiveAndBelow(index, all.size()))
        all[index]->setFloatValuePointer(value);
}

juce::Array<SxSliderBase*> SxMultiSlider::getSliders() const
{
    juce::Array<SxSliderBase*> all { slider };
    all.addArray(extraSliders);
    return all;
}

void SxMultiSlider::addSliderListenerToAll(juce::Slider::Listener* listener)
{
    if (listener == nullptr)
        return;
    // Reaches the sliders present now; one added afterwards does not get this listener.
    for (auto* s : getSliders())
        s->addListener(listener);
    // Remembered so that the destructor can detach it from the extra sliders.
    addedListeners.add(listener);
}

void SxMultiSlider::setSliderEnabled(bool shouldBeEnabled)
{
    for (auto* s : getSliders())
        s->setEnabledWithLook(shouldBeEnabled);
}

void SxMultiSlider::updateComponent()
{
    for (auto* s : getSliders())
        s->refreshFromBoundValue();
}

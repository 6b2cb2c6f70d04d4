/*
 * Builds three kinds of slider row: one with a rounded button, one with two colour chips and one
 * drawn by a hue look. Each constructor lets the SxSlider base make the slider, then adds the
 * other children and places them with expressions that read as left, top, right, bottom. The
 * button and the chips report to the row as their listener, and buttonClicked hands the click on
 * through controlChangedCallback. What a row hooks into its children it unhooks in its destructor,
 * because the children outlive that part of the row.
 */
#include "ui/kit/SxLabelSliderButton.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorButton.h"
#include "ui/kit/SxMultiSlider.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxSliderLookAndFeel.h"
#include "ui/kit/SxThreeImageButton.h"

SxLabelSliderButton::SxLabelSliderButton(const juce::String& componentName, juce::Component* popupParent,
                                         const juce::String& caption, const juce::String& buttonCaption)
    : SxSlider(componentName, popupParent)
{
    setBoundsFromExpression(this, "0, 0, left + parent.width, top + 23");
    auto* label = new SxLabel("SxLabelSliderButton", caption);
    label->setFont(juce::Font(12.0f, juce::Font::plain));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::centredRight);
    // The caption takes no mouse events, so they go to whatever lies beneath it.
    label->setInterceptsMouseClicks(false, false);
    label->setBounds(0, 0, 80, 23);
    addAndMakeVisible(label);
    // In a row 300 wide the slider runs from 80, where the caption ends, to 240 and the button
    // from 245 to 295.
    setBoundsFromExpression(slider, juce::String(80) + ", 2, parent.width - 60, top + 23");

    button = new SxRoundRectangleButton(componentName + "Button", buttonCaption, {}, 3, sxPackColour(juce::Colour(69, 69, 69)),
                                        sxPackColour(juce::Colour(129, 129, 129)), sxPackColour(juce::Colour(79, 195, 212)),
                                        sxPackColour(juce::Colour(59, 59, 59)));
    addAndMakeVisible(button);
    setBoundsFromExpression(button, "parent.width - 55, 2, left + 50, top + 21");
    button->addListener(this);
}

// The buttons outlive this part of the row (the base deletes them): a
// focused button would tell a half-gone listener when it loses the focus.
SxLabelSliderButton::~SxLabelSliderButton()
{
    button->removeListener(this);
}

// The owner receives the button itself, so one callback can tell several rows apart by pointer.
// With no callback set the click is dropped.
void SxLabelSliderButton::buttonClicked(juce::Button* clicked)
{
    if (controlChangedCallback != nullptr)
        controlChangedCallback->controlChanged(clicked);
}

SxBlackAndWhiteButtonSlider::SxBlackAndWhiteButtonSlider(const juce::String& componentName,
                                                         juce::Component* popupParent, const juce::String& caption)
    : SxSlider(componentName, popupParent)
{
    // Leaving here keeps both chip pointers null, which is why the destructor tests them. Callers
    // of the chip getters must expect null as well.
    if (caption.isEmpty())
        return;
    setBoundsFromExpression(this, "0, 0, left + parent.width, top + 44");
    SxSliderRowParts::addCaption(*this, "SxLabelSliderLabel", caption);
    // At a row width of 300 the slider spans 5 to 201, the white chip 206 to 250 and the black
    // chip 255 to 299.
    setBoundsFromExpression(slider, "5, 10, left + parent.width - 104, top + 34");
    whiteButton = new SxColorButton(componentName + "white", juce::Colours::white, juce::Colours::black, true);
    addAndMakeVisible(whiteButton);
    setBoundsFromExpression(whiteButton, "parent.width - 94, 12, left + 44, top + 23");
    whiteButton->addListener(this);
    blackButton = new SxColorButton(componentName + "black", juce::Colours::black, juce::Colours::white, true);
    addAndMakeVisible(blackButton);
    setBoundsFromExpression(blackButton, "parent.width - 45, 12, left + 44, top + 23");
    blackButton->addListener(this);
}

SxBlackAndWhiteButtonSlider::~SxBlackAndWhiteButtonSlider()
{
    for (auto* chip : { whiteButton, blackButton })
        if (chip != nullptr)
            chip->removeListener(this);
}

void SxBlackAndWhiteButtonSlider::buttonClicked(juce::Button* clicked)
{
    if (controlChangedCallback != nullptr)
        controlChangedCallback->controlChanged(clicked);
}

SxHueSelectionSlider::SxHueSelectionSlider(const juce::String& componentName, juce::Component* popupParent,
                                           const juce::String& caption)
    : SxSlider(componentName, popupParent), hueLook(std::make_unique<SxHueSelectSliderLookAndFeel>())
{
    setBoundsFromExpression(this, "10, 0, left + parent.width, top + 67");
    SxSliderRowParts::addCaption(*this, "SxHueSelectionSliderLabel", caption);
    slider->setLookAndFeel(hueLook.get());
    // The row is 67 high, so the bottom edge comes to 19 + 67 - 19 = 67 and the slider fills the
    // 48 pixels under the caption strip.
    setBoundsFromExpression(slider, "0, 19, left + parent.width, top + parent.height - 19");
}

SxHueSelectionSlider::~SxHueSelectionSlider()
{
    // The slider goes with the children, after this; it must not keep the look.
    slider->setLookAndFeel(nullptr);
}

void SxHueSelectionSlider::buttonClicked(juce::Button* clicked)
{
    if (controlChangedCallback != nullptr)
        controlChangedCallback->controlChanged(clicked);
}

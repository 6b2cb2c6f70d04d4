/*
 * Lays out rows that hold one, two or three captioned sliders. The base class supplies the first
 * slider, and addSlider appends the others in the order in which the setters of the header count
 * them, so the calls must keep that order. Positions are expressions over the parent's width;
 * where captions or sliders follow a sibling, they name it by its component ID. The last row holds
 * a single slider over -1..1 with a mark at its centre.
 */
#include "ui/kit/SxLabelTwoSliders.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"

SxLabelTwoSliders::SxLabelTwoSliders(const juce::String& componentName, juce::Component* popupParent,
                                     const juce::String& caption, const juce::String& secondCaption)
    : SxMultiSlider(componentName, popupParent)
{
    setBoundsFromExpression(this, "0, 0, left + parent.width, top + 44");
    SxSliderRowParts::addCaption(*this, "SxLabelTwoSlidersLabel", caption);
    auto* second = SxSliderRowParts::addCaption(*this, "SxLabelTwoSlidersLabelSecondary", secondCaption);
    // The caption starts 5 pixels left of the second slider: in a row 300 wide the sliders span 5
    // to 150 and 150 to 300, and this caption begins at 145.
    setBoundsFromExpression(second, "(parent.width / 2) - 5, 0, left + 190, top + 23");
    setBoundsFromExpression(slider, "5, 10, left + (parent.width / 2) - 5, top + 34");
    setBoundsFromExpression(addSlider(componentName, popupParent),
                            "(parent.width / 2), 10, left + (parent.width / 2), top + 34");
}

SxLabelThreeSliders::SxLabelThreeSliders(const juce::String& componentName, juce::Component* popupParent,
                                         const juce::String& caption, const juce::String& secondCaption,
                                         const juce::String& thirdCaption)
    : SxMultiSlider(componentName, popupParent)
{
    setBoundsFromExpression(this, "0, 0, left + parent.width, top + 44");
    auto* first = SxSliderRowParts::addCaption(*this, "buttonLabel", caption);
    first->setSize(80, 23);
    auto* second = SxSliderRowParts::addCaption(*this, "secondaryButtonLabel", secondCaption);
    auto* third = SxSliderRowParts::addCaption(*this, "thirdButtonLabel", thirdCaption);

    // The caption expressions further down refer to the sliders by these IDs, so a changed ID must
    // be changed there too.
    slider->setComponentID("firstSlider");
    // For a width of 300, parent.width / 3 * 2 is 200. The first slider then spans 5 to 105, the
    // second 105 to 200 and the third 200 to 300, so they meet without overlapping.
    setBoundsFromExpression(slider, "5, 10, left + parent.width - (parent.width / 3 * 2), top + 34");
    // This slider becomes index 1 and the next one index 2, the numbers that setSecondValuePointer
    // and setThirdValuePointer bind.
    auto* secondSlider = addSlider(componentName, popupParent);
    secondSlider->setComponentID("secondSlider");
    setBoundsFromExpression(secondSlider, "5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34");
    auto* thirdSlider = addSlider(componentName, popupParent);
    thirdSlider->setComponentID("thirdSlider");
    setBoundsFromExpression(thirdSlider, "(parent.width / 3 * 2), 10, left + parent.width - (parent.width / 3 * 2), top + 34");

    setBoundsFromExpression(first, "firstSlider.left-5, 0, left + 190, top + 23");
    setBoundsFromExpression(second, "secondSlider.left-5, 0, left + 190, top + 23");
    setBoundsFromExpression(third, "thirdSlider.left-5, 0, left + 190, top + 23");
}

SxRGBSlider::SxRGBSlider(const juce::String& componentName, juce::Component* popupParent,
                         const juce::String& unusedCaption, bool compact)
    : SxMultiSlider(componentName, popupParent != nullptr ? popupParent : getFramePopupParent())
{
    juce::ignoreUnused(unusedCaption);
    auto* framePopups = getFramePopupParent();
    // The first slider was built with popupParent when one was given; this points its value pop-up
    // at the frame, where those of green and blue go too.
    slider->setPopupDisplayEnabled(true, false, framePopups);
    // Green has to be added before blue, because setGreenValuePointer binds index 1 and
    // setBlueValuePointer index 2.
    auto* green = addSlider(componentName + "Green", framePopups);
    auto* blue = addSlider(componentName + "Blue", framePopups);
    slider->setComponentID("SxRGBSliderRedSlider");
    green->setComponentID("SxRGBSliderGreenSlider");
    blue->setComponentID("SxRGBSliderBlueSlider");
    slider->setTooltip("Red Filter Strength.");
    green->setTooltip("Green Filter Strength.");
    blue->setTooltip("Blue Filter Strength.");

    const char* names[] = { "SxRGBSliderRedLabel", "SxRGBSliderGreenLabel", "SxRGBSliderBlueLabel" };
    const char* ids[] = { "SxRGBSliderRedSlider", "SxRGBSliderGreenSlider", "SxRGBSliderBlueSlider" };
    const char* compactTexts[] = { "R", "G", "B" };
    const char* texts[] = { "Red", "Green", "Blue" };
    if (compact)
    {
        // Each slider after the first hangs on the right edge of the one before, and the gap of 30
        // leaves room for its letter. At a width of 300 red spans 15 to 90, green 120 to 195 and
        // blue 225 to 300.
        setBoundsFromExpression(slider, "15, 0, left + (parent.width / 3 - 25), top + 34");
        setBoundsFromExpression(green, "SxRGBSliderRedSlider.right + 30, 0, left + (parent.width / 3) - 25, top +\t34");
        setBoundsFromExpression(blue, "SxRGBSliderGreenSlider.right + 30, 0, left + (parent.width / 3) - 25, top + 34");
    }
    else
    {
        setBoundsFromExpression(slider, "5, 10, left + parent.width - (parent.width / 3 * 2), top + 34");
        setBoundsFromExpression(green, "5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34");
        setBoundsFromExpression(blue, "(parent.width / 3 * 2), 10, left + parent.width - (parent.width / 3 * 2), top + 34");
    }
    for (int i = 0; i < 3; ++i)
    {
        auto* label = SxSliderRowParts::addCaption(*this, names[i], compact ? compactTexts[i] : texts[i]);
        // Centred text in a box centred on the slider puts the word over the slider's middle. In
        // the full layout a red slider from 5 to 105 gives a left edge of 50 + 5 - 95 = -40, and a
        // box 190 wide from there has its centre at 55.
        label->setJustificationType(juce::Justification::centred);
        const juce::String id(ids[i]);
        if (compact)
        {
            label->setSize(23, 23);
            // The letter's box starts 15 pixels before its slider, so for green at 120 it covers
            // 105 to 125.
            setBoundsFromExpression(label, id + ".left - 15, 5, left + 20, top + 23");
        }
        else
            setBoundsFromExpression(label, "(" + id + ".width / 2) + " + id + ".left - 95, 0, left + 190, top + 23");
    }
}

SxNegativeToOneLabelSlider::SxNegativeToOneLabelSlider(const juce::String& componentName, juce::Component* popupParent,
                                                       const juce::String& caption, const juce::String& rightCaption)
    : SxSlider(componentName, popupParent)
{
    setBoundsFromExpression(this, "0, 0, left + parent.width - 5, top + 44");
    SxSliderRowParts::addCaption(*this, "SxNegativeToOneLabelSliderLabel", caption);
    // An empty right caption adds no label at all. Otherwise the label is 190 wide but starts 53
    // pixels before the row's right edge, so just those 53 pixels can show.
    if (rightCaption.isNotEmpty())
        setBoundsFromExpression(SxSliderRowParts::addCaption(*this, "SxNegativeToOneLabelSliderLabel2", rightCaption),
                                "parent.width - 53, 0, left + 190, top + 23");
    slider->setRange(-1.0, 1.0, 0.01);
    // The start value is set silently, so no listener hears of a change while the row is being
    // built.
    slider->setValue(0.0, juce::dontSendNotification);
    slider->setComponentID("sliderControlComponent");
    setBoundsFromExpression(slider, "5, 10, left + parent.width - 5, top + 34");

    auto* mark = new SxImageComponent({});
    mark->setImage(sxGetInterfaceArt("breaker-bar"), juce::RectanglePlacement::stretchToFit);
    // The size comes before the expression below, which reads the mark's own width.
    mark->setSize(2, 20);
    mark->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(mark);
    // The extra 3 makes up for the slider's left inset of 5. In a row 295 wide the slider spans 5
    // to 295 with its middle at 150, and the mark starts at 147.5 - 1 + 3 = 149.5.
    setBoundsFromExpression(mark, "(parent.width / 2) - (width / 2) + 3, 26, left + 2, top + 18");
    // Both must already share a parent for this to work; the slider is then painted over the mark.
    mark->toBehind(slider);
}

/*
 * Builds a row with a caption and a divider strip that carries one or two tool buttons. The
 * constructor does all the work: the array only lists the tools for callers, while the strip is
 * their parent.
 */
#include "ui/kit/SxToolHoldingComponent.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"

SxToolHoldingComponent::SxToolHoldingComponent(const juce::String& componentName, const juce::String& caption,
                                               juce::Component* firstTool, juce::Component* secondTool)
    : SxComponent(componentName)
{
    // Leaves the label and the divider null, so callers of the getters must expect that. A second
    // tool given without a first is neither listed nor adopted.
    if (firstTool == nullptr)
        return;

    setBoundsFromExpression(this, "0, 0, left + parent.width, top + 50");
    tools.add(firstTool);
    if (secondTool != nullptr)
        tools.add(secondTool);

    captionLabel = new juce::Label("SxLabelSliderLabel", caption);
    captionLabel->setFont(juce::Font(12.0f, juce::Font::plain));
    captionLabel->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    addAndMakeVisible(captionLabel);
    captionLabel->setBounds(0, 0, 190, 23);
    captionLabel->setJustificationType(juce::Justification::left);
    captionLabel->setInterceptsMouseClicks(false, false);

    auto* strip = new SxImageComponent({});
    strip->setImage(sxGetInterfaceArt(secondTool == nullptr ? "tool_divider_1" : "tool_divider_2or4"),
                    juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible(strip);
    setBoundsFromExpression(strip, "5, 15, left + 251, top + 47");
    divider = strip;

    strip->addAndMakeVisible(firstTool);
    if (secondTool == nullptr)
    {
        // The centre lies at 100 + 25 = 125, the middle of the 251 wide strip.
        setBoundsFromExpression(firstTool, "100, 0, left + 50, top + 30");
        return;
    }
    // The factors place the tools' centres, and half the button width is taken off for the left
    // edge. On the 251 wide strip the first tool starts near 71.6 and ends near 121.6; the second
    // starts near 128.1.
    setBoundsFromExpression(firstTool, "parent.width * 0.385 - (50 / 2), 0, left + 50, top + 30");
    strip->addAndMakeVisible(secondTool);
    setBoundsFromExpression(secondTool, "parent.width * 0.61 - (50 / 2), 0, left + 50, top + 30");
}

SxToolHoldingComponent::~SxToolHoldingComponent()
{
    // The tools go with the strip they sit on.
    tools.clear();
}

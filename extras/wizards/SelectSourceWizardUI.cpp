/*
 * Builds the contents of a wizard side panel once, in the constructor: an image well and its
 * caption, both placed in the scrolling content that the base class supplies.
 */
#include "extras/wizards/SelectSourceWizardUI.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCustomImageComponent.h"

SelectSourceWizardUI::SelectSourceWizardUI()
{
    auto& content = *getScrollingContent();

    imageWell = new SxCustomImageComponent("sxImageComponent", juce::String());
    imageWell->setName("sxImageComponent");
    content.addAndMakeVisible(imageWell);
    setBoundsFromExpression(imageWell, "170, 18, left + 60, top + 60");

    imageLabel = new juce::Label("CustomImageLabel", "Load Image");
    imageLabel->setFont(juce::Font(15.0f));
    imageLabel->setJustificationType(juce::Justification::centredRight);
    imageLabel->setBorderSize(juce::BorderSize<int>(0));
    imageLabel->setColour(juce::Label::textColourId, juce::Colours::white);
    imageLabel->setColour(juce::Label::textWhenEditingColourId, juce::Colours::black);
    imageLabel->setColour(juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    content.addAndMakeVisible(imageLabel);
    // The caption spans x 12 to 162, 8 short of the well at 170; right-justified text without a
    // border therefore ends close to the well.
    setBoundsFromExpression(imageLabel, "12, 35, left + 150, top + 24");
}

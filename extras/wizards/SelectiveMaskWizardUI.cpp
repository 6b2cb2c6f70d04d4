/*
 * Fills a wizard side panel with a tool strip, a brush-size slider and a reset button, all inside
 * the base class's scrolling content. The constructor builds everything once, and later slider
 * moves come back through sliderValueChanged, which passes them to the base class's reportControl.
 */
#include "extras/wizards/SelectiveMaskWizardUI.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxBrushSizeSlider.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"

SelectiveMaskWizardUI::SelectiveMaskWizardUI()
{
    auto& content = *getScrollingContent();

    toolHolder = new SxImageComponent("ToolHolder");
    toolHolder->setImage(sxGetInterfaceArt("tool_divider_1"), juce::RectanglePlacement::stretchToFit);
    content.addAndMakeVisible(toolHolder);
    setBoundsFromExpression(toolHolder, "0, 7, left + 254, top + 47");
    // The info button stays in front of the strip.
    toolHolder->toBack();

    brushSizeSlider = new SxBrushSizeLabelSlider("brushSizeSlider", nullptr, "Brush Size", false);
    brushSizeSlider->setCompactLayout(false);
    brushSizeSlider->getSlider()->setRange(minimumBrushSize, maximumBrushSize, brushSizeStep);
    brushSizeSlider->addSliderListener(this);
    content.addAndMakeVisible(brushSizeSlider);
    setBoundsFromExpression(brushSizeSlider, "14, 58, left + 222, top + 46");

    resetButton = addImageButton("resetButton", "142, 11, left + 24, top + 24", "icon_Mtab_reset", "icon_Mtab_reset_active");
}

void SelectiveMaskWizardUI::sliderValueChanged(juce::Slider* slider)
{
    // The listener is attached to the labelled slider, but the pointer that arrives is a
    // juce::Slider, so it is compared with the inner one.
    if (slider == brushSizeSlider->getSlider())
        reportControl(slider);
}

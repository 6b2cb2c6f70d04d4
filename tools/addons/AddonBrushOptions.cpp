#include "AddonBrushOptions.h"

#include "layers/AddonFrame.h"
#include "layers/Layer.h"
#include "tools/SxBrushTool.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxSlider.h"
#include "ui/kit/SxThreeImageButton.h"
#include "ui/kit/SxTool.h"

namespace addonBrushOptionsDetail
{
    const juce::Colour captionColour(250, 250, 250);

    void addCaption(juce::Component& panel, const juce::String& name, const juce::String& text,
                    const juce::String& bounds)
    {
        auto* label = new SxLabel(name, text);
        label->setComponentID(name);
        label->setFont(juce::Font(12.0f));
        label->setColour(juce::Label::textColourId, captionColour);
        label->setJustificationType(juce::Justification::centredLeft);
        label->setSize(190, 23);
        panel.addAndMakeVisible(label);
        setBoundsFromExpression(label, bounds);
    }
}

SxSlider* addAddonBrushOptions(SxTool& tool, int suffix, Layer& owner, float size, const juce::String& sizeTooltip)
{
    using namespace addonBrushOptionsDetail;
    auto* panel = tool.getToolUIComponent();
    if (panel == nullptr)
        return nullptr;

    const juce::String n(suffix);
    addCaption(*panel, "brushSize", "Brush Size:", "0, 3, left + 190, top + 23");

    auto* slider = new SxSlider("manualBrushSizeSlider");
    slider->getSlider()->setRange(addonMinimumBrushSize, addonMaximumBrushSize, 1.0);
    slider->getSlider()->setValue(size, juce::dontSendNotification);
    slider->addSliderListener(&owner);
    slider->getSlider()->setTooltip(sizeTooltip);
    panel->addAndMakeVisible(slider);
    slider->setBounds(65, 5, 150, 21);

    addCaption(*panel, "strokesLabel" + n, "Mask:", "220, 3, left + 42, top + 23");

    struct MaskButton
    {
        const char* name;
        const char* caption;
        const char* tooltip;
        const char* after;
        int gap;
    };
    static const MaskButton buttons[] = {
        { "fillButton", "Fill", "Fill in the stroke mask. Will put paint on the entire image.", "strokesLabel", 1 },
        { "clearButton", "Clear", "Clear the stroke mask. Will clear any paint strokes off the image.", "fillButton",
          7 },
        { "invertButton", "Invert", "Invert the strokes in the image.", "clearButton", 7 },
    };
    for (const auto& b : buttons)
    {
        auto* button = new SxRoundRectangleButton(b.name + n, b.caption, b.tooltip, 3, sxPackColour(255, 69, 69, 69),
                                                  sxPackColour(255, 129, 129, 129), sxPackColour(255, 79, 195, 212),
                                                  sxPackColour(255, 59, 59, 59));
        button->addListener(&owner);
        panel->addAndMakeVisible(button);
        setBoundsFromExpression(button, juce::String(b.after) + n + ".right + " + juce::String(b.gap)
                                            + ", 5, left + 65, top+20");
    }
    return slider;
}

void setUpAddonToolButton(SxTool& tool, const juce::String& boundsExpression, const juce::String& tooltip)
{
    setBoundsFromExpression(&tool, boundsExpression);
    tool.setTooltip(tooltip);
}

void deleteAddonTool(AddonFrame& frame, Layer* owner, SxTool* tool)
{
    if (tool == nullptr)
        return;
    if (owner != nullptr)
        owner->removeTool(tool);

    auto* canvas = tool->getDocument();
    if (tool->isActive() || (canvas != nullptr && canvas->getCurrentTool() == tool))
    {
        frame.setCurrentTool(nullptr);
        if (canvas = tool->getDocument(); canvas != nullptr && canvas->getCurrentTool() == tool)
            canvas->setCurrentTool(nullptr);
    }

    // The tool owns its option panel; wherever it is shown, it goes with the tool.
    if (auto* panel = tool->getToolUIComponent(); panel != nullptr && panel->getParentComponent() != nullptr)
        panel->getParentComponent()->removeChildComponent(panel);
    delete tool;
}

bool stepAddonBrushSizeForKey(const juce::KeyPress& key, float& size, SxSlider& sizeSlider)
{
    const int character = addonKeyCharacter(key);
    if (character != '[' && character != ']')
        return false;

    const auto& range = *sizeSlider.getSlider();
    const float minimum = (float) range.getMinimum(), maximum = (float) range.getMaximum();
    const float step = (float) (int) (maximum * 0.1f);
    if (character == ']')
    {
        if (size == maximum)
            return false;
        size = juce::jmin(maximum, size + step);
    }
    else
    {
        if (size == minimum)
            return false;
        size = juce::jmax(minimum, size - step);
    }
    return true;
}

void showAddonBrushSize(std::initializer_list<SxSlider*> sliders, float size)
{
    for (auto* slider : sliders)
        if (slider != nullptr)
            slider->getSlider()->setValue(size, juce::dontSendNotification);
}

bool stepAddonBrushSizeOnSliders(const juce::KeyPress& key, float& size, SxSlider* first, SxSlider* second)
{
    if (first == nullptr || ! stepAddonBrushSizeForKey(key, size, *first))
        return false;
    showAddonBrushSize({ first, second }, size);
    return true;
}

void setAddonToolsBrushSize(std::initializer_list<SxBrushTool*> tools, float size)
{
    for (auto* tool : tools)
        if (tool != nullptr)
            tool->setBrushSize(size);
}

void updateActiveAddonToolCursor(std::initializer_list<SxTool*> tools)
{
    for (auto* tool : tools)
        if (tool != nullptr && tool->isActive())
        {
            tool->updateCursor();
            return;
        }
}

int addonKeyCharacter(const juce::KeyPress& key) noexcept
{
    const auto text = key.getTextCharacter();
    return (int) juce::CharacterFunctions::toUpperCase(text != 0 ? text : (juce::juce_wchar) key.getKeyCode());
}

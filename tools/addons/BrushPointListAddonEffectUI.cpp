/*
 * Runs a paint brush and an erase brush from controls in an effect's panel, with one size and one
 * opacity shared by both. Those shared values are fields: loading the settings, moving a slider or
 * pressing a bracket key changes them, and the tools are brought up to date from them afterwards.
 * The tools are made on first need, by whichever of the two build methods runs first. While the
 * panel is being built, activation notices are ignored, so the tool choice read from the settings
 * survives until it has been applied.
 */
#include "BrushPointListAddonEffectUI.h"

#include "AddonBrushOptions.h"
#include "tools/addons/AddonToolRow.h"

#include "core/SxPropertySet.h"
#include "layers/Layer.h"
#include "tools/SxBrushLineTool.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabelSliderPro.h"
#include "ui/kit/SxLayoutComponent.h"
#include "ui/kit/SxProBrushSizeSlider.h"

#include <cmath>

namespace brushPointListEffectUIDetail
{
    const char* const sizeKey = "HandTintBrushBrushSize";
    const char* const opacityKey = "HandTintBrushBrushOpacity";
    const char* const selectedToolKey = "HandTintBrushSelectedTool";

    constexpr float defaultSize = 120.0f;
    constexpr float defaultOpacity = 1.0f;
    constexpr float sizeStep = 25.0f;
    constexpr float toolSoftness = 0.2f;

    float readClamped(const SxPropertySet& set, const char* key, float fallback, float minimum, float maximum)
    {
        const double value = set.readNumber(key, fallback);
        // The finite test has to come before the limit, because a NaN fails both comparisons in
        // jlimit and would come out unchanged. Infinity also gives the fallback and not the nearer
        // bound. A finite opacity of 1.7 becomes 1.0.
        return std::isfinite(value) ? juce::jlimit(minimum, maximum, (float) value) : fallback;
    }

}

BrushPointListAddonEffectUI::BrushPointListAddonEffectUI(Layer& owner, int isFilled, AddonFrame& addonFrame)
    : BrushPointListAddon(owner, isFilled, addonFrame)
{
}

// The tools go while this add-on can still hear their deactivation.
BrushPointListAddonEffectUI::~BrushPointListAddonEffectUI() { deleteTools(); }

//==============================================================================
void BrushPointListAddonEffectUI::createTools(Layer& owner)
{
    juce::ignoreUnused(owner);
    // Both build methods call this, so a repeated call has to keep the existing pair. The brush-on
    // tool alone stands for the pair here.
    if (brushOnTool != nullptr)
        return;

    using namespace brushPointListEffectUIDetail;
    auto* on = makeTool("brushOnTool", "icon_Mtab_brush_orig", SxBrushMode::paint, "0, 0, left + 50, top + 27",
                        "Remove the effect on specific parts of the image.", toolSoftness);
    on->setSecondToolCallback(this);
    brushOnTool = on;
    auto* off = makeTool("brushOffTool", "icon_Mtab_brush_restore", SxBrushMode::erase, "48, 0, left + 50, top + 27",
                         "Add back the effect that was removed.", toolSoftness);
    off->setSecondToolCallback(this);
    brushOffTool = off;
}

void BrushPointListAddonEffectUI::buildToolControls(Layer& owner)
{
    if (controlsSuppressed)
        return;

    createTools(owner);
    for (auto* tool : { brushOnTool.getComponent(), brushOffTool.getComponent() })
    {
        if (tool == nullptr)
            continue;
        // The tools outlive a single build, so the layer may list them already; the test keeps a
        // second build from listing them twice.
        if (! owner.tools.contains(tool))
            owner.addTool(tool, true);
        tool->setBrushSize(sharedBrushSize);
        tool->updateCursor();
    }
}

void BrushPointListAddonEffectUI::buildEffectPanel(SxLayoutComponent& layout)
{
    auto* owner = getOwner();
    if (owner == nullptr || controlsSuppressed)
        return;

    createTools(*owner);
    // Closes the gate in toolActivated for the whole build, including a rebuild of a panel that
    // was complete before.
    panelBuilt = false;

    auto* reset = new SxImageButton("resetToolButton");
    const auto resetArt = sxGetInterfaceArt("icon_Mtab_reset");
    reset->setImages(false, true, true, resetArt, 1.0f, {}, resetArt, 1.0f, {}, sxGetInterfaceArt("icon_Mtab_reset_active"),
                     1.0f, {});
    // The reset button reports to the layer, while the two sliders below report to this add-on
    // directly.
    reset->addListener(owner);
    reset->setTooltip("Reset all paint strokes");

    addAddonToolRow(layout, "tool_divider_3",
                    { { brushOnTool.getComponent(), 62 }, { brushOffTool.getComponent(), 114 }, { reset, 167 } });

    auto* size = new SxProBrushSizeSlider("manualBrushSizeSlider02", nullptr, "Brush Size");
    size->setRange(addonMinimumBrushSize, addonMaximumBrushSize, 1.0);
    // The slider gets the address of the shared field, which is why controlChanged can read the
    // field and never asks the slider for its value. The opacity slider is bound in the same way.
    size->setValuePointer(&sharedBrushSize);
    size->addSliderListener(this);
    size->getSlider()->setTooltip("Increase the size of the brush strokes");
    layout.addControlRow(size, false);
    sizeSlider = size;

    auto* opacity = new SxLabelSliderPro("manualBrushOpacitySlider02", nullptr, "Brush Opacity");
    opacity->setValuePointer(&sharedBrushOpacity);
    opacity->addSliderListener(this);
    opacity->getSlider()->setTooltip("Adjust the strength of the brush strokes");
    layout.addControlRow(opacity, false);
    opacitySlider = opacity;

    for (auto* tool : { brushOnTool.getComponent(), brushOffTool.getComponent() })
        if (tool != nullptr)
        {
            tool->setBrushSize(sharedBrushSize);
            tool->updateCursor();
        }

    // Any selection other than brush-off falls back to the brush-on tool. This has to be read
    // before the panel counts as built, since from then on an activation may overwrite
    // selectedTool.
    auto* wanted = selectedTool == brushOffSelected ? brushOffTool.getComponent() : brushOnTool.getComponent();
    makeCurrent(wanted);
    owner->currentTool = wanted;

    panelBuilt = true;
}

void BrushPointListAddonEffectUI::makeCurrent(SxTool* tool)
{
    frame.setCurrentTool(tool);
}

//==============================================================================
void BrushPointListAddonEffectUI::refreshControls()
{
    if (auto* size = sizeSlider.getComponent())
        size->updateComponent();
    if (auto* opacity = opacitySlider.getComponent())
        opacity->updateComponent();
}

void BrushPointListAddonEffectUI::controlChanged(juce::Component* control)
{
    // Both tools get the values, not just the current one, so switching brushes keeps the same
    // size and opacity.
    for (auto* tool : { brushOnTool.getComponent(), brushOffTool.getComponent() })
    {
        if (tool == nullptr)
            continue;
        tool->setBrushSize(sharedBrushSize);
        tool->setOpacity(sharedBrushOpacity);
        tool->updateCursor();
    }

    // The button is known only by its name, which must match the one given in buildEffectPanel. A
    // reset drops the finished strokes and also the points the two tools still hold.
    if (control != nullptr && control->getName() == "resetToolButton")
    {
        deleteFinishedStrokes();
        for (auto* tool : { brushOnTool.getComponent(), brushOffTool.getComponent() })
            if (tool != nullptr)
                tool->clearPoints();
    }
    refreshControls();
}

void BrushPointListAddonEffectUI::loadSettings(const SxPropertySet& set, const bool& childSetForm)
{
    juce::ignoreUnused(childSetForm);
    using namespace brushPointListEffectUIDetail;
    sharedBrushSize = readClamped(set, sizeKey, defaultSize, addonMinimumBrushSize, addonMaximumBrushSize);
    sharedBrushOpacity = readClamped(set, opacityKey, defaultOpacity, 0.0f, 1.0f);
    // An out-of-range number is pulled to the nearest choice: 7 selects brush-off and -3 selects
    // brush-on. Loading sets only the fields; the build methods hand the size to the tools later.
    selectedTool = juce::jlimit((int) brushOnSelected, (int) brushOffSelected,
                                set.readInt(selectedToolKey, brushOnSelected));
}

void BrushPointListAddonEffectUI::saveSettings(SxPropertySet& set, const bool& childSetForm)
{
    juce::ignoreUnused(childSetForm);
    using namespace brushPointListEffectUIDetail;
    set.setFloat(sizeKey, sharedBrushSize);
    set.setFloat(opacityKey, sharedBrushOpacity);
    set.setInt(selectedToolKey, selectedTool);
}

bool BrushPointListAddonEffectUI::keyPressed(const juce::KeyPress& key)
{
    auto* on = brushOnTool.getComponent();
    auto* off = brushOffTool.getComponent();
    if (on == nullptr && off == nullptr)
        return false;

    using namespace brushPointListEffectUIDetail;
    const int character = addonKeyCharacter(key);
    if (character == 'B' || character == 'O' || character == 'E')
    {
        auto* tool = character == 'E' ? off : on;
        // selectedTool is left alone here, because toolActivated records the choice when the tool
        // reports its activation.
        if (tool != nullptr && ! tool->isActive())
            makeCurrent(tool);
        // Returning false even after a switch leaves the letter unconsumed, so other key handlers
        // can still receive it.
        return false;
    }

    if (character == '[')
    {
        if (sharedBrushSize == 0.0f)
            return false;
        sharedBrushSize = juce::jmax(addonMinimumBrushSize, sharedBrushSize - sizeStep);
    }
    else if (character == ']')
    {
        // At the maximum there is nothing to change, and the key is passed on as unhandled. Below
        // it a step of 25 is added and capped, so 120 becomes 145 if the maximum allows.
        if (sharedBrushSize == addonMaximumBrushSize)
            return false;
        sharedBrushSize = juce::jmin(addonMaximumBrushSize, sharedBrushSize + sizeStep);
    }
    else
    {
        return false;
    }

    // The key changed only the field, so the tools need the new size and the slider has to be
    // redrawn from it.
    applySharedSizeToTools();
    refreshControls();
    return true;
}

void BrushPointListAddonEffectUI::toolActivated(SxTool* tool, bool active)
{
    // Deactivations carry no choice. Activations during a build come from the build itself and
    // must not replace the stored selection.
    if (! active || ! panelBuilt || tool == nullptr)
        return;

    // These names must match those passed to makeTool in createTools; a tool with another name
    // leaves the selection as it was.
    if (tool->getName() == "brushOnTool")
        selectedTool = brushOnSelected;
    else if (tool->getName() == "brushOffTool")
        selectedTool = brushOffSelected;

    if (auto* owner = getOwner())
        owner->controlChanged(tool);
}

void BrushPointListAddonEffectUI::sliderValueChanged(juce::Slider* slider) { controlChanged(slider); }
void BrushPointListAddonEffectUI::buttonClicked(juce::Button* button) { controlChanged(button); }

#pragma once

#include "tools/addons/BrushPointListAddon.h"
#include "ui/kit/SxComponentCallbacks.h"
#include "ui/kit/SxLabelSliderPro.h"
#include "ui/kit/SxProBrushSizeSlider.h"

class SxLayoutComponent;

// The point-list brush pair shown in the effect's own control column: a
// tool row with the two brushes and a reset button, a size and an opacity
// slider, the brush settings stored with the layer ("HandTintBrushBrushSize",
// "HandTintBrushBrushOpacity", "HandTintBrushSelectedTool") and the keys
// B or O (brush-on tool), E (brush-off tool), '[' and ']' (size).
class BrushPointListAddonEffectUI : public BrushPointListAddon,
                                    public juce::Slider::Listener,
                                    public juce::Button::Listener,
                                    public SxToolCallback
{
public:
    enum SelectedTool
    {
        brushOnSelected = 0,
        brushOffSelected = 1
    };

    BrushPointListAddonEffectUI(Layer& owner, int filled, AddonFrame& frame = RegisteredAddonFrame::get());
    ~BrushPointListAddonEffectUI() override;

    // BrushPointListAddon -----------------------------------------------------
    bool keyPressed(const juce::KeyPress& key) override;
    // The tool row and the two sliders, added to the layout; makes the
    // selected tool current.
    virtual void buildEffectPanel(SxLayoutComponent& layout);

    // AddonCallback -----------------------------------------------------------
    void refreshControls() override;
    void controlChanged(juce::Component* control) override;
    // Makes the two tools when they do not exist yet; does not list them.
    void createTools(Layer& owner) override;
    void buildToolControls(Layer& owner) override;
    void loadSettings(const SxPropertySet& set, const bool& childSetForm) override;
    void saveSettings(SxPropertySet& set, const bool& childSetForm) override;

    // SxToolCallback, juce::Slider::Listener, juce::Button::Listener -----------
    void toolActivated(SxTool* tool, bool active) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;

    SxProBrushSizeSlider* getEffectSizeSlider() const noexcept { return sizeSlider.getComponent(); }
    SxLabelSliderPro* getEffectOpacitySlider() const noexcept { return opacitySlider.getComponent(); }
    bool isPanelBuilt() const noexcept { return panelBuilt; }

    // Fields ------------------------------------------------------------------
    int selectedTool = brushOnSelected;

private:
    void makeCurrent(SxTool* tool);

    juce::Component::SafePointer<SxProBrushSizeSlider> sizeSlider;
    juce::Component::SafePointer<SxLabelSliderPro> opacitySlider;
    bool panelBuilt = false;

    JUCE_DECLARE_NON_COPYABLE(BrushPointListAddonEffectUI)
};

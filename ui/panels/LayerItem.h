#pragma once

#include "ui/kit/SxComponent.h"
#include "ui/panels/SelectSourceDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Layer;
class SelectSourceWizard;
class SxImageButton;

// The layers-panel row of one layer: background by selection, visibility box
// "layerVisibleCheckbox", the layer's name and, when the layer asks for it, the
// opacity slider "layerOpacitySlider" and, in layers mode, the source button
// "srcImageButton" that opens the source wizard. Every button, slider and combo-box
// change reaches controlChanged with the control as sender; what the row does
// not handle itself goes on to the layer's own controlChanged.
//
// The panel gives the row its bounds and then calls buildRow once. The row
// owns its children (SxComponent deletes them); the layer is not owned.
class LayerItem : public SxComponent,
                  public juce::Button::Listener,
                  public SxControlChangedCallback,
                  public juce::Slider::Listener,
                  public juce::ComboBox::Listener,
                  public SelectSourceDelegate
{
public:
    explicit LayerItem(Layer* layer);
    ~LayerItem() override;

    // Height of the row without sub-layer rows.
    virtual int baseHeight();
    // baseHeight plus 26 for each sub-layer while the layer lists them.
    virtual int rowHeight();
    virtual void buildRow();
    // The embedded art behind the row by selection, and its name.
    virtual juce::String backgroundImageName(bool selected);
    virtual juce::Image backgroundImage(bool selected);
    virtual int subLayerCount();
    virtual void hideVisibilityBox();
    // Clears the current tool and slides in a source wizard reporting to this row.
    virtual void openSourceWizard();

    // Re-reads the layer's visibility and selection into the row.
    void updateComponent() override;

    void controlChanged(juce::Component* control) override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    Layer* getLayer() const noexcept { return layer; }
    // The wizard opened from this row while it is open; the slide-in owns it.
    SelectSourceWizard* getSourceWizard() const;

    // Set before buildRow by layers that are rendered whatever their visibility.
    bool hidesVisibilityBox = false;

protected:
    juce::Component::SafePointer<juce::Component> sourceWizard;
    Layer* layer;
    juce::ImageComponent* background = nullptr;
    SxImageButton* visibilityBox = nullptr;
    juce::Label* nameLabel = nullptr;
    juce::Slider* opacitySlider = nullptr;
    SxImageButton* sourceButton = nullptr;

private:
    void showVisibilityImages();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LayerItem)
};

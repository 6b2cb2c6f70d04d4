#include "LayerItem.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/panels/SelectSourceWizard.h"
#include "ui/panels/SxPresetFrame.h"

namespace
{
    constexpr int subRowHeight = 26;
    const char* const visibilityBoxName = "layerVisibleCheckbox";
    const char* const opacitySliderName = "layerOpacitySlider";
    const char* const sourceButtonName = "srcImageButton";

    // The source button belongs to frames that show the layers panel.
    bool frameUsesLayers()
    {
        auto* frame = getRegisteredPresetFrame();
        return frame != nullptr && frame->usesLayersPanel();
    }
}

LayerItem::LayerItem(Layer* rowLayer) : SxComponent(juce::String()), layer(rowLayer)
{
    setWantsKeyboardFocus(true);
}

LayerItem::~LayerItem() = default;

int LayerItem::baseHeight() { return 41; }

int LayerItem::subLayerCount() { return layer != nullptr ? layer->subLayers.size() : 0; }

int LayerItem::rowHeight()
{
    const bool listsSubLayers = layer != nullptr && layer->showSubLayerRows;
    return baseHeight() + (listsSubLayers ? subRowHeight * subLayerCount() : 0);
}

juce::String LayerItem::backgroundImageName(bool selected)
{
    return selected ? "layer_layer_selected" : "layer_layer_inactive";
}

juce::Image LayerItem::backgroundImage(bool selected)
{
    return sxGetInterfaceArt(backgroundImageName(selected));
}

void LayerItem::buildRow()
{
    if (layer == nullptr)
        return;

    background = new juce::ImageComponent("layerBackground");
    background->setInterceptsMouseClicks(false, false);
    background->setImagePlacement(juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible(background);
    setBoundsFromExpression(background, "0, 0, left + parent.width, top + " + juce::String(baseHeight()));

    nameLabel = new juce::Label("layerNameLabel", layer->getDisplayName());
    nameLabel->setFont(juce::Font(12.0f));
    nameLabel->setJustificationType(juce::Justification::centred);
    nameLabel->setColour(juce::Label::textColourId, juce::Colours::white);
    nameLabel->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(nameLabel);
    nameLabel->setSize(100, 20);
    nameLabel->setCentrePosition(130, 22);

    if (layer->showsOpacitySlider())
    {
        opacitySlider = new juce::Slider(opacitySliderName);
        opacitySlider->setSliderStyle(juce::Slider::LinearBar);
        opacitySlider->setRange(0.0, 1.0, 0.01);
        opacitySlider->setValue(layer->layerOpacity, juce::dontSendNotification);
        opacitySlider->setTextValueSuffix("%");
        opacitySlider->addListener(this);
        addAndMakeVisible(opacitySlider);
        opacitySlider->setBounds(192, 15, 33, 14);
    }

    if (layer->showsSourceImageButton() && frameUsesLayers())
    {
        sourceButton = new SxImageButton(sourceButtonName);
        const juce::Image normal = sxGetInterfaceArt("layer_source_button");
        const juce::Image down = sxGetInterfaceArt("layer_source_button_down");
        sourceButton->setImages(false, true, true, normal, 1.0f, {}, normal, 1.0f, {}, down, 1.0f, {});
        sourceButton->addListener(this);
        addAndMakeVisible(sourceButton);
        setBoundsFromExpression(sourceButton, "45, 11, left + 20, top + 20");
    }

    visibilityBox = new SxImageButton(visibilityBoxName);
    visibilityBox->addListener(this);
    addAndMakeVisible(visibilityBox);
    setBoundsFromExpression(visibilityBox, "6, 11, left + 20, top + 20");
    showVisibilityImages();
    if (hidesVisibilityBox)
        hideVisibilityBox();

    background->setImage(backgroundImage(layer->isSelected()));
}

void LayerItem::hideVisibilityBox()
{
    if (visibilityBox != nullptr)
        visibilityBox->setVisible(false);
}

SelectSourceWizard* LayerItem::getSourceWizard() const
{
    return dynamic_cast<SelectSourceWizard*>(sourceWizard.getComponent());
}

void LayerItem::openSourceWizard()
{
    auto* frame = getRegisteredFrame();
    if (frame == nullptr)
        return;
    frame->setCurrentTool(nullptr);
    auto* wizard = new SelectSourceWizard(this);
    sourceWizard = wizard;
    wizard->open(frame->getEffectControlComponent(), nullptr);
}

void LayerItem::showVisibilityImages()
{
    if (visibilityBox == nullptr || layer == nullptr)
        return;
    const juce::Image shown = sxGetInterfaceArt("layer_visible_on");
    const juce::Image hidden = sxGetInterfaceArt("layer_visible_off");
    const bool visible = layer->isVisible();
    const juce::Image& normal = visible ? shown : hidden;
    const juce::Image& down = visible ? hidden : shown;
    visibilityBox->setImages(false, true, true, normal, 1.0f, {}, normal, 1.0f, {}, down, 1.0f, {});
}

void LayerItem::updateComponent()
{
    if (layer == nullptr)
        return;
    showVisibilityImages();
    if (background != nullptr)
        background->setImage(backgroundImage(layer->isSelected()));
}

void LayerItem::controlChanged(juce::Component* control)
{
    if (layer == nullptr || control == nullptr)
        return;

    const juce::String name = control->getName();
    if (name == visibilityBoxName)
    {
        layer->setVisible(! layer->isVisible());
        if (layer->manager != nullptr)
        {
            layer->manager->invalidateAbove(layer, false);
            layer->manager->requestRender(nullptr);
        }
        updateComponent();
        layer->pushUndoState();
        return;
    }

    if (name == sourceButtonName)
    {
        openSourceWizard();
        updateComponent();
        return;
    }

    if (name == opacitySliderName)
        if (auto* slider = dynamic_cast<juce::Slider*>(control))
            layer->layerOpacity = (float) slider->getValue();

    layer->controlChanged(control);
}

void LayerItem::buttonClicked(juce::Button* button) { controlChanged(button); }
void LayerItem::sliderValueChanged(juce::Slider* slider) { controlChanged(slider); }
void LayerItem::comboBoxChanged(juce::ComboBox* box) { controlChanged(box); }

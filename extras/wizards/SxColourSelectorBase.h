#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The program's own colour selector: a saturation-value square, a hue strip,
// red, green, blue and alpha sliders, a preview and optional swatches, all
// editing one colour. Drags change the colour without broadcasting and
// broadcast once on release; programmatic changes broadcast only when asked,
// unless the always-notify flag makes every update broadcast.
class SxColourSelectorBase : public juce::Component, public juce::ChangeBroadcaster, public juce::Slider::Listener
{
public:
    enum Flags
    {
        showAlphaChannel = 1,
        showColourAtTop = 2,
        showSliders = 4,
        showColourSpace = 8,
        editableColour = 16
    };

    class ColourComponentSlider;
    class ColourSpaceMarker;
    class HueSelectorMarker;
    class ColourSpaceView;
    class HueSelectorComp;
    class SwatchComponent;

    SxColourSelectorBase(int flags, int edgeGap, int gapAroundColourSpace);
    ~SxColourSelectorBase() override;

    bool alwaysNotify = false;

    // Alpha reads 255 unless the alpha slider is shown.
    juce::Colour getCurrentColour() const;
    // Ignored when the colour is the current one.
    void setCurrentColour(juce::Colour newColour, bool notify);
    void setHue(float newHue, bool notify);
    void setSV(float newSaturation, float newValue, bool notify);
    // Refreshes the parts and broadcasts when asked or always-notify is set.
    void update(bool notify);

    virtual int getNumSwatches() const { return 0; }
    virtual juce::Colour getSwatchColour(int index) const;
    virtual void setSwatchColour(int index, const juce::Colour& colour);

    int getFlags() const noexcept { return flags; }
    float getHue() const noexcept { return hue; }
    float getSaturation() const noexcept { return saturation; }
    float getValue() const noexcept { return value; }
    juce::Rectangle<int> getPreviewArea() const noexcept { return previewArea; }
    ColourSpaceView* getColourSpace() const noexcept { return colourSpace.get(); }
    HueSelectorComp* getHueSelector() const noexcept { return hueSelector.get(); }
    // red, green, blue, alpha; null when sliders are off.
    juce::Slider* getSlider(int index) const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;

    static const juce::Colour backgroundColour; // (52, 52, 52)

private:
    juce::Colour withShownAlpha(juce::Colour c) const;
    void colourFromHsv();

    juce::Colour colour { juce::Colours::white };
    float hue = 0.0f, saturation = 0.0f, value = 1.0f;
    std::array<std::unique_ptr<ColourComponentSlider>, 4> sliders;
    std::unique_ptr<ColourSpaceView> colourSpace;
    std::unique_ptr<HueSelectorComp> hueSelector;
    juce::OwnedArray<SwatchComponent> swatchComponents;
    int flags;
    int edgeGap;
    juce::Rectangle<int> previewArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxColourSelectorBase)
};

class SxColourSelectorBase::ColourComponentSlider : public juce::Slider
{
public:
    explicit ColourComponentSlider(const juce::String& name);
    juce::String getTextFromValue(double v) override;
    double getValueFromText(const juce::String& text) override;
};

class SxColourSelectorBase::ColourSpaceMarker : public juce::Component
{
public:
    ColourSpaceMarker();
    void paint(juce::Graphics& g) override;
};

class SxColourSelectorBase::HueSelectorMarker : public juce::Component
{
public:
    HueSelectorMarker();
    void paint(juce::Graphics& g) override;
};

// The saturation (across) and value (down) square at the current hue. Its
// picture is rebuilt only when the hue moves.
class SxColourSelectorBase::ColourSpaceView : public juce::Component
{
public:
    ColourSpaceView(SxColourSelectorBase& owner, int edge);

    void updateIfNeeded();
    const juce::Image& getPicture();
    // Redraws the square for the current hue at the current size.
    void rebuildPicture();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    void updateMarker();

    SxColourSelectorBase& owner;
    float shownHue = -1.0f;
    int edge;
    juce::Image picture;
    ColourSpaceMarker marker;
};

class SxColourSelectorBase::HueSelectorComp : public juce::Component
{
public:
    HueSelectorComp(SxColourSelectorBase& owner, int edge);

    void updateMarker();
    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    SxColourSelectorBase& owner;
    int edge;
    HueSelectorMarker marker;
};

class SxColourSelectorBase::SwatchComponent : public juce::Component
{
public:
    SwatchComponent(SxColourSelectorBase& owner, int index);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;

private:
    void menuChosen(int result);

    SxColourSelectorBase& owner;
    int index;
};

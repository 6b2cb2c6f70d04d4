#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The flat slider of the kit's effect controls: a 2-px track, turquoise left
// of the thumb and grey right of it, and the round thumb art drawn at half
// size. One shared instance serves every kit slider.
class SxSliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    SxSliderLookAndFeel();

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider) override;
    void drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;
    juce::Label* createSliderTextBox(juce::Slider& slider) override;
    int getSliderPopupPlacement(juce::Slider& slider) override;

    static const juce::Colour valueTrackColour;         // (79, 195, 212)
    static const juce::Colour restTrackColour;          // (168, 173, 176)
    static const juce::Colour disabledValueTrackColour; // (28, 112, 131)
    static const juce::Colour disabledRestTrackColour;  // (115, 120, 122)
    static constexpr const char* thumbArtName = "ui_slider_thumb_phone";
};

// The hue strip of the hue selection slider: a rainbow between two
// triangular pointers.
class SxHueSelectSliderLookAndFeel : public SxSliderLookAndFeel
{
public:
    SxHueSelectSliderLookAndFeel() = default;

    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider) override;
    void drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;
    int getSliderThumbRadius(juce::Slider& slider) override;
};

// The slider's value label: a plain label that lets wheel events pass.
class SxSliderLabelComp : public juce::Label
{
public:
    SxSliderLabelComp();
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
};

// The process-wide slider look, made on first use and kept until the process
// ends. Message thread only.
SxSliderLookAndFeel* getSharedSliderLookAndFeel();

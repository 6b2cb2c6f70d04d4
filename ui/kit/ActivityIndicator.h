#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

enum class SpinnerStyle
{
    turning = 0,
    still = 1 // as any other number
};

// The busy spinner: a ring of sixteen spokes that turns by 22.5 degrees every
// 50 ms while its timer runs (SpinnerStyle::turning), or a still ring.
class ActivityIndicator : public juce::Component, public juce::Timer
{
public:
    static constexpr int stepCount = 16;
    static constexpr int tickIntervalMs = 50;

    ActivityIndicator();
    ~ActivityIndicator() override;

    // Step back to 0 and tick every 50 ms.
    void start();
    // Stops ticking; the current rotation stays.
    void stop();
    // Only the low byte of the number is kept. Neither starts nor stops the
    // timer and does not repaint.
    void setStyle(SpinnerStyle newStyle);

    SpinnerStyle getStyle() const noexcept { return (SpinnerStyle) style; }
    int getStep() const noexcept { return step; }

    void paint(juce::Graphics& g) override;
    void timerCallback() override;

    // The art the indicator shows: 130 x 130 rings of sixteen spokes, the
    // turning one fading around the ring, the still one with a few dim spokes.
    static juce::Image makeTurningImage();
    static juce::Image makeStillImage();

private:
    juce::Image turningImage, stillImage;
    int step = 0;
    std::uint8_t style = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ActivityIndicator)
};

#pragma once

#include "ui/kit/SxComponent.h"
#include "ui/kit/SxPackedColour.h"

// A flat fill in one packed colour (opaque white until set). Hover overlays
// and panel backgrounds reuse it.
class SxColorComponent : public SxComponent
{
public:
    SxColorComponent();

    // Stores the colour; the caller repaints.
    virtual void setColour(uint32_t packedColour);
    uint32_t getPackedColour() const noexcept { return packedColour; }

    void paint(juce::Graphics& g) override;

protected:
    uint32_t packedColour = 0xffffffffu;
};

// A one-pixel-wide vertical line at the left edge in one packed colour.
class ScColorVerticalBar : public SxComponent
{
public:
    ScColorVerticalBar();

    virtual void setColour(uint32_t packedColour);
    uint32_t getPackedColour() const noexcept { return packedColour; }

    void paint(juce::Graphics& g) override;

protected:
    uint32_t packedColour = 0xffffffffu;
};

// A red notification badge reading "13+" over a background fill.
class SxNotificationCircleComponent : public SxComponent
{
public:
    SxNotificationCircleComponent();

    virtual void setColour(uint32_t packedColour);
    uint32_t getPackedColour() const noexcept { return packedColour; }

    void paint(juce::Graphics& g) override;

    // The font height the badge text is drawn at for a box of this size.
    static float fitBadgeFontHeight(float boxWidth, float boxHeight);

protected:
    uint32_t packedColour = 0xffffffffu;
};

#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace juce
{
// Told when the user asks a colour selector to close itself (the palettes'
// pro selector has such a button). A selector holds at most one, not owned.
class ColourSelectorDelegate
{
public:
    virtual ~ColourSelectorDelegate() = default;
    virtual void closeColourSelector() {}
};
} // namespace juce

// The kit's colour selector: the framework selector on a (52, 52, 52)
// background with captioned, editable value boxes on its sliders. The
// framework takes the option flags only at construction, so they are kept
// here for whoever needs to build a selector like this one with other flags.
//
// The kit numbers the options by its own bits (below), which the selector
// translates into the framework's.
class SxColorSelector : public juce::ColourSelector
{
public:
    enum KitFlags
    {
        alphaChannelFlag = 1,
        colourAtTopFlag = 2,
        slidersFlag = 4,
        colourSpaceFlag = 8
    };

    SxColorSelector(int kitFlags, int edgeGap, int gapAroundColourSpace);

    // The framework's option bits for the kit's.
    static int toFrameworkFlags(int kitFlags) noexcept;

    int getFlags() const noexcept { return flags; }
    int getEdgeGap() const noexcept { return edgeGap; }
    int getGapAroundColourSpace() const noexcept { return gapAroundColourSpace; }
    bool showsAlpha() const noexcept { return (flags & alphaChannelFlag) != 0; }

    // Sets the colour; with the always-notify flag a change message goes out
    // even when no notification was asked for.
    void setSelectorColour(juce::Colour colour, juce::NotificationType notification);

    // Not owned; null by default.
    juce::ColourSelectorDelegate* delegate = nullptr;
    // False by default.
    bool alwaysNotify = false;

    // The four value sliders in the order red, green, blue, alpha; empty
    // without sliders.
    juce::Array<juce::Slider*> getValueSliders() const;

    static const juce::Colour backgroundColour; // (52, 52, 52)

private:
    int flags, edgeGap, gapAroundColourSpace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxColorSelector)
};

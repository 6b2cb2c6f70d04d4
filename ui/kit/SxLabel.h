#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The kit's caption: a framework label named and filled in one step. Callers
// set its font and colours. Like every kit component it deletes the children
// added to it.
class SxLabel : public juce::Label
{
public:
    SxLabel(const juce::String& componentName, const juce::String& labelText);
    ~SxLabel() override;

    // The one-line width of the current text in the label's font, trailing
    // blanks included, truncated, plus the label's horizontal border.
    virtual int getPreferredWidth();
};

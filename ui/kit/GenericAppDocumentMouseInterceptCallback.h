#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Takes the canvas's mouse events for itself (a colour picker reading the
// canvas, for instance). While one is set the canvas hands it every event
// and does nothing else with them. Nobody deletes an owner through it.
class GenericAppDocumentMouseInterceptCallback
{
public:
    virtual void interceptMouseUp(const juce::MouseEvent& event) { juce::ignoreUnused(event); }
    virtual void interceptMouseMove(const juce::MouseEvent& event) { juce::ignoreUnused(event); }
    virtual void interceptMouseDown(const juce::MouseEvent& event) { juce::ignoreUnused(event); }
    virtual void interceptMouseDrag(const juce::MouseEvent& event) { juce::ignoreUnused(event); }
    virtual void interceptMouseEnter(const juce::MouseEvent& event) { juce::ignoreUnused(event); }
    virtual void interceptMouseExit(const juce::MouseEvent& event) { juce::ignoreUnused(event); }

protected:
    ~GenericAppDocumentMouseInterceptCallback() = default;
};

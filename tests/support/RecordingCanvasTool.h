#pragma once

#include "ui/kit/SxTool.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A canvas tool that writes down the name of every mouse event the canvas
// hands it ("down", "drag", "up", "move", "enter", "exit"), so a test can see
// whether events reached the tool or were taken before it.
class RecordingCanvasTool : public SxTool
{
public:
    void documentMouseDown(const juce::MouseEvent&) override { events.add("down"); }
    void documentMouseDrag(const juce::MouseEvent&) override { events.add("drag"); }
    void documentMouseUp(const juce::MouseEvent&) override { events.add("up"); }
    void documentMouseMove(const juce::MouseEvent&) override { events.add("move"); }
    void documentMouseEnter(const juce::MouseEvent&) override { events.add("enter"); }
    void documentMouseExit(const juce::MouseEvent&) override { events.add("exit"); }

    juce::String describe() const { return events.joinIntoString(" "); }

    juce::StringArray events;
};

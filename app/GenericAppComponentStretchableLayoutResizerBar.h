#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GenericAppComponent;

// The bar between the layers panel and the effect controls: dragged up and
// down, it lays the frame out again. Its parent is the effect panel.
class GenericAppComponentStretchableLayoutResizerBar : public juce::StretchableLayoutResizerBar
{
public:
    GenericAppComponentStretchableLayoutResizerBar(juce::StretchableLayoutManager* layout, int itemIndex,
                                                   GenericAppComponent* frame);

    void paint(juce::Graphics& g) override;
    void hasBeenMoved() override;

private:
    GenericAppComponent* frame;
    juce::Image barImage, gripImage;
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GenericAppDocument;

// Paints last, over everything the canvas drew itself.
class GenericAppDocumentPaintCallback
{
public:
    virtual void paintOnDocument(GenericAppDocument* document, juce::Graphics& g) { juce::ignoreUnused(document, g); }

protected:
    ~GenericAppDocumentPaintCallback() = default;
};

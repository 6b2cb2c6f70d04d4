#pragma once

#include "app/GenericAppDocument.h"

#include <juce_events/juce_events.h>

// A posted message that repaints the canvas on a later turn of the message
// loop, for owners that must not repaint inside the callback that ends them.
// A canvas gone by then is skipped.
class RepaintDocumentCallback : public juce::CallbackMessage
{
public:
    explicit RepaintDocumentCallback(GenericAppDocument* canvasToRepaint) : canvas(canvasToRepaint) {}

    void messageCallback() override
    {
        if (canvas != nullptr)
            canvas->repaint();
    }

    // Posts a repaint of the canvas; the message deletes itself once delivered.
    static void postFor(GenericAppDocument* canvasToRepaint) { (new RepaintDocumentCallback(canvasToRepaint))->post(); }

private:
    juce::Component::SafePointer<GenericAppDocument> canvas;
};

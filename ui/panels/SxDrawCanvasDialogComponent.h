#pragma once

#include "ui/panels/SxDrawOnCanvasComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxImageAlphaByte;
class SxInputCloseComponent;
class SxThreeImageButton;

// A 700 x 250 drawing surface in an 800 x 396 modal box over the canvas area,
// with a title and Clear, Cancel and Apply. Apply hands the strokes to the
// owner; Cancel and a click outside the box put the owner's mask back as it
// was when the box was shown. Each showDialog makes a new box; the dialog
// itself stays with its owner.
class SxDrawCanvasDialogComponent : public SxComponent,
                                    public juce::Button::Listener,
                                    public SxControlChangedCallback,
                                    public SxDrawOnCanvasComponentCallback
{
public:
    SxDrawCanvasDialogComponent(const juce::String& name, SxDrawOnCanvasComponentCallback* owner);
    ~SxDrawCanvasDialogComponent() override;

    // Kept for the next box when none is shown.
    virtual void setBrushSize(float size);
    virtual void showDialog(SxDrawnStrokes strokes, SxImageAlphaByte* mask, const juce::String& title);

    bool isShowing() const noexcept { return box != nullptr; }
    SxInputCloseComponent* getBox() const noexcept { return box.getComponent(); }
    SxDrawOnCanvasComponent* getDrawing() const noexcept { return drawing.getComponent(); }

    void buttonClicked(juce::Button* button) override { controlChanged(button); }
    void controlChanged(juce::Component* control) override;
    void drawingChanged(juce::Component*, const SxDrawnStrokes&) override {}
    void modalInputAttempted(juce::Component* sender) override;

private:
    juce::Button* addButton(juce::Component& parent, const char* name, const char* caption, bool alternative, int x);
    void restoreMask();
    // Ends the box's modal state once and deletes it on a later turn.
    void closeBox();

    SxDrawOnCanvasComponentCallback* owner;
    juce::Component::SafePointer<SxInputCloseComponent> box;
    juce::Component::SafePointer<SxDrawOnCanvasComponent> drawing;
    juce::Component::SafePointer<juce::Button> applyButton, cancelButton, clearButton;
    SxImageAlphaByte* shownMask = nullptr;
    std::unique_ptr<SxImageAlphaByte> maskAtShow;
    float brushSize = (float) SxDrawOnCanvasComponent::defaultBrushDiameter;
};

#pragma once

#include "ui/kit/SxComponentCallbacks.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

class SxMainLookAndFeel;
struct SxRect;

// The application frame: one per process, published by its constructor.
// Panels, tools, layers and services reach it only through
// getGenericAppComponent() and its virtual operations.
class GenericAppComponent : public juce::Component,
                            public SxControlChangedCallback,
                            public SxModelInputCallback
{
public:
    GenericAppComponent();
    ~GenericAppComponent() override;

    // Names the program's folder under the user's application data.
    virtual juce::String getProductName() const;

    // --- Operations the widget kit uses ---
    // The canvas: busy overlays are added to it, call-out boxes may let its
    // mouse events through. Null before the frame has made it.
    virtual juce::Component* getCanvasComponent();
    // The effect control area (the child named "effectControlComponent");
    // slide-in panels are added to it and take its width.
    virtual juce::Component* getEffectControlComponent();
    // The component over which the naming dialogs are shown.
    virtual juce::Component* getDialogHostComponent();
    // The main settings file; null while it cannot be opened.
    virtual juce::PropertiesFile* getMainSettings();
    // The largest number of layers above the base a layer preset may make;
    // -1 for no limit.
    virtual int getMaxLayerCount() const;
    virtual bool usesToolTabBar() const;
    virtual void enableControls();
    virtual void disableControls();
    // Makes the component modal without taking the keyboard focus (no modal
    // callback, not deleted on dismissal), records the panel-modal flag and
    // disables the main controls. A null component is ignored.
    virtual void enterPanelModalState(juce::Component* component, bool panelModal);
    // Ends the component's modal state with result 1 (which ends a nested
    // loop waiting on it) when it is still modal. Then, while another
    // component stays modal, clears the panel-modal flag; otherwise sets it
    // and enables the main controls.
    virtual void exitPanelModalState(juce::Component* component);
    // Controls report here; names the frame does not know are ignored.
    void controlChanged(juce::Component* control) override;

    // While set, the main look's alert sound beeps at a click outside a modal
    // component that does not handle such clicks itself.
    bool isPanelModal() const noexcept { return panelModal; }
    // Set when a quit has been asked for; call-out boxes then ignore outside
    // clicks.
    bool isQuitRequested() const noexcept { return quitRequested; }
    // Mirrors the "useImageLocation" setting.
    bool usesImageLocation() const noexcept { return useImageLocation; }
    void setUsesImageLocation(bool shouldUse) noexcept { useImageLocation = shouldUse; }
    bool areControlsEnabled() const noexcept { return controlsEnabled; }
    // The frame's look, also the framework's default look.
    SxMainLookAndFeel& getMainLookAndFeel() const noexcept { return *mainLook; }

    // --- Operations the layer stack uses ---
    // Renders the stack for the rectangle (image coordinates, inclusive) on
    // the calling thread and repaints it; quick is the caller's flag.
    virtual void renderRegion(const SxRect& rect, bool quick) { juce::ignoreUnused(rect, quick); }
    // The pan tool, the tool a layer falls back to; null before the UI exists.
    virtual SxTool* getPanButton() { return nullptr; }

protected:
    bool panelModal = false;
    bool quitRequested = false;
    bool useImageLocation = false;
    bool controlsEnabled = false;

private:
    SxMainLookAndFeel* mainLook = nullptr;
};

// The frame of this process; null before one exists.
GenericAppComponent* getGenericAppComponent() noexcept;

#pragma once

#include "core/SxSettingsFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ColorHistoryAddon;
class SxCanvasView;
class SxTool;

// What the widget kit asks of the program's frame. The frame registers itself
// when it is made and unregisters when it goes; while none is registered
// getRegisteredFrame() answers null and widgets work on their own.
class SxFrame
{
public:
    // The component pop-ups, call-outs and dialogs are added to; positions
    // handed to it are in its local area.
    virtual juce::Component& getPopupParent() = 0;

    // A pop-up that takes the frame's input while it is shown (panelModal: the
    // rest of the frame is dimmed and ignores clicks), and its end.
    virtual void enterPanelModalState(juce::Component* component, bool panelModal) = 0;
    virtual void exitPanelModalState(juce::Component* component) = 0;
    virtual bool isPanelModal() const noexcept = 0;
    virtual bool isQuitRequested() const noexcept = 0;

    virtual juce::Component* getCanvasComponent() = 0;
    // The canvas as an image view; null without one.
    virtual SxCanvasView* getCanvasView() const = 0;
    virtual float getCanvasZoom() const = 0;
    // The area the effect's controls slide into.
    virtual juce::Component* getEffectControlComponent() = 0;

    virtual SxSettingsFile* getMainSettings() = 0;
    // The recently used colours the colour controls show; null when the frame
    // keeps none.
    virtual ColorHistoryAddon* getColorHistory() { return nullptr; }
    // A control the frame listens to was used.
    virtual void controlChanged(juce::Component* control) = 0;
    virtual void hideActivityIndicator() = 0;

    // True in the touch host kinds, where every canvas tool pinches and pans
    // with two fingers.
    virtual bool servesTouchHost() const = 0;
    virtual juce::Array<SxTool*> getFrameTools() = 0;
    virtual SxTool* getPanButton() = 0;
    virtual void setCurrentTool(SxTool* tool) = 0;

    // Opens a web page in the user's browser (http and https addresses
    // only); false when the address was refused or could not be opened.
    virtual bool openWebAddress(const juce::String& address) = 0;
    // Opens the product's own information page in the user's browser.
    virtual void openProductInfoPage() = 0;

    // Files dropped on a pop-up that passes them on: whether the frame takes
    // such files, and their opening as if they had been dropped on the frame.
    virtual bool isInterestedInDroppedFiles(const juce::StringArray& files) = 0;
    virtual void openDroppedFiles(const juce::StringArray& files) = 0;

    // Set from the preferences.
    virtual void rebuildDefaultPresets() = 0;
    virtual void showTooltips() = 0;
    virtual void hideTooltips() = 0;
    virtual void setUsesImageLocation(bool shouldUse) noexcept = 0;

protected:
    ~SxFrame() = default;
};

void registerFrame(SxFrame* frame) noexcept;
// Unregisters frame only if it is the one registered.
void unregisterFrame(SxFrame* frame) noexcept;
SxFrame* getRegisteredFrame() noexcept;
// The registered frame's pop-up parent; null without a frame.
juce::Component* getFramePopupParent() noexcept;

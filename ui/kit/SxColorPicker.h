#pragma once

#include "ui/kit/GenericAppDocumentMouseInterceptCallback.h"
#include "ui/kit/SxColorPickerCallback.h"
#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class SxCallOutBox;
class SxColorSelector;
class SxDialogPanelComponent;

// A colour chip that opens its colour selector on a click: in a call-out box
// at the chip (while it is open a mouse-up on the canvas takes the colour
// under the pointer), or, in-window, in a "Select Color" panel over the whole
// frame, or in a compact panel inside a call-out box when the frame is wider
// than 320. The selector belongs to the picker and lives as long as it; the
// box and the panel exist only while open. Every change of the selector is
// written into the bound colour and told to the callback.
class SxColorPicker : public GenericAppDocumentMouseInterceptCallback,
                      public juce::Button,
                      public SxUpdateComponent,
                      public juce::ChangeListener,
                      public juce::Button::Listener,
                      public SxControlChangedCallback,
                      public juce::KeyListener
{
public:
    // The unused flag is kept for the callers' argument lists.
    SxColorPicker(const juce::String& name, juce::Colour initialColour, juce::Colour frameColour, bool unused,
                  bool inWindow);
    ~SxColorPicker() override;

    // Not owned; told every change (live reports) and the colour on Done.
    SxColorPickerCallback* callback = nullptr;
    // Read when the call-out box is dismissed: report the colour once more.
    bool reportOnClose = false;

    // Shows or hides the selector's alpha channel. The framework selector
    // takes its options only when it is made, so a change makes a new one
    // with the same colour, look and listener.
    virtual void setAlphaShown(bool shouldShow);
    bool isAlphaShown() const noexcept { return alphaShown; }

    // Sets the selector and the chip quietly; ignored while disabled.
    void setCurrentColour(uint32_t packedColour);
    // The selector's colour with its own alpha.
    uint32_t getCurrentColour() const;
    // The chip's colour.
    juce::Colour getChipColour() const noexcept { return currentColour; }

    // A disabled picker ignores clicks and setCurrentColour and paints grey.
    void setPickerEnabled(bool shouldBeEnabled);
    bool isPickerEnabled() const noexcept { return pickerEnabled; }
    void setReportsLiveChanges(bool shouldReport) noexcept { reportLiveChanges = shouldReport; }
    bool reportsLiveChanges() const noexcept { return reportLiveChanges; }

    // Not owned; the picker writes every change of the selector into it.
    void setBoundColour(uint32_t* colour) noexcept { boundColour = colour; }
    uint32_t* getBoundColour() const noexcept { return boundColour; }

    bool isInWindow() const noexcept { return inWindow; }
    bool isCompact() const noexcept { return compact; }
    bool isOpen() const noexcept { return callOutBox != nullptr || panel != nullptr; }
    SxColorSelector* getSelector() const noexcept { return selector.get(); }
    SxCallOutBox* getCallOutBox() const noexcept { return callOutBox.get(); }
    SxDialogPanelComponent* getPanel() const noexcept { return panel.get(); }
    juce::Button* getDoneButton() const noexcept { return doneButton; }

    void updateComponent() override;

    // The canvas pick on mouse-up; the other canvas events are swallowed.
    void interceptMouseUp(const juce::MouseEvent& event) override;

    // Escape acts as Done.
    using juce::Button::keyPressed;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    // The call-out box reports its dismissal here.
    void controlChanged(juce::Component* control) override;
    // The selector reports a change here.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    // Clicks on the chip and on "Done".
    void buttonClicked(juce::Button* button) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

    static constexpr int compactWidth = 320;
    static constexpr int compactHeight = 405;

protected:
    // Opening modes, from closed.
    void openInCallOut();
    virtual void openInWindow();
    // Closing by "Done" or Escape: reports the colour.
    void closeFromDone();
    // Deletes the box and the panel and clears the canvas intercept.
    void closeAll();
    void clearCanvasIntercept();
    // The colour the callback is told for a selector colour.
    virtual juce::Colour colourToReport(juce::Colour selectorColour) const;
    void tellCallback(juce::Colour selectorColour);
    // Replaces the selector by one made with these flags, keeping colour,
    // look and listener.
    void replaceSelector(int flags);
    // The "Done" button and its caption on the panel.
    juce::Button* addDoneButton(const juce::String& caption, const juce::String& boundsText, float labelCentreY);
    // The picker's bounds in the coordinates of that component.
    juce::Rectangle<int> chipAreaIn(juce::Component& target) const;

    std::unique_ptr<SxCallOutBox> callOutBox;
    bool pickerEnabled = true;
    bool inWindow = false;
    bool reportLiveChanges = true;
    bool compact = false;
    juce::Colour currentColour;
    juce::Colour frameColour;
    std::unique_ptr<SxColorSelector> selector;
    std::unique_ptr<SxDialogPanelComponent> panel;
    juce::Button* doneButton = nullptr;
    uint32_t* boundColour = nullptr;
    bool alphaShown = false;

private:
    // A press on the chip that dismissed the open box only closes it; its
    // click must not open the selector again.
    bool dismissedDuringPress = false;
    bool ignoreThisClick = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxColorPicker)
};

// A picker for colours with transparency: its selector always shows the
// alpha channel, the chip shows the checkerboard for a fully transparent
// colour, in-window it always covers the whole frame, and every change is
// reported with the colour's own alpha (the bound colour is not written).
class SxTransparentColorPicker : public SxColorPicker
{
public:
    SxTransparentColorPicker(const juce::String& name, juce::Colour initialColour, juce::Colour frameColour,
                             bool unused, bool inWindow);

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

protected:
    void openInWindow() override;
    juce::Colour colourToReport(juce::Colour selectorColour) const override { return selectorColour; }
};

#pragma once

#include "ui/kit/SxComponent.h"
#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxCallOutBox;
class SxImageButton;
class SxImageComponent;
class SxPopoverComboBox;
class SxScroller;

// Told which row of a pop-over was chosen, or that it was closed by a click
// outside it. Owners dispatch on the pop-over's component name.
class SxPopoverComboBoxCallback
{
public:
    virtual void itemSelected(SxPopoverComboBox* box, int index) { juce::ignoreUnused(box, index); }
    virtual void popoverDismissed(SxPopoverComboBox* box) { juce::ignoreUnused(box); }

protected:
    ~SxPopoverComboBoxCallback() = default;
};

// A small menu: text (or image) rows in a call-out box next to a button,
// scrolling when they are taller than the maximum visible height. Owners make
// one for each showing: construct, set the callback, add the rows, call
// showPopover once, and delete the pop-over when it has answered.
class SxPopoverComboBox : public SxComponent, public juce::Button::Listener, public SxControlChangedCallback
{
public:
    // verticalOnly: the call-out box is placed only below or above its target.
    SxPopoverComboBox(const juce::String& componentName, int width, int maximumVisibleHeight, int verticalOnly);
    ~SxPopoverComboBox() override;

    // Not owned; may be null (rows still close the box).
    SxPopoverComboBoxCallback* callback = nullptr;

    virtual void setRowHeight(int height);
    // Rows are numbered from 0 in the order added; a row's button is named
    // after its number.
    virtual void addItem(const juce::String& text, float fontHeight, juce::Colour textColour);
    // A row that ignores clicks; its caption keeps its full colour.
    virtual void addDisabledItem(const juce::String& text, float fontHeight, juce::Colour textColour);
    virtual void addImageItem(const juce::String& text, const juce::Image& image);
    // Shows the rows in a call-out box pointing at the target, inside the
    // target's main window, modal through the frame.
    virtual void showPopover(juce::Component* target);
    // Enables or disables every row with that text.
    virtual void setItemEnabled(const juce::String& text, bool enabled);
    // The row's text; empty outside 0 .. count - 1.
    virtual juce::String getItemText(int index);

    int getItemCount() const noexcept { return items.size(); }
    juce::Button* getRowButton(int index) const;
    int getRowHeight() const noexcept { return rowHeight; }
    int getPopoverWidth() const noexcept { return width; }
    int getMaximumVisibleHeight() const noexcept { return maximumVisibleHeight; }
    SxCallOutBox* getCallOutBox() const noexcept { return callOutBox.get(); }
    SxScroller* getScroller() const noexcept { return scroller.get(); }
    juce::Component* getInnerComponent() const noexcept { return inner; }
    // (row height + 3) x rows, at most the maximum visible height.
    int getVisibleHeight() const noexcept;

    void buttonClicked(juce::Button* button) override;
    // The call-out box was closed by a click outside it.
    void controlChanged(juce::Component* control) override;

private:
    struct Item
    {
        juce::String text;
        std::unique_ptr<SxImageButton> button;
    };

    SxImageButton* addRow(const juce::String& text);
    void addCaption(SxImageButton* button, int index, const juce::String& text, float fontHeight,
                    juce::Colour colour, bool keepsColourWhenDisabled);
    void clearInnerComponent();
    void closeCallOutBox();

    int width;
    int maximumVisibleHeight;
    int verticalOnly;
    std::vector<Item> items;
    std::unique_ptr<SxCallOutBox> callOutBox;
    std::unique_ptr<SxScroller> scroller;
    juce::Component* inner = nullptr;
    juce::OwnedArray<SxImageComponent> separators;
    int rowHeight = 32;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxPopoverComboBox)
};

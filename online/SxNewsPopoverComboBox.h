/*
 * Declares a pop-over that takes its rows and click handling from SxPopoverComboBox but shows them
 * in a scroller and call-out box of its own.
 */
#pragma once

#include "ui/kit/SxPopoverComboBox.h"

#include <memory>

#include "ui/kit/SxColorComponent.h"

// The news pop-over "newsPopoverBox": picture rows 127 high without gaps, in
// a white call-out 375 wide and at most 450 high that scrolls vertically.
class SxNewsPopoverComboBox : public SxPopoverComboBox
{
public:
    static constexpr int popoverWidth = 375;
    static constexpr int maximumHeight = 450;
    static constexpr int newsRowHeight = 127;

    SxNewsPopoverComboBox();
    ~SxNewsPopoverComboBox() override;

    void showPopover(juce::Component* anchor) override;
    void buttonClicked(juce::Button* button) override;

    // The background, scroller and content are null until showPopover has first run with an
    // anchor.
    juce::Component* getBackground() const noexcept { return background.get(); }
    SxScroller* getNewsScroller() const noexcept { return newsScroller.get(); }
    juce::Component* getContent() const noexcept { return content; }
    SxCallOutBox* getNewsCallOutBox() const noexcept { return newsCallOutBox.get(); }

private:
    void buildParts(int visibleHeight);
    void clearContent();
    void closeNewsCallOutBox();

    std::unique_ptr<SxColorComponent> background;
    std::unique_ptr<SxScroller> newsScroller;
    // Not owned here: the scroller holds it, and it stays the same component between openings.
    juce::Component* content = nullptr;
    // Owns the fill and the separators, made anew for each opening.
    juce::OwnedArray<juce::Component> decorations;
    std::unique_ptr<SxCallOutBox> newsCallOutBox;
};

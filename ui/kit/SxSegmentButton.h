#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One segment of a segmented choice row. Its component name is its index in
// the row ("0", "1", ...). The three forms differ only in the art of their two
// ends: the left segment rounds its left end, the right one its right end.
//
// The face is drawn from three stretched pieces of embedded art: 6 px at each
// end and the middle between them. Segments lower than 27 px use the "small"
// art, taller ones the "phone" art; the active pieces are used while the
// segment is selected or held down; everything is drawn at opacity 0.4 while
// the owner row is disabled. Deletes the children added to it (its caption).
class SxSegmentButton : public juce::Button
{
public:
    explicit SxSegmentButton(juce::Component* ownerRow);
    ~SxSegmentButton() override;

    bool selected = false;
    juce::Component* owner = nullptr;

    // The left, middle and right pieces this segment draws at its current height.
    juce::StringArray getArtNames(bool active) const;
    float getDrawingOpacity() const;

    static constexpr int smallArtHeightLimit = 27;
    static constexpr int endWidth = 6;

protected:
    // The end pieces of this form: {left, right} for the size ("small" or
    // "phone") and state given.
    virtual juce::StringArray getEndArtNames(const juce::String& size, bool active) const = 0;

    void paintSegment(juce::Graphics& g, bool isButtonDown);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxSegmentButton)
};

class SxSegmentLeftButton : public SxSegmentButton
{
public:
    using SxSegmentButton::SxSegmentButton;
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

protected:
    juce::StringArray getEndArtNames(const juce::String& size, bool active) const override;
};

class SxSegmentCenterButton : public SxSegmentButton
{
public:
    using SxSegmentButton::SxSegmentButton;
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

protected:
    juce::StringArray getEndArtNames(const juce::String& size, bool active) const override;
};

class SxSegmentRightButton : public SxSegmentButton
{
public:
    using SxSegmentButton::SxSegmentButton;
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

protected:
    juce::StringArray getEndArtNames(const juce::String& size, bool active) const override;
};

// Makes the segment of that position in a row of count segments: the first is
// a left segment, the last (of two or more) a right one, the others centre ones.
SxSegmentButton* sxMakeSegmentButton(int index, int count, juce::Component* ownerRow);

// Adds the centred caption of a segment: a label "SxSegmentButtonsLabel" of
// (captionWidth x 23) in the kit's caption colour that ignores the mouse.
void sxAddSegmentCaption(SxSegmentButton& button, const juce::String& caption, int fontHeight, int captionWidth);

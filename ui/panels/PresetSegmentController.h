#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class PresetSegmentController;

// Told the newly chosen segment of a PresetSegmentController.
class PresetSegmentControllerCallback
{
public:
    virtual ~PresetSegmentControllerCallback() = default;
    virtual void presetSegmentChanged(int index, PresetSegmentController* row, juce::Button* button) = 0;
};

// A row of image segments with captions: the preset strip's effect tabs and
// its application row. The highlighted segment shows its down image in every
// state and no longer listens to clicks, so a click on it does nothing.
class PresetSegmentController : public juce::Component,
                                public juce::Button::Listener
{
public:
    explicit PresetSegmentController(bool centred);
    ~PresetSegmentController() override;

    // Appends a segment; the segment width is half the width of the first
    // segment's normal image (the art is drawn at twice the screen size).
    void addSegment(const juce::Image& normalImage, const juce::Image& overImage, const juce::Image& downImage,
                    const juce::String& caption);
    void buildSegments();
    void setSelectedSegment(int index);

    void setEnabled(bool shouldBeEnabled);
    bool isRowEnabled() const noexcept { return enabled; }

    PresetSegmentControllerCallback* callback = nullptr;
    uint32_t selectedCaptionColour = 0xffffffffu;
    uint32_t normalCaptionColour = 0xff000000u;

    int getSegmentWidth() const noexcept { return segmentWidth; }
    int getSegmentHeight() const noexcept { return segmentHeight; }
    int getNumSegments() const noexcept { return buttons.size(); }
    juce::ImageButton* getSegment(int index) const noexcept { return buttons[index]; }
    juce::ImageButton* getSelectedButton() const noexcept { return selectedButton; }
    int getSelectedIndex() const noexcept;
    const juce::StringArray& getCaptions() const noexcept { return captions; }
    juce::Component* getRowComponent() const noexcept { return rowComponent.get(); }
    // The caption label inside a segment.
    static juce::Label* findCaption(juce::Button* segment);

    void paint(juce::Graphics&) override {}
    void buttonClicked(juce::Button* button) override;

private:
    void giveBackSavedImages();

    bool centred = false;
    int segmentWidth = 0;
    int segmentHeight = 0;
    juce::Array<juce::ImageButton*> buttons;
    juce::StringArray captions;
    juce::ImageButton* selectedButton = nullptr;
    juce::Image savedNormalImage, savedOverImage, savedDownImage;
    std::unique_ptr<juce::Component> rowComponent;
    bool enabled = true;
    // The segments until buildSegments puts them into the row.
    juce::OwnedArray<juce::ImageButton> ownedButtons;
    juce::OwnedArray<juce::Label> ownedCaptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetSegmentController)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class Layer;
class GenericAppComponent;

// Drives the frame's user interface by itself: every step performs one action
// of a fixed list (a random preset, randomising, the crop pane, a random
// slider, undo, redo, a full-size save, zoom) and shows which one ran and how
// many have run in two labels the owner supplies. The owner calls step at its
// own pace; the exerciser has no timer. It reaches the frame only through
// getGenericAppComponent() and the frame's public controls and operations.
class TestAutomatedAddon
{
public:
    enum ActionCode
    {
        saveHiresAction = 0,
        loadImageAction = 1,
        clickPresetAction = 2,
        randomizeGlobalAction = 3,
        randomizeLocalAction = 4,
        cropAction = 5,
        moveSliderAction = 6,
        undoAction = 7,
        redoAction = 8,
        // Codes 9 to 13 do nothing; the list idles on two of them.
        idleActionTwelve = 12,
        idleActionThirteen = 13,
        zoomInAction = 14,
        zoomOutAction = 15
    };

    static constexpr const char* countPrefix = "Testing Action Count : ";

    TestAutomatedAddon();

    // --- Own operations, in slot order ---
    virtual ~TestAutomatedAddon();
    // The list that a step takes its codes from, extraActions appended.
    virtual std::vector<int> buildActionList();
    // Further codes for subclasses; none here.
    virtual std::vector<int> extraActions();
    virtual void runAction(int code);
    virtual void performAction(int code);
    // In alternate mode: a random slider or a full-size save, half and half.
    virtual void performAlternateAction();

    // One tick: nothing while the frame renders or while paused; otherwise
    // a skip, the crop pane's closing, or the next action, counted.
    void step();

    int getActionCount() const noexcept { return actionCount; }
    const std::vector<int>& getQueue() const noexcept { return queue; }
    bool willCloseCropNext() const noexcept { return closeCropNext; }

    bool paused = false;
    int skipCount = 0;
    bool alternateMode = false;
    // Owner-supplied, not owned; may be null.
    juce::Label* countLabel = nullptr;
    juce::Label* statusLabel = nullptr;

private:
    void setStatus(const juce::String& text);
    void clickFrameButton(GenericAppComponent& frame, const juce::String& name);
    void clickRandomPreset(GenericAppComponent& frame);
    // Moves one random slider of the layer's first control page; false when
    // there is no layer or the page holds none.
    bool moveRandomSlider(Layer* layer);
    void closeCropPane(GenericAppComponent& frame);

    bool closeCropNext = false;
    int actionCount = 0;
    std::vector<int> queue;
};

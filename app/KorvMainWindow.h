#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GenericAppComponent;
class GenericApplication;
class SxMainWindowLookAndFeel;

// The content size for a desktop whose displays have these user areas:
// 0.3 of the width of their bounding box, clamped to 1920 and raised to at
// least 1024; the height 0.65 of the unclamped width, at least 601. Areas
// without a positive size are left out.
juce::Point<int> computeInitialContentSize(const juce::Array<juce::Rectangle<int>>& userAreas);

// The program's top-level window. It asks the application for the frame,
// starts it up, sizes and centres it, restores the saved window state and
// writes the state again 10000 ms after the last move or resize. Keyboard
// focus that lands on the window itself goes on to the frame.
class KorvMainWindow : public juce::DocumentWindow, private juce::Timer
{
public:
    static constexpr int stateSaveDelayMs = 10000;

    explicit KorvMainWindow(GenericApplication& application);
    ~KorvMainWindow() override;

    GenericAppComponent* getFrame() const noexcept { return frame; }
    bool isStateDirty() const noexcept { return stateDirty; }

    void resized() override;
    void moved() override;
    void closeButtonPressed() override;
    void focusGained(juce::Component::FocusChangeType cause) override;

private:
    void recordState();
    void timerCallback() override;

    GenericAppComponent* frame = nullptr;
    bool stateDirty = false;
    juce::String pendingState;
    bool trackingState = false;
    std::unique_ptr<SxMainWindowLookAndFeel> windowLook;
};

#pragma once

#include "core/SxGeometry.h"
#include "ui/kit/SxComponentCallbacks.h" // SxToolCallback, the observer of tool activation
#include "ui/kit/SxToolCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxComponent;

// The base of the canvas tools: an image button that is its own tool-bar
// button and, while it is the frame's current tool, receives the canvas's
// mouse, key and paint calls. Its owner (a layer, an add-on or the frame)
// deletes it.
//
// In the touch host kinds the base gives every tool a two-finger pinch zoom
// and pan; subclasses that override the press, drag or release call the
// base for two-finger input.
class SxTool : public juce::ImageButton, public juce::Button::Listener
{
public:
    explicit SxTool(const juce::String& componentName = {}, const juce::Image& normalImage = {},
                    const juce::Image& overImage = {}, const juce::Image& downImage = {});
    ~SxTool() override;

    //==========================================================================
    virtual void updateCursor();
    // Whether the canvas passes the tool its pointer input while a preview
    // render runs on a worker behind the busy overlay: only for a tool whose
    // edits wait for that render instead of touching what it reads.
    virtual bool takesInputDuringRender() const noexcept { return false; }
    // Set by the frame when the tool becomes or stops being its current tool;
    // tells both observers every time, then both companions.
    virtual void setActive(bool shouldBeActive);
    // Told the active flag (as their enabled state) when it changes; not owned.
    juce::Component* firstCompanion = nullptr;
    juce::Component* secondCompanion = nullptr;
    // Every child of the option panel that is bound to a value re-reads it.
    virtual void updateToolUI();
    // Repaints the whole canvas when the tool has one.
    virtual void repaintDocument();
    // Called by the canvas before and after it draws its image; imageArea is
    // the inclusive rectangle the image was drawn in.
    virtual void paintUnder(juce::Graphics& g);
    virtual void paintOver(juce::Graphics& g, const SxRect& imageArea);
    // Keys the frame passes on; true when used.
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    // A stroke drawn from code, at integer canvas positions (the space of the
    // pointer events). Tools that draw strokes report it as they report a
    // pointer stroke; the others ignore it.
    virtual void beginStroke(int x, int y);
    virtual void extendStroke(int x, int y);
    virtual void endStroke(int x, int y);
    // The canvas's mouse events while the tool is active and an image is shown.
    virtual void documentMouseUp(const juce::MouseEvent& event);
    virtual void documentMouseMove(const juce::MouseEvent& event);
    virtual void documentMouseDown(const juce::MouseEvent& event);
    virtual void documentMouseDrag(const juce::MouseEvent& event);
    virtual void documentMouseEnter(const juce::MouseEvent& event);
    virtual void documentMouseExit(const juce::MouseEvent& event);

    //==========================================================================
    // True while the tool is the frame's current tool.
    bool isActive() const noexcept { return active; }

    // Asks the frame to make this tool current, or to leave no current tool
    // when it is already active.
    void buttonClicked(juce::Button* button) override;

    SxToolCanvas* getDocument() const noexcept { return document.getComponent(); }
    void setDocument(SxToolCanvas* canvas) noexcept { document = canvas; }

    // The observers told about activation; not owned.
    SxToolCallback* getToolCallback() const noexcept { return firstObserver; }
    void setToolCallback(SxToolCallback* observer) noexcept { firstObserver = observer; }
    SxToolCallback* getSecondToolCallback() const noexcept { return secondObserver; }
    void setSecondToolCallback(SxToolCallback* observer) noexcept { secondObserver = observer; }

    // The tool's settings panel "toolUIComponent". Whoever shows it adopts it
    // as a child and deletes it; one never shown is deleted with the tool.
    SxComponent* getToolUIComponent() const noexcept { return toolUIComponent; }

    const juce::Image& getNormalImage() const noexcept { return normalImage; }
    const juce::Image& getOverImage() const noexcept { return overImage; }
    const juce::Image& getDownImage() const noexcept { return downImage; }

    // The midpoint of a running pinch; x and y both 0 when none runs.
    const SxPoint& getGestureMidpoint() const noexcept { return gestureMidpoint; }

protected:
    // The two-pointer hand-off of a tool whose own steps take one pointer;
    // its mouse handlers call these. From a press with two or more pointers
    // down until the last pointer goes up, every press, drag and release goes
    // to the pinch above and none to the tool's own step. Nothing happens
    // without a canvas.
    void handOffPress(const juce::MouseEvent& event);
    void handOffDrag(const juce::MouseEvent& event);
    void handOffRelease(const juce::MouseEvent& event);
    // The tool's own steps, called by the hand-off.
    virtual void pressWithOnePointer(const juce::MouseEvent& event);
    virtual void dragWithOnePointer(const juce::MouseEvent& event);
    virtual void releaseWithOnePointer(const juce::MouseEvent& event);

    void applyButtonImages();
    void clearGesture() noexcept;

    SxToolCallback* firstObserver = nullptr;
    juce::Component::SafePointer<SxToolCanvas> document;
    SxToolCallback* secondObserver = nullptr;
    SxComponent* toolUIComponent = nullptr;
    juce::Image normalImage, overImage, downImage;
    SxPoint gestureMidpoint { 0.0f, 0.0f, 1.0f };
    float gestureDistance = 0.0f;
    // Set by the hand-off while a pinch holds the pointer input.
    bool gestureActive = false;
    bool active = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxTool)
};

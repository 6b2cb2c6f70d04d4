#pragma once

#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxLayoutController.h"
#include "ui/kit/SxScroller.h"

// A scrolling column of controls: a scroller, the component it views, and a
// layout controller inside that stacks the controls. Panels add their
// controls, call finishLayout, and after showing or hiding rows animateLayout.
class SxLayoutComponent : public SxComponent
{
public:
    SxLayoutComponent(bool flush, bool scrollable);
    ~SxLayoutComponent() override;

    virtual void layoutScroller();
    virtual void animateLayout(int durationMs, bool animate);
    virtual void resetLayout(int rowGap, int topMargin);
    virtual void finishLayout();
    virtual void updateLayout();
    virtual void addControl(juce::Component* child, bool keep);
    virtual void removeControl(juce::Component* child);
    virtual void addControlRow(juce::Component* row, bool keep);
    virtual void addControlPair(juce::Component* left, juce::Component* right, bool keep);
    virtual void insertControlAfter(juce::Component* child, juce::Component* anchor, bool keep);
    virtual void insertControlBefore(juce::Component* child, juce::Component* anchor, bool keep);
    virtual void insertControlAtTop(juce::Component* child, bool keep);
    virtual void clearControls();
    virtual void setSpaceAbove(juce::Component* child, int px);
    virtual void setSpaceBelow(juce::Component* child, int px);

    // A child that can re-read a bound value is also put on the update list.
    void addAndMakeVisible(juce::Component* child, int zOrder = -1);
    void updateComponent() override;

    void resized() override {}
    void paint(juce::Graphics&) override {}
    void mouseDown(const juce::MouseEvent&) override {}
    void mouseDrag(const juce::MouseEvent&) override {}
    void mouseUp(const juce::MouseEvent&) override {}

    SxScroller* getScroller() const noexcept { return scroller; }
    SxComponent* getInsideComponent() const noexcept { return inside; }
    SxLayoutController* getController() const noexcept { return controller; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    bool isFlush() const noexcept { return flush; }
    bool isScrollable() const noexcept { return scrollable; }
    int getUpdateListSize() const noexcept { return (int) updateList.size(); }

protected:
    void putOnUpdateList(juce::Component* child);

    bool flush;
    bool scrollable;

private:
    void sizeInsideAndController(int insideHeight);

    SxScroller* scroller = nullptr;
    SxComponent* inside = nullptr;
    SxLayoutController* controller = nullptr;
    // Entries follow their components: a deleted control drops out.
    std::vector<juce::Component::SafePointer<juce::Component>> updateList;
    EaseComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxLayoutComponent)
};

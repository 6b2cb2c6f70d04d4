#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small owner interfaces through which kit controls, tab strips, tools and
// panels report to whoever created them. Interfaces of a single operation have
// no virtual destructor: nobody deletes an owner through them, so their
// destructor is protected instead.

class SxTool;
class SxScroller;
class SxMainTabComponent;
class SxSlideInComponent;
class SegmentController;

// Re-reads the control's bound model value into the control, telling nobody.
class SxUpdateComponent
{
public:
    virtual ~SxUpdateComponent() = default;
    virtual void updateComponent() {}
};

// Told when the user clicks outside a component while it is the modal one.
class SxModelInputCallback
{
public:
    virtual ~SxModelInputCallback() = default;
    virtual void modalInputAttempted(juce::Component* sender) { juce::ignoreUnused(sender); }
};

// Choice, colour, check-box and button controls call this on their owner after
// they have written a new value into the bound variable.
class SxControlChangedCallback
{
public:
    virtual void controlChanged(juce::Component* control) { juce::ignoreUnused(control); }

protected:
    ~SxControlChangedCallback() = default;
};

// Segmented rows tell their owner the newly chosen segment.
class SegmentControllerCallback
{
public:
    virtual void segmentChanged(int index, SegmentController* controller) { juce::ignoreUnused(index, controller); }

protected:
    ~SegmentControllerCallback() = default;
};

// A canvas tool tells its listeners when it becomes active or inactive.
class SxToolCallback
{
public:
    virtual void toolActivated(SxTool* tool, bool active) { juce::ignoreUnused(tool, active); }

protected:
    ~SxToolCallback() = default;
};

// Told by the main tab controller when a page becomes the shown one.
class SxMainTabComponentCallback
{
public:
    virtual ~SxMainTabComponentCallback() = default;
    virtual void tabPageShown(SxMainTabComponent* page) { juce::ignoreUnused(page); }
};

// Painting handed to the owner of an SxPaintComponent.
class SxPaintComponentCallback
{
public:
    virtual ~SxPaintComponentCallback() = default;
    virtual void paintComponent(juce::Component* component, juce::Graphics& g) = 0;
};

// Told whenever a scroller's visible area changes.
class SxScrollerCallback
{
public:
    virtual void scrollerMoved(SxScroller* scroller, const juce::Rectangle<int>& visibleArea)
    {
        juce::ignoreUnused(scroller, visibleArea);
    }

protected:
    ~SxScrollerCallback() = default;
};

// Told when a slide-in panel has closed: by its close button or by a click
// outside it.
class SxSlideInComponentCallback
{
public:
    virtual ~SxSlideInComponentCallback() = default;
    virtual void slideInClosed(SxSlideInComponent* panel) = 0;
    virtual void slideInDismissed(SxSlideInComponent* panel) { juce::ignoreUnused(panel); }
};

// Held by SxUIComponent for the wizard side panels derived from it.
class SxUIComponentCallback
{
public:
    virtual ~SxUIComponentCallback() = default;
    // A control of the panel changed.
    virtual void uiControlChanged(juce::Component* control) { juce::ignoreUnused(control); }
};

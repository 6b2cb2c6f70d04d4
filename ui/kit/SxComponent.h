#pragma once

#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Base of every own widget of the kit: a named framework component that can
// re-read its bound value and that reports a click outside itself while it is
// the modal component. It owns every child added to it: its destructor deletes
// them all.
class SxComponent : public juce::Component,
                    public SxUpdateComponent,
                    public SxModelInputCallback
{
public:
    explicit SxComponent(const juce::String& componentName = {});
    ~SxComponent() override;

    // Told about clicks outside this component while it is modal; not owned.
    SxModelInputCallback* modalInputCallback = nullptr;

    void inputAttemptWhenModal() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxComponent)
};

// A panel whose updateComponent reaches every descendant that can re-read a
// bound value, so that a wizard page refreshes all its controls at once.
class SxUIComponent : public SxComponent
{
public:
    explicit SxUIComponent(const juce::String& componentName = {});

    // Set and used by the panels derived from this one; not owned.
    SxUIComponentCallback* uiCallback = nullptr;

    // Visits the children from the last added to the first, then each child's
    // own descendants in the same order, and updates those that can.
    void updateComponent() override;

private:
    juce::Array<juce::Component*> collectDescendantsForUpdate() const;
};

// A component whose painting is done by its owner.
class SxPaintComponent : public SxComponent
{
public:
    SxPaintComponent(const juce::String& componentName, SxPaintComponentCallback* paintCallback);

    void paint(juce::Graphics& g) override;

private:
    SxPaintComponentCallback* paintCallback;
};

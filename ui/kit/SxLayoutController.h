#pragma once

#include "core/DeferredCall.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class SxSlider;

// The holder of the two or three controls of one paired or tripled row.
class SxLayoutControllerCombinedComponent : public SxComponent
{
public:
    SxLayoutControllerCombinedComponent();
};

// Stacks its controls top to bottom with per-control spacing, and can move
// them to new places with an easing animation when rows are shown or hidden.
//
// The list does not own the controls: they become the controller's children
// at the first relayout and are deleted with it. A listed control that is
// deleted elsewhere simply drops out of the list. Spacing and keep marks are
// stored on the control itself, so they can never be inherited by another
// component.
class SxLayoutController : public juce::Component
{
public:
    explicit SxLayoutController(int rowGap);
    ~SxLayoutController() override;

    virtual void addTaggedControl(juce::Component* child);
    virtual void addControl(juce::Component* child, bool keep);
    virtual void removeControl(juce::Component* child);
    virtual void addFullWidthControl(juce::Component* child, bool keep);
    virtual void addControlPair(juce::Component* left, juce::Component* right, bool keep);
    virtual void addControlTriple(juce::Component* first, juce::Component* second, juce::Component* third,
                                  bool keep);
    virtual void insertControlAfter(juce::Component* child, juce::Component* anchor, bool keep);
    virtual void insertControlBefore(juce::Component* child, juce::Component* anchor, bool keep);
    virtual void insertControlAtTop(juce::Component* child, bool keep);
    // Empties the list and the spacing of the listed controls; keep marks stay.
    virtual void clearControls();
    virtual void setSpaceAbove(juce::Component* child, int px);
    virtual void setSpaceBelow(juce::Component* child, int px);
    // The first listed control of that name that is an SxSlider; null when none.
    virtual SxSlider* findSliderByName(const juce::String& name);
    virtual juce::Component* findControlByName(const juce::String& name);
    virtual void relayout();
    virtual void measureHeight(bool skipPendingHides);

    // Visibility requests and their animation.
    void requestVisibility(juce::Component* child, bool show);
    void startAnimation(int durationMs, bool animate);
    void finishAnimationNow();
    void clearVisibilityRequests();
    void fadeOutHidden(int ms);
    bool isPendingHide(juce::Component* child) const;

    void paint(juce::Graphics&) override {}

    int getSpaceAbove(const juce::Component* child) const;
    int getSpaceBelow(const juce::Component* child) const;
    bool isKeepMarked(const juce::Component* child) const;

    juce::Array<juce::Component*> getControls() const;
    int getNumControls() const;
    int getTotalHeight() const noexcept { return totalHeight; }
    int getAnimationDuration() const noexcept { return animationDuration; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }

    // One animated stacking pass; public so that owners and benchmarks can
    // drive it directly.
    void animatedStackingPass(int durationMs, int curve);

    int topMargin = 0;
    const int rowGap;

    // The steps of an animation: with rows to show, showStack moves the
    // rows and then fadeIn fades the shown ones in; with rows to hide only,
    // stack moves them; clearRequests ends either way.
    struct Calls
    {
        DeferredCall showStack, fadeIn, stack, clearRequests;
    };
    Calls& getCalls() noexcept { return calls; }

private:
    struct VisibilityRequest
    {
        juce::Component::SafePointer<juce::Component> component;
        bool show = false;
    };

    using ControlPointer = juce::Component::SafePointer<juce::Component>;

    void pruneDeletedControls();
    int indexOfControl(const juce::Component* child) const;
    void insertAt(int index, juce::Component* child, bool keep);
    void markKeep(juce::Component* child, bool keep);
    bool takesPartInAnimatedPass(juce::Component* control) const;
    static bool isShown(const juce::Component* c);
    static bool contains(const juce::Array<juce::Component*>& list, const juce::Component* c);
    int lag() const noexcept;
    void stackShownRows();
    void fadeInShownRows();
    void stackHiddenRows();

    std::vector<ControlPointer> controls;
    int totalHeight = 0;
    int animationDuration = 300;
    EaseComponentAnimator animator;
    std::vector<std::unique_ptr<VisibilityRequest>> requests;
    juce::Array<juce::Component*> beingShown, beingHidden;
    std::vector<juce::Component::SafePointer<juce::Component>> pendingHides;
    // Last, so that they stop before the rest goes.
    Calls calls { DeferredCall { [this] { stackShownRows(); } },
                  DeferredCall { [this] { fadeInShownRows(); } },
                  DeferredCall { [this] { stackHiddenRows(); } },
                  DeferredCall { [this] { clearVisibilityRequests(); } } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxLayoutController)
};

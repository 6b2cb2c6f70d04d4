#pragma once

#include "core/DeferredCall.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxLayoutComponent;

// Layout columns on top of each other, of which the one a bound int names is
// shown: the shown page fades out, and 210 ms later the bound one fades in.
// A bound value of -1, a value past the pages or no bound int at all shows
// none. Pages are hidden by alpha 0 and stay visible children.
class SxTabController : public SxComponent
{
public:
    // The bound int is the caller's; null acts as -1.
    SxTabController(int* boundIndex, const juce::String& componentName);
    ~SxTabController() override;

    // Makes count new flush, non-scrollable pages at alpha 0 filling the
    // controller. Earlier pages stay children but leave the page list.
    virtual void createPages(int count, int rowGap, int topMargin);
    virtual void showBoundPage();

    void resized() override;
    // Refreshes every page, shows the bound one and takes its height, also
    // in the bounds expression ("..., top + <height>").
    void updateComponent() override;

    // The bound value when it names a page; -1 otherwise.
    int getBoundPage() const noexcept;
    int getShownIndex() const noexcept { return shownIndex; }
    int getNumPages() const noexcept { return pages.size(); }
    SxLayoutComponent* getPage(int index) const noexcept { return pages[index]; }
    juce::ComponentAnimator& getAnimator() noexcept { return animator; }
    // Fades the bound page in, fadeInDelayMs after the shown one started to fade out.
    DeferredCall& getFadeIn() noexcept { return fadeIn; }

    static constexpr int fadeInDelayMs = 210;
    static constexpr int fadeDurationMs = 200;

private:
    void fadeTo(juce::Component& page, float alpha);
    void fadeInBoundPage();

    int* boundIndex = nullptr;
    int shownIndex = -1;
    juce::Array<SxLayoutComponent*> pages;
    juce::ComponentAnimator animator;
    // Last, so that it stops before the pages go.
    DeferredCall fadeIn { [this] { fadeInBoundPage(); } };
};

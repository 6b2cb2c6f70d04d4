/*
 * Switches between stacked pages by following an int that the caller changes and then announces
 * through showBoundPage or updateComponent. The change runs in two steps: the old page starts to
 * fade out at once, and the deferred fadeIn brings up the new one and only then records it in
 * shownIndex.
 */
#include "ui/kit/SxTabController.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxLayoutComponent.h"

SxTabController::SxTabController(int* bound, const juce::String& componentName)
    : SxComponent(componentName), boundIndex(bound)
{
}

SxTabController::~SxTabController()
{
    animator.cancelAllAnimations(false);
}

void SxTabController::createPages(int count, int rowGap, int topMargin)
{
    pages.clear();
    for (int i = 0; i < count; ++i)
    {
        auto* page = new SxLayoutComponent(true, false);
        page->resetLayout(rowGap, topMargin);
        page->setAlpha(0.0f);
        addAndMakeVisible(page);
        setBoundsFromExpression(page, "0, 0, left + parent.width, top + parent.height");
        pages.add(page);
    }
}

int SxTabController::getBoundPage() const noexcept
{
    if (boundIndex == nullptr || *boundIndex < 0 || *boundIndex >= pages.size())
        return -1;
    return *boundIndex;
}

void SxTabController::fadeTo(juce::Component& page, float alpha)
{
    animator.animateComponent(&page, page.getBounds(), alpha, fadeDurationMs, false, 1.0, 1.0);
}

void SxTabController::showBoundPage()
{
    const int bound = getBoundPage();
    // Until the deferred step has run, shownIndex still names the old page, so another call in
    // that time fades it out again and restarts the delay.
    if (shownIndex == bound)
        return;
    // The array returns null for an index out of range, so -1 needs no check of its own.
    if (auto* shown = pages[shownIndex])
        fadeTo(*shown, 0.0f);
    if (bound >= 0)
        fadeIn.start(fadeInDelayMs);
    else
        shownIndex = -1;
}

void SxTabController::fadeInBoundPage()
{
    // The bound int is read again here, so a change made during the delay shows the newest page.
    const int bound = getBoundPage();
    auto* page = pages[bound];
    if (page == nullptr)
        return;
    page->setAlpha(0.0f);
    fadeTo(*page, 1.0f);
    shownIndex = bound;
}

void SxTabController::resized()
{
    for (auto* page : pages)
    {
        // The expression from createPages would otherwise keep its hold on the page's bounds.
        page->setPositioner(nullptr);
        page->setBounds(0, 0, getWidth(), getHeight());
    }
}

void SxTabController::updateComponent()
{
    // Pages are refreshed first so that the total height read below is current.
    for (auto* page : pages)
        page->updateComponent();
    showBoundPage();
    auto* page = pages[getBoundPage()];
    const int height = page != nullptr && page->getController() != nullptr ? page->getController()->getTotalHeight() : 0;
    juce::StringArray parts;
    parts.addTokens(getBoundsExpression(this), ",", {});
    // Only the last part is replaced: "0, 40, left + parent.width, top + 10" with a height of 300
    // ends in "top + 300".
    if (parts.size() == 4)
    {
        for (int i = 0; i < 3; ++i)
            parts.set(i, parts[i].removeCharacters(" "));
        setBoundsFromExpression(this, parts[0] + ", " + parts[1] + ", " + parts[2] + ", top + " + juce::String(height));
    }
    setSize(getWidth(), height);
}

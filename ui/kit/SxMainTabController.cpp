/*
 * Stacks the pages at full size on top of one another and switches between them by alpha alone, so
 * hidden pages stay attached and laid out. A page's position in the array is also its tab index,
 * which is what the strip, the owner and shownIndex work with. Set the strip before adding pages,
 * because addPage hands over each tab button as it goes.
 */
#include "ui/kit/SxMainTabController.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxMainTabComponent.h"
#include "ui/kit/SxTabSegmentController.h"

SxMainTabController::SxMainTabController() : SxComponent(juce::String())
{
}

SxMainTabController::~SxMainTabController() = default;

void SxMainTabController::clearPages()
{
    for (auto* page : pages)
        removeChildComponent(page);
    pages.clear();
    if (tabStrip != nullptr)
        tabStrip->clearTabs();
    // Otherwise showTab(0) after a refill could take the new first page for the one already shown
    // and leave it transparent.
    shownIndex = -1;
}

void SxMainTabController::addPage(SxMainTabComponent* page)
{
    if (page == nullptr || pages.contains(page))
        return;
    pages.add(page);
    addAndMakeVisible(page);
    // Setting the page's own title again makes it the component name and copies it to the tab
    // button.
    page->setName(page->getPageTitle());
    setBoundsFromExpression(page, "0, 0, parent.width, parent.height");
    // Adding a page does not show it; it stays transparent until showTab picks it.
    page->setAlpha(0.0f);
    if (tabStrip != nullptr)
        tabStrip->addTab(page->getTabButton());
}

void SxMainTabController::layoutTabs()
{
    if (tabStrip != nullptr)
        tabStrip->layoutTabs();
}

void SxMainTabController::showTab(int index, bool storeIndex)
{
    if (index == shownIndex || ! juce::isPositiveAndBelow(index, pages.size()))
        return;

    if (tabStrip != nullptr)
        tabStrip->selectTab(index, false, true);
    // With shownIndex at -1 the array returns null, so the first page shown has no predecessor to
    // hide.
    if (auto* previous = pages[shownIndex])
        previous->setAlpha(0.0f);
    auto* page = pages.getUnchecked(index);
    page->setAlpha(1.0f);
    // Updated before the owner and the page callback run, so both see the new index, and a nested
    // showTab for the same page returns at once.
    shownIndex = index;

    if (storeIndex && pagesOwner != nullptr)
        pagesOwner->rememberShownTab(index);
    if (page->pageCallback != nullptr)
        page->pageCallback->tabPageShown(page);
}

void SxMainTabController::showPage(SxMainTabComponent* page)
{
    const int index = pages.indexOf(page);
    if (index < 0 || index == shownIndex)
        return;
    showTab(index, true);
}

#pragma once

#include "ui/kit/SxComponent.h"
#include "ui/kit/SxTabPagesOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxMainTabComponent;
class SxTabSegmentController;

// The stack of the current effect's control pages, one shown at a time. The
// pages belong to their layer: clearPages only detaches them, but pages still
// attached when the controller goes are deleted with it.
class SxMainTabController : public SxComponent
{
public:
    SxMainTabController();
    ~SxMainTabController() override;

    virtual void clearPages();
    virtual void addPage(SxMainTabComponent* page);
    virtual void layoutTabs();
    // Nothing when the index is the shown one or out of range. Otherwise the
    // strip follows without notifying back, the page is shown and, with
    // storeIndex, the pages' owner remembers the index.
    virtual void showTab(int index, bool storeIndex);
    virtual void showPage(SxMainTabComponent* page);

    void setTabStrip(SxTabSegmentController* strip) noexcept { tabStrip = strip; }
    SxTabSegmentController* getTabStrip() const noexcept { return tabStrip; }
    void setPagesOwner(SxTabPagesOwner* owner) noexcept { pagesOwner = owner; }
    SxTabPagesOwner* getPagesOwner() const noexcept { return pagesOwner; }
    int getShownIndex() const noexcept { return shownIndex; }
    const juce::Array<SxMainTabComponent*>& getPages() const noexcept { return pages; }

private:
    juce::Array<SxMainTabComponent*> pages;
    SxTabSegmentController* tabStrip = nullptr;
    SxTabPagesOwner* pagesOwner = nullptr;
    int shownIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxMainTabController)
};

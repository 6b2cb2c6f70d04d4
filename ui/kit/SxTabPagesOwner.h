#pragma once

// The owner of the pages an SxMainTabController shows (a layer of the
// stack): it remembers the tab last chosen, and lets go of its pages'
// controls when the frame hands the controller to another owner.
class SxTabPagesOwner
{
public:
    virtual void rememberShownTab(int index) = 0;
    virtual void releaseControls() = 0;

protected:
    ~SxTabPagesOwner() = default;
};

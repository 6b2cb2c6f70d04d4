#pragma once

#include "ui/kit/SxComponent.h"

class SxImageComponent;

// A centred row of page dots, one of them highlighted.
class SxCircleTabsComponent : public SxComponent
{
public:
    explicit SxCircleTabsComponent(int count);
    ~SxCircleTabsComponent() override;

    virtual void setSelectedTab(int index);
    // Builds the holder and its dots; does nothing while the width is 0.
    virtual void buildTabs();
    virtual void setTabCount(int count);

    SxComponent* getHolder() const noexcept { return holder; }
    const juce::Array<SxImageComponent*>& getDots() const noexcept { return dots; }
    int getCount() const noexcept { return count; }

private:
    juce::Array<SxImageComponent*> dots;
    int count = 0;
    SxComponent* holder = nullptr;
};

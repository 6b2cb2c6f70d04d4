#pragma once

#include "GenericAppComponent.h"

// The layered frame: the frame the product derives from. Post-initialise
// runs 100 ms after the loop has started (timer 1000), and the save and
// project timers are handled here before the generic ones.
class GenericAppComponentLayers : public GenericAppComponent
{
public:
    GenericAppComponentLayers();
    ~GenericAppComponentLayers() override;

    void postInitialise() override;
    void timerCallback(int timerId) override;

    // --- Own operations ---
    virtual bool warnsAboutUnsavedProject() const;
    virtual void createShareDialog();
};

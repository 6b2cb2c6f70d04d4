#pragma once

#include "extras/wizards/PanelFrame.h"

// What a wizard asks of the frame beyond a panel's needs: the browser, the
// files dropped on it and the canvas it watches. Handed to the wizard when
// it is built; RegisteredWizardFrame answers for the registered frame.
class WizardFrame : public PanelFrame
{
public:
    // False when the address was refused or could not be opened, or without
    // a frame.
    virtual bool openWebAddress(const juce::String& address) = 0;
    virtual void openProductInfoPage() = 0;
    // Whether the frame takes such files (false without a frame), and their
    // opening as if they had been dropped on the frame.
    virtual bool isInterestedInDroppedFiles(const juce::StringArray& files) = 0;
    virtual void openDroppedFiles(const juce::StringArray& files) = 0;
    // Null without a frame or a canvas.
    virtual juce::Component* getCanvasComponent() = 0;

protected:
    ~WizardFrame() = default;
};

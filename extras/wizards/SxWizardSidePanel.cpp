/*
 * Builds a scrolling column of controls and passes each button click on to uiCallback. The
 * constructor makes the main tab, the scrolled content and the scroller before it calls setSize(),
 * because that leads to resized(), which uses mainTab and scroller unchecked. A click runs from
 * the button through buttonClicked() to reportControl(), which drops it when no callback is set.
 */
#include "extras/wizards/SxWizardSidePanel.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxScroller.h"

SxWizardSidePanel::SxWizardSidePanel() : SxUIComponent(juce::String())
{
    mainTab = new SxComponent("mainTab");
    addAndMakeVisible(mainTab);
    setBoundsFromExpression(mainTab, "0, 0, left + 253, top + 600");

    // Placed before the scroller takes it, which moves it to its view origin.
    scrollingContent = new SxComponent("scrollerInsideComponent");
    setBoundsFromExpression(scrollingContent, "316, 0, left + 243, top + 268");

    scroller = new SxScroller("sxScroller");
    mainTab->addAndMakeVisible(scroller);
    setBoundsFromExpression(scroller, "0, 0, left + 253, top + parent.height - 0");
    scroller->setScrollBarsShown(true, false);
    scroller->setScrollBarThickness(scrollBarThickness);
    scroller->setViewedComponent(scrollingContent, true);

    infoButton = addImageButton("infoButton", "198, 11, left + 24, top + 24", "icon_Mtab_info", "icon_Mtab_info_active");

    setSize(panelWidth, panelHeight);
}

void SxWizardSidePanel::resized()
{
    mainTab->setBounds(getLocalBounds());
    // The width is the constant, not getWidth(): a panel resized to 300 x 500 has a main tab 300
    // wide but a scroller of 253 x 500.
    scroller->setBounds(0, 0, panelWidth, getHeight());
}

SxImageButton* SxWizardSidePanel::addImageButton(const juce::String& name, const juce::String& bounds,
                                                 const juce::String& normalArt, const juce::String& downArt)
{
    auto* button = new SxImageButton(name);
    const auto normal = sxGetInterfaceArt(normalArt);
    // The normal picture serves for the mouse-over state too; only the pressed state has its own.
    button->setImages(false, true, true, normal, 1.0f, {}, normal, 1.0f, {}, sxGetInterfaceArt(downArt), 1.0f, {});
    button->addListener(this);
    scrollingContent->addAndMakeVisible(button);
    setBoundsFromExpression(button, bounds);
    return button;
}

void SxWizardSidePanel::buttonClicked(juce::Button* button) { reportControl(button); }

void SxWizardSidePanel::reportControl(juce::Component* control)
{
    if (uiCallback != nullptr && control != nullptr)
        uiCallback->uiControlChanged(control);
}

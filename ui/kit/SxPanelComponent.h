#pragma once

#include "ui/kit/SxComponent.h"

// The dark framed panel of the kit: a 27-pixel title bar with a centred
// title, a body, a 27-pixel bottom bar and an inset content area, drawn from
// interface art and laid out by bounds expressions, so it takes any size.
// Everything it creates is its own: its children and the main container's.
class SxPanelComponent : public SxComponent
{
public:
    SxPanelComponent(bool noTitleBar, bool bottomMargin);
    ~SxPanelComponent() override;

    // Stores the title and shows it once the title label exists.
    void setTitle(const juce::String& text);
    const juce::String& getTitle() const noexcept { return title; }

    // Builds the chrome; called once, after the panel has its bounds.
    virtual void buildPanel();
    // Adds the title bar to the container and the title label to the panel.
    virtual void buildTitleBar(juce::Component* mainContainer);

    juce::Label* getTitleLabel() const noexcept { return titleLabel; }
    juce::Component* getMainContainer() const noexcept { return mainContainer; }

protected:
    bool noTitleBar = false;
    bool bottomMargin = false;

private:
    juce::String title;
    juce::Label* titleLabel = nullptr;
    juce::Component* mainContainer = nullptr;
};

// The panel as the frame of a dialog.
class SxDialogPanelComponent : public SxPanelComponent
{
public:
    SxDialogPanelComponent();

    // A 27-pixel strip of inset art over the panel's top edge.
    virtual void addTopStrip();
};

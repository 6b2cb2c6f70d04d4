#pragma once

#include "core/DeferredCall.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxImageButton.h"

#include <memory>

class PresetImageList;
class PresetImageListButton;
class SxCallOutBox;

// The large picture of a thumbnail shown while the pointer rests on it:
// 300 x 300 on a dark backing, the preset's name on top.
class PresetImageButtonHoverOverComponent : public SxColorComponent
{
public:
    static constexpr int size = 300;

    explicit PresetImageButtonHoverOverComponent(PresetImageListButton* owner);

    PresetImageListButton* getButton() const noexcept { return button; }

private:
    PresetImageListButton* button = nullptr;
};

// One thumbnail of a PresetImageList. Its component name is the decimal index
// of its preset in the list's preset files. Hovering it opens the hover
// pop-up in a call-out box over the frame; only one such box is open at a
// time across all lists, and it closes on its own after 10 s.
class PresetImageListButton : public SxScaleToFillImageButton
{
public:
    static constexpr int hoverTimeoutMs = 10000;

    explicit PresetImageListButton(const juce::String& componentName);
    ~PresetImageListButton() override;

    PresetImageList* list = nullptr;
    // The label under the thumbnail, or null; not owned.
    juce::Label* nameLabel = nullptr;
    juce::File presetFile;

    PresetImageButtonHoverOverComponent* getHover() const noexcept { return hover.get(); }
    // Closes this button's open hover box hoverTimeoutMs after it opened.
    DeferredCall& getHoverTimeout() noexcept { return hoverTimeout; }

    // The call-out box showing a hover pop-up now, or null once it is gone.
    static SxCallOutBox* getCurrentHoverCallOut();
    // Closes the open hover box, if any, and deletes its pop-up.
    static void dismissCurrentHoverCallOut();

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    // A thumbnail is never dragged.
    void mouseDrag(const juce::MouseEvent&) override {}
    void mouseUp(const juce::MouseEvent& e) override;

private:
    void openHover();
    void closeHover();
    void deleteHover();
    void closeOwnHover();

    std::unique_ptr<PresetImageButtonHoverOverComponent> hover;
    // Last, so that it stops before the hover goes.
    DeferredCall hoverTimeout { [this] { closeOwnHover(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetImageListButton)
};

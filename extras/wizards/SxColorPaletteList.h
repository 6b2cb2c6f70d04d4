#pragma once

#include "core/DeferredCall.h"
#include "extras/wizards/RegisteredWizardFrame.h"
#include "extras/wizards/SxColorPaletteListCallback.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxPanelComponent;
class SxScroller;

// The "Color Palette Presets" panel: every saved palette as its swatch with
// its name below, two to a row, each with a delete badge. It slides in over
// the frame's effect controls, stays modal until Close, a click outside it
// or a choice, then slides out and deletes itself. Nobody else deletes it.
class SxColorPaletteList : public SxComponent, public juce::Button::Listener
{
public:
    // The frame is not owned and outlives the list.
    explicit SxColorPaletteList(PanelFrame& frame = RegisteredWizardFrame::get());
    ~SxColorPaletteList() override;

    // The "*.kvl" files of the palettes folder, sorted by name; none without it.
    virtual juce::Array<juce::File> findPaletteFiles();
    virtual void loadPalettes();
    virtual SxColourList readPaletteFile(const juce::File& file);
    // Deletes the stored palette at the index and then its swatch; when both
    // went, the list is rebuilt 300 ms later. False when nothing was deleted.
    virtual bool deletePalette(int index);
    // The callback is not owned.
    virtual void showPaletteList(SxColorPaletteListCallback* callback);
    virtual void refreshPaletteList();
    virtual void buildPaletteItems();
    void closePaletteList();

    // Forgets the callback when it is the given one (its owner is going).
    void clearCallback(SxColorPaletteListCallback* owner) noexcept;

    const juce::StringArray& getPaletteNames() const noexcept { return paletteNames; }
    const juce::Array<SxColourList>& getPaletteColours() const noexcept { return paletteColours; }
    const juce::Array<juce::File>& getPalettePaths() const noexcept { return palettePaths; }
    const juce::Array<juce::Button*>& getSwatchButtons() const noexcept { return swatchButtons; }
    const juce::Array<juce::Button*>& getDeleteBadges() const noexcept { return deleteBadges; }
    SxScroller* getScroller() const noexcept { return scroller; }
    juce::Button* getCloseButton() const noexcept { return closeButton; }
    int getItemSize() const noexcept { return itemSize; }
    bool isClosing() const noexcept { return closing; }

    void buttonClicked(juce::Button* button) override;
    void inputAttemptWhenModal() override;

    struct Calls
    {
        DeferredCall slideIn;
        // Once the panel has slid out: it deletes itself.
        DeferredCall deleteList;
        // After a palette went: the list is built again.
        DeferredCall refresh;
    };
    Calls& getCalls() noexcept { return calls; }

private:
    void slideIn();
    void addSwatchItem(juce::Component& inside, int index, const juce::Image& swatch, int x, int y);

    PanelFrame& frame;
    juce::Array<SxColourList> paletteColours;
    juce::StringArray paletteNames;
    juce::Array<juce::File> palettePaths;
    EaseComponentAnimator animator;
    SxPanelComponent* panel = nullptr;
    SxComponent* content = nullptr;
    SxColorPaletteListCallback* callback = nullptr;
    int itemSize = 0;
    SxScroller* scroller = nullptr;
    int savedScrollY = 0;
    juce::Array<juce::Button*> swatchButtons;
    juce::Array<juce::Button*> deleteBadges;
    juce::Button* closeButton = nullptr;
    bool closing = false;
    // Last, so that they stop before the rest goes.
    Calls calls { DeferredCall { [this] { slideIn(); } }, DeferredCall { [this] { delete this; } },
                  DeferredCall { [this] { refreshPaletteList(); } } };
};

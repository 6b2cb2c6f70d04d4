#pragma once

#include "extras/wizards/SxColorPaletteList.h"
#include "ui/kit/SxNamingDialog.h"
#include "ui/kit/SxPopoverComboBox.h"

#include <memory>


// The "Load Palette" / "Save Palette" menu of the small history strips: the
// first opens the palette chooser, the second the "Save Color Palette"
// naming dialog, each answering the owner's callbacks (not owned). Whatever
// it opened forgets the owner when the menu goes with it.
class SxPaletteMenu : public SxPopoverComboBoxCallback
{
public:
    SxPaletteMenu(SxColorPaletteListCallback& paletteOwner, SxNamingDialogCallback& namingOwner);
    ~SxPaletteMenu();

    void showAt(juce::Component& button);

    SxPopoverComboBox* getPopover() const noexcept { return popover.get(); }
    SxColorPaletteList* getOpenPaletteList() const noexcept { return paletteList.getComponent(); }
    SxNamingDialog* getOpenNamingDialog() const noexcept { return namingDialog.getComponent(); }

    void itemSelected(SxPopoverComboBox* box, int index) override;

private:
    SxColorPaletteListCallback& paletteOwner;
    SxNamingDialogCallback& namingOwner;
    std::unique_ptr<SxPopoverComboBox> popover;
    juce::Component::SafePointer<SxColorPaletteList> paletteList;
    juce::Component::SafePointer<SxNamingDialog> namingDialog;
};

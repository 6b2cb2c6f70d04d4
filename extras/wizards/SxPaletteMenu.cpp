/*
 * Runs a two-row popover and turns the chosen row into either a palette chooser or a naming
 * dialog. Both are watched through safe pointers, which read null once the component has been
 * deleted elsewhere.
 */
#include "extras/wizards/SxPaletteMenu.h"

#include "extras/wizards/SxColorPaletteList.h"

SxPaletteMenu::SxPaletteMenu(SxColorPaletteListCallback& paletteCallback, SxNamingDialogCallback& namingCallback)
    : paletteOwner(paletteCallback), namingOwner(namingCallback)
{
}

SxPaletteMenu::~SxPaletteMenu()
{
    if (auto* list = paletteList.getComponent())
        list->clearCallback(&paletteOwner);
    delete namingDialog.getComponent();
}

void SxPaletteMenu::showAt(juce::Component& button)
{
    popover = std::make_unique<SxPopoverComboBox>("popoverBox", 125, 200, true);
    popover->callback = this;
    const juce::Colour textColour(250, 250, 250);
    popover->addItem("Load Palette", 14.0f, textColour);
    popover->addItem("Save Palette", 14.0f, textColour);
    popover->showPopover(&button);
}

void SxPaletteMenu::itemSelected(SxPopoverComboBox*, int index)
{
    if (index == 0)
    {
        // The earlier chooser is detached before its pointer is overwritten, since afterwards the
        // menu could no longer reach it to clear the callback.
        if (auto* open = paletteList.getComponent())
            open->clearCallback(&paletteOwner);
        auto* list = new SxColorPaletteList();
        paletteList = list;
        list->showPaletteList(&paletteOwner);
        // No parent here means the list did not attach itself to a component, so it is deleted at
        // once.
        if (list->getParentComponent() == nullptr)
            delete list;
    }
    else if (index == 1)
    {
        delete namingDialog.getComponent();
        namingDialog = new SxNamingDialog("saveDialog", &namingOwner, "Save Color Palette");
    }
}

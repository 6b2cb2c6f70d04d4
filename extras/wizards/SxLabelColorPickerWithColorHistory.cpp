/*
 * Keeps a colour picker, a bound colour and a colour history in step. Handlers for the picker,
 * swatches, palettes and history write to the bound colour or the history; updateComponent then
 * redraws the picker and the swatches from those two, and tellOwner passes the change on. The
 * constructor builds the child components and registers the row with the picker, its selector and
 * the history, and the destructor undoes the links that could outlast it before deleting the
 * children. An entry with zero alpha counts as an empty slot throughout.
 */
#include "extras/wizards/SxLabelColorPickerWithColorHistory.h"

#include "extras/wizards/SxColorPaletteList.h"
#include "ui/kit/ColorHistoryAddon.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxColorButton.h"
#include "ui/kit/SxColorPaletteFile.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxThreeImageButton.h"

const char* const SxLabelColorPickerWithColorHistory::paletteLabelPrefix = "Color Palette : ";

namespace
{
    // Each swatch is named with this prefix and its index, and buttonClicked reads the index back
    // from the name, so both places must use the same form.
    const char* const historySwatchPrefix = "colorButton";
    constexpr int swatchesPerRow = 9;
    constexpr int paletteFadeMs = 600;

    // Captions ignore the mouse, so one that reaches into a control's area, as the top captions do
    // at the add button, takes no clicks meant for it.
    SxLabel* addPickerCaption(juce::Component& parent, const juce::String& name, const juce::String& text,
                        const juce::String& boundsText)
    {
        auto* label = new SxLabel(name, text);
        label->setFont(juce::Font(12.0f));
        label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
        label->setJustificationType(juce::Justification::centredLeft);
        label->setInterceptsMouseClicks(false, false);
        parent.addAndMakeVisible(label);
        setBoundsFromExpression(label, boundsText);
        return label;
    }

    // An empty slot gets no frame, so it does not show up as a black outline.
    juce::Colour frameColourFor(uint32_t entry)
    {
        return sxUnpackColour(entry).getAlpha() == 0 ? juce::Colours::transparentBlack : juce::Colours::black;
    }
}

SxLabelColorPickerWithColorHistory::SxLabelColorPickerWithColorHistory(const juce::String& componentName,
                                                                       const juce::String& captionText,
                                                                       ColorHistoryAddon* colourHistory,
                                                                       uint32_t* colour, bool unused, bool inWindow)
    : history(colourHistory), boundColour(colour)
{
    juce::ignoreUnused(unused);
    setName(componentName);
    // The height leaves room for the last swatch row, which starts at 90 + 2 * 28 = 146 and ends
    // at 166.
    setBoundsFromExpression(this, "0, 0, left + parent.width, top + 200");
    if (history != nullptr)
        history->setChangedCallback(this);

    swatchContainer = new SxComponent("colorButtonContainerComp");
    addAndMakeVisible(swatchContainer);
    setBoundsFromExpression(swatchContainer, "0, 0, left + parent.width, top + parent.height");
    // The container covers the whole row, so it lets clicks on its empty areas through while its
    // swatches still receive theirs.
    swatchContainer->setInterceptsMouseClicks(false, true);

    addPickerCaption(*this, "SxLabelColorPickerWithColorHistoryLabel", captionText, "0, 0, left + 150, top + 23");
    addPickerCaption(*this, "SxLabelColorPickerWithColorHistoryPaletteLabel", "Color Palettes", "100, 0, left + 150, top + 23");

    picker = new SxColorPicker(componentName + "Color", juce::Colours::black, juce::Colours::black, false, inWindow);
    addAndMakeVisible(picker);
    setBoundsFromExpression(picker, "10, 23, left + 35, top + 35");
    picker->callback = this;
    // The picker is created black and takes over the bound colour here, if there is one.
    if (boundColour != nullptr)
        picker->setCurrentColour(*boundColour);
    if (auto* selector = picker->getSelector())
        selector->delegate = this;

    paletteLabel = addPickerCaption(*swatchContainer, "brushSize", paletteLabelPrefix, "0, 64, left + 190, top + 23");
    paletteLabel->setSize(190, 23);

    for (int i = 0; i < swatchCount; ++i)
    {
        const auto value = entry(i);
        auto* swatch = new SxColorButton(historySwatchPrefix + juce::String(i), sxUnpackColour(value),
                                         frameColourFor(value), true);
        swatchContainer->addAndMakeVisible(swatch);
        // Columns are 24 pixels apart and rows 28. Swatch 13 is in column 13 % 9 = 4 and row 13 /
        // 9 = 1, so it sits at x = 10 + 96 = 106 and y = 90 + 28 = 118.
        setBoundsFromExpression(swatch, juce::String::formatted("%d, %d, left + 20, top + 20",
                                                                10 + 24 * (i % swatchesPerRow),
                                                                90 + 28 * (i / swatchesPerRow)));
        swatch->addListener(this);
        swatches.add(swatch);
    }

    addImageButton("addColorButton", "tool_M_add_lessSpace", "tool_M_add_lessSpace_down", "55, 17, left + 22, top + 28",
                   "Add the chosen color to the color palette", false);
    addImageButton("removeColorButton", "tool_M_delete_lessSpace", "tool_M_delete_lessSpace_down",
                   "55, 40, left + 22, top + 22", "Erase the selected color from the palette", false);
    // addImageButton returns nothing, so the button is looked up by name. This must follow its
    // creation, and the name must match, or the pointer would be null on the next line.
    removeButton = findButton("removeColorButton");
    removeButton->setEnabled(false);

    auto* load = new SxThreeImageButton("loadButton", "Load", false);
    addAndMakeVisible(load);
    setBoundsFromExpression(load, "90, 29, left + 50, top + 23");
    load->setTooltip("Load in a color palette");
    load->addListener(this);
    auto* save = new SxThreeImageButton("saveButton", "Save", false);
    addAndMakeVisible(save);
    setBoundsFromExpression(save, "150, 29, left + 50, top + 23");
    save->setTooltip("Save a color palette to use later");
    save->addListener(this);

    addImageButton("resetToolButton", "icon_Mtab_reset", "icon_Mtab_reset_active", "210, 27, left + 24, top + 24",
                   "Reset the color palette. This removes the palette to allow for a new one to be created.", true);

    // The marker is added last so that it lies in front of the swatches, and it ignores the mouse
    // so that the framed swatch can still be clicked. It is hidden by alpha, not by visibility.
    marker = new SxImageComponent({});
    marker->setImage(sxGetInterfaceArt("ImageListBorder"), juce::RectanglePlacement::stretchToFit);
    marker->setBounds(0, 0, 22, 22);
    marker->setInterceptsMouseClicks(false, false);
    marker->setAlpha(0.0f);
    addAndMakeVisible(marker);

    updateComponent();
}

// The links from objects that can outlive the row, or that call it back, are cut first. The
// selector is reached through the picker, so its delegate has to be cleared before the children
// are deleted.
SxLabelColorPickerWithColorHistory::~SxLabelColorPickerWithColorHistory()
{
    if (history != nullptr)
        history->clearChangedCallback(this);
    if (auto* list = paletteList.getComponent())
        list->clearCallback(this);
    // The dialog holds this row as its callback, so it goes too. The pointer is null when no
    // dialog is open, and deleting null does nothing.
    delete namingDialog.getComponent();
    if (auto* selector = picker->getSelector())
        selector->delegate = nullptr;
    // A palette fade may still be running on the swatch container, which is deleted next.
    animator.cancelAllAnimations(true);
    // The children go now, while this is still their whole listener: a
    // focused button tells its listeners when it loses the focus.
    deleteAllChildren();
}

void SxLabelColorPickerWithColorHistory::addImageButton(const juce::String& name, const juce::String& normalArt,
                                                        const juce::String& downArt, const juce::String& boundsText,
                                                        const juce::String& tooltip, bool keepProportions)
{
    auto* button = new SxImageButton(name);
    const auto normal = sxGetInterfaceArt(normalArt);
    const auto down = sxGetInterfaceArt(downArt);
    button->setImages(false, true, keepProportions, normal, 1.0f, {}, normal, 1.0f, {}, down, 1.0f, {});
    button->setTooltip(tooltip);
    addAndMakeVisible(button);
    setBoundsFromExpression(button, boundsText);
    button->addListener(this);
}

// Looks through the direct children first, then the swatches, which are children of the container
// and would be missed otherwise. Returns null when no button has the name.
juce::Button* SxLabelColorPickerWithColorHistory::findButton(const juce::String& name) const
{
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && child->getName() == name)
            return button;
    for (auto* swatch : swatches)
        if (swatch->getName() == name)
            return swatch;
    return nullptr;
}

uint32_t SxLabelColorPickerWithColorHistory::entry(int index) const
{
    // Swatches past a short history show empty slots.
    if (history == nullptr || ! juce::isPositiveAndBelow(index, history->getColours().size()))
        return 0;
    return history->getColours().getUnchecked(index);
}

void SxLabelColorPickerWithColorHistory::tellOwner()
{
    if (controlChangedCallback != nullptr)
        controlChangedCallback->controlChanged(this);
}

// The marker is 22 pixels wide around a 20 pixel swatch, so it starts one pixel up and left: the
// first swatch at 10, 90 puts it at 9, 89. The swatch's position can be used directly because the
// container sits at 0, 0 in the row.
void SxLabelColorPickerWithColorHistory::showMarkerAt(juce::Component& swatch)
{
    marker->setTopLeftPosition(swatch.getX() - 1, swatch.getY() - 1);
    marker->setAlpha(1.0f);
    removeButton->setEnabled(true);
}

void SxLabelColorPickerWithColorHistory::hideMarker()
{
    marker->setAlpha(0.0f);
    removeButton->setEnabled(false);
}

void SxLabelColorPickerWithColorHistory::buttonClicked(juce::Button* button)
{
    const auto name = button->getName();
    // "colorButton13" leaves "13" after the prefix, hence index 13. The match is case-sensitive
    // and at the start, so "addColorButton" and "removeColorButton" do not fall into this branch.
    if (name.startsWith(historySwatchPrefix))
        swatchClicked(name.substring((int) std::strlen(historySwatchPrefix)).getIntValue());
    else if (name == "addColorButton")
    {
        if (history != nullptr && boundColour != nullptr)
            history->addColour(*boundColour);
        showMarkerAt(*swatches.getFirst());
    }
    else if (name == "removeColorButton")
    {
        if (history != nullptr && boundColour != nullptr)
            history->removeColour(*boundColour);
        hideMarker();
    }
    else if (name == "loadButton")
        openPaletteList();
    else if (name == "saveButton")
    {
        // Deleting the earlier dialog first keeps at most one open for the row.
        delete namingDialog.getComponent();
        namingDialog = new SxNamingDialog("saveDialog", this, "Save Color Palette");
    }
    else if (name == "resetToolButton")
        askToReset();
}

// An empty slot does nothing, so a click on it leaves the bound colour and the marker alone.
void SxLabelColorPickerWithColorHistory::swatchClicked(int index)
{
    const auto value = entry(index);
    if (sxUnpackColour(value).getAlpha() == 0 || ! juce::isPositiveAndBelow(index, swatches.size()))
        return;
    // The bound colour is written before the picker is refreshed. Should the picker report that
    // colour back, colourChanged finds no difference and does not hide the marker.
    if (boundColour != nullptr)
        *boundColour = value;
    showMarkerAt(*swatches[index]);
    updateComponent();
    tellOwner();
}

void SxLabelColorPickerWithColorHistory::askToReset()
{
    // The box answers later through the callback, and the row may be gone by then, so it is held
    // by a safe pointer. A result of 1 means OK.
    const SafePointer<SxLabelColorPickerWithColorHistory> row(this);
    juce::NativeMessageBox::showOkCancelBox(juce::MessageBoxIconType::NoIcon, "Reset Color Palettes?",
                                            "This will clear your current color palette selection", this,
                                            juce::ModalCallbackFunction::create([row](int result) {
                                                if (result == 1 && row != nullptr)
                                                    row->resetConfirmed();
                                            }));
}

// Empties the history but leaves the bound colour as it is.
void SxLabelColorPickerWithColorHistory::resetConfirmed()
{
    marker->setAlpha(0.0f);
    if (history != nullptr)
        history->clearColours();
}

void SxLabelColorPickerWithColorHistory::openPaletteList()
{
    // A list from an earlier click may still be open. It loses its link to the row here, so that
    // only the newest list reports a choice.
    if (auto* open = paletteList.getComponent())
        open->clearCallback(this);
    auto* list = new SxColorPaletteList();
    paletteList = list;
    list->showPaletteList(this);
    // Without a frame to show it in, nobody else would delete it.
    if (list->getParentComponent() == nullptr)
        delete list;
}

bool SxLabelColorPickerWithColorHistory::savePalette(const juce::String& name)
{
    if (history == nullptr)
        return false;
    return SxColorPaletteFile::write(name, history->getColours());
}

void SxLabelColorPickerWithColorHistory::colourChanged(juce::Component* reportingPicker, uint32_t packedColour)
{
    juce::ignoreUnused(reportingPicker);
    // An unchanged colour ends here, which also stops a loop: updateComponent sets the picker's
    // colour, and a report of that same colour goes no further.
    if (boundColour == nullptr || *boundColour == packedColour)
        return;
    *boundColour = packedColour;
    // The new colour came from the picker and not from a swatch, so no swatch is current any more.
    hideMarker();
    tellOwner();
    updateComponent();
}

void SxLabelColorPickerWithColorHistory::colourHistoryChanged(SxColourList colours, bool userChange)
{
    if (history != nullptr)
        history->setColours(colours);
    if (userChange)
    {
        // After a user's change the history no longer matches the palette named in the label, so
        // the name is dropped. Other changes keep it and do not notify the owner.
        paletteLabel->setText(paletteLabelPrefix, juce::dontSendNotification);
        tellOwner();
    }
    updateComponent();
}

void SxLabelColorPickerWithColorHistory::paletteChosen(juce::String name, SxColourList colours)
{
    marker->setAlpha(0.0f);
    // The container is made transparent first so that the new swatches fade in from nothing. The
    // bound colour does not change when a palette is loaded.
    swatchContainer->setAlpha(0.0f);
    animator.fadeIn(swatchContainer, paletteFadeMs);
    paletteLabel->setText(paletteLabelPrefix + name, juce::dontSendNotification);
    if (history != nullptr)
        history->setColours(colours);
    updateComponent();
    tellOwner();
}

void SxLabelColorPickerWithColorHistory::nameChosen(const juce::String& name, SxNamingDialog* dialog)
{
    juce::ignoreUnused(dialog);
    // The label takes the new name only once the palette has been written, so a failed save leaves
    // the old name standing.
    if (! savePalette(name))
        return;
    paletteLabel->setText(paletteLabelPrefix + name, juce::dontSendNotification);
    tellOwner();
}

void SxLabelColorPickerWithColorHistory::closeColourSelector()
{
    // Closes the picker's call-out through its own handler for input outside a modal component.
    // Without an open box there is nothing to do.
    if (auto* box = picker->getCallOutBox())
        box->inputAttemptWhenModal();
}

void SxLabelColorPickerWithColorHistory::updateComponent()
{
    // The picker and the palette label are created before the first swatch, so a list with
    // swatches in it means both can be used below.
    if (swatches.isEmpty())
        return;
    if (boundColour != nullptr)
        picker->setCurrentColour(*boundColour);
    picker->repaint();
    bool anyColour = false;
    for (int i = 0; i < swatches.size(); ++i)
    {
        // All the swatches are refreshed, not just the filled ones: with five colours in the
        // history, slots 5 to 26 read as 0 and are cleared.
        const auto value = entry(i);
        swatches[i]->colour = sxUnpackColour(value);
        swatches[i]->frameColour = frameColourFor(value);
        anyColour = anyColour || sxUnpackColour(value).getAlpha() != 0;
        swatches[i]->repaint();
    }
    // With every slot empty there is no palette to name, so the label is hidden.
    paletteLabel->setVisible(anyColour);
    repaint();
}

// The effect's panel: the "Adjust" page, the restore and remove brushes with
// their option panels, control changes and the brush keys.

#include "TessarynEffect.h"

#include "core/SxImageAlphaByte.h"
#include "layers/LayerBrushMaker.h"
#include "layers/LayerCallback.h"
#include "layers/LayerFrame.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabelSegmentController.h"
#include "ui/kit/SxMainTabComponent.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxSlider.h"
#include "ui/kit/SxThreeImageButton.h"
#include "ui/kit/SxTool.h"

#include <array>
#include <cstring>

namespace
{
    const juce::Colour captionColour(250, 250, 250);

    // Does nothing while the tool or the brush maker is missing, so syncBrushes can pass both
    // tools before they are built or after they are deleted.
    void setBrushSizeAndOpacity(SxTool* tool, float size, float opacity)
    {
        auto* maker = getRegisteredLayerBrushMaker();
        if (tool == nullptr || maker == nullptr)
            return;
        maker->setBrushSize(*tool, size);
        maker->setBrushOpacity(*tool, opacity);
    }

    // The caption joins the panel before its bounds are set, because an expression may refer to a
    // sibling's edge. Later expressions find a caption by its component ID, so one that others are
    // placed after needs an id; "brushSize" passes none because nothing refers to it.
    juce::Label* makeCaption(juce::Component& panel, const juce::String& name, const juce::String& id,
                             const juce::String& text, const juce::String& bounds)
    {
        auto* label = new juce::Label(name, text);
        if (id.isNotEmpty())
            label->setComponentID(id);
        label->setFont(juce::Font(12.0f));
        label->setColour(juce::Label::textColourId, captionColour);
        label->setJustificationType(juce::Justification::centredLeft);
        label->setInterceptsMouseClicks(false, false);
        label->setSize(190, 23);
        panel.addAndMakeVisible(label);
        setBoundsFromExpression(label, bounds);
        return label;
    }

    // Control changes arrive with the inner juce::Slider, not with the SxSlider around it, so the
    // inner one is compared. A null on either side never matches, which covers brushes without an
    // option panel.
    bool isInnerSliderOf(juce::Component* control, SxSlider* holder) noexcept
    {
        return holder != nullptr && control != nullptr && control == holder->getSlider();
    }

    // Mask edits wait for no render: while a worker's render holds the lock the
    // edit is dropped.
    template <typename Edit>
    void editBrushMask(Edit&& edit)
    {
        auto* mask = TessarynEffect::brushMask.get();
        if (mask == nullptr || ! mask->isValid())
            return;
        const juce::ScopedTryLock lock(TessarynEffect::imageLock);
        if (! lock.isLocked())
            return;
        // The edit receives the whole mask as one run of bytes, which relies on the rows lying
        // back to back: a mask of 1000 by 800 is passed as 800000 bytes. The sides are widened to
        // size_t before the multiplication so that the product cannot overflow an int.
        edit(mask->getRowPointer(0), (size_t) mask->width * (size_t) mask->height);
    }
}

//==============================================================================
LayerCallback* TessarynEffect::frameCallback() const
{
    // The layer's own callback wins; the registered frame's callback is only the fallback. The
    // result can still be null, so callers test it before use.
    if (layerCallback != nullptr)
        return layerCallback;
    auto* frame = getRegisteredLayerFrame();
    return frame != nullptr ? frame->getFrameLayerCallback() : nullptr;
}

void TessarynEffect::buildControls()
{
    // Tools of a panel that was never released go before the list is emptied.
    deleteBrushTools();

    // The base call comes first because the page configured below is taken from tabPages.
    Layer::buildControls();
    auto* page = tabPages.getFirst();
    page->resetLayout(5, 3);
    page->setName("Adjust");
    page->frame = getFramePopupParent();

    const auto normal = sxGetInterfaceArt("icon_Mtab_adjust");
    const auto active = sxGetInterfaceArt("icon_Mtab_adjust_active");
    page->setTabImages(normal, active, active);
    if (auto* tab = page->getTabButton())
    {
        tab->setImages(false, true, true, normal, 1.0f, {}, normal, 1.0f, {}, active, 1.0f, {});
        // The button takes half the art's pixel size: 96 by 64 art gives a button of 48 by 32. The
        // lower limit of 1 keeps the size positive when the art is empty.
        tab->setSize(juce::jmax(1, normal.getWidth() / 2), juce::jmax(1, normal.getHeight() / 2));
    }

    page->resetLayout(5, 10);
    buildAdjustRows(*page);
    page->finishLayout();

    // Has to follow buildAdjustRows, which sets the two sliders whose captions are adjusted here
    // to the current stroke style.
    refreshControls();
}

// The slider is bound straight to this effect's own field through the member pointer in the table,
// so the effect must outlive it. It is not placed on a page here; buildAdjustRows decides that
// from the parameter's placement.
SxLabelSlider* TessarynEffect::addParameterSlider(const TessarynParameter& parameter)
{
    auto* slider = new SxLabelSlider(parameter.controlName, nullptr, parameter.caption, false);
    slider->setValuePointer(&(this->*(parameter.unitField)));
    slider->addSliderListener(this);
    slider->getSlider()->setTooltip(parameter.tooltip);
    updatableControls.add(slider);
    return slider;
}

SxLabelSegmentController* TessarynEffect::addSegmentRow(SxMainTabComponent& page, const TessarynParameter& parameter)
{
    auto* row = new SxLabelSegmentController(parameter.controlName, parameter.caption,
                                             &(this->*(parameter.indexField)), false, false);
    // The row needs a width before its segments are built. The page's controller gives it, and the
    // page itself steps in when there is no controller or its width is still 0.
    int width = page.getController() != nullptr ? page.getController()->getWidth() : 0;
    if (width <= 0)
        width = page.getWidth();
    row->setSize(width, 53);
    row->controlChangedCallback = this;

    row->setDefaultSegmentTooltip({});
    for (int i = 0; i < parameter.segmentCount; ++i)
        row->addSegments(parameter.segments[i], 1);
    row->buildSegments();
    row->setDefaultSegmentTooltip(parameter.tooltip);
    const auto& buttons = row->getSegments()->getButtons();
    // Bounded by both counts, so that neither the button list nor the parameter's tooltip table is
    // read past its end.
    for (int i = 0; i < buttons.size() && i < parameter.segmentCount; ++i)
        buttons[i]->setTooltip(parameter.segmentTooltips[i]);

    page.addControl(row, false);
    page.setSpaceAbove(row, -3);
    page.setSpaceBelow(row, 2);
    updatableControls.add(row);
    return row;
}

void TessarynEffect::buildAdjustRows(SxMainTabComponent& page)
{
    // Sorts the table into panel order by using each panelPosition as an index. The positions must
    // therefore be exactly 0 to tessarynParameterCount - 1, each used once: a gap would leave a
    // null entry that the loop below dereferences, and a duplicate would drop a parameter from the
    // panel.
    std::array<const TessarynParameter*, tessarynParameterCount> rows {};
    for (const auto& parameter : tessarynParameters)
        rows[(size_t) parameter.panelPosition] = &parameter;

    SxLabelSlider* pairLeft = nullptr;
    for (const auto* parameter : rows)
    {
        if (parameter->placement == TessarynPanelPlacement::segmentRow)
        {
            addSegmentRow(page, *parameter);
            continue;
        }

        auto* slider = addParameterSlider(*parameter);
        // The two sliders whose captions follow the stroke style.
        if (parameter->unitField == &TessarynSettings::sharpen)
            lightenSlider = slider;
        else if (parameter->unitField == &TessarynSettings::brightenLight)
            brightenSlider = slider;

        switch (parameter->placement)
        {
            // A left slider is only remembered here and reaches the page together with its
            // partner. In panel order a pairLeft entry must therefore come before its pairRight,
            // with no second pairLeft in between, or the first one would never be placed.
            case TessarynPanelPlacement::pairLeft:
                pairLeft = slider;
                break;
            case TessarynPanelPlacement::pairRight:
                page.addControlPair(pairLeft, slider, false);
                pairLeft = nullptr;
                break;
            case TessarynPanelPlacement::fullRow:
            // Segment rows have already been handled at the top of the loop; the label is here so
            // that the switch names every placement.
            case TessarynPanelPlacement::segmentRow:
                page.addControlRow(slider, false);
                break;
        }
    }
}

//==============================================================================
SxTool* TessarynEffect::makeBrushTool(const char* name, const char* artName, SxBrushMode mode, const char* bounds,
                                      const char* tooltip)
{
    // The pressed-in look comes from a second picture with "_active" added to the name, such as
    // "icon_Mtab_eraser_active". The maker is used without a test, so callers must have made sure
    // one is registered, as buildToolControls does.
    const auto art = sxGetInterfaceArt(artName);
    const auto activeArt = sxGetInterfaceArt(juce::String(artName) + "_active");
    const bool hidesMaskOverlay = true;
    auto* tool =
        getRegisteredLayerBrushMaker()->makeBrushTool(name, art, art, activeArt, mode, *this, hidesMaskOverlay);
    setBoundsFromExpression(tool, bounds);
    tool->setTooltip(tooltip);
    return tool;
}

// Fills one brush's option panel from left to right: size, opacity, then the mask buttons. Most
// items are placed from the right edge of the one before, so the build order is also the layout
// order. The suffix, 1 for restore and 2 for remove, keeps the IDs of the two panels apart. The
// sliders and buttons are handed back through the references, by which controlChanged later
// recognises them. Without a panel the references are left as they were.
void TessarynEffect::fillBrushOptions(SxTool& tool, int suffix, SxSlider*& sizeSlider, SxSlider*& opacitySlider,
                                      float* opacity, MaskButtons& maskButtons)
{
    auto* panel = tool.getToolUIComponent();
    if (panel == nullptr)
        return;

    const juce::String n(suffix);
    const juce::String opacityId = suffix == 1 ? "manualBrushOpacitySliderPaintOn" : "manualBrushOpacitySliderPaintOff";

    makeCaption(*panel, "brushSize", {}, "Brush Size:", "0, 4, left + 190, top + 23");

    sizeSlider = new SxSlider("manualBrushSizeSlider", toolBarComponent);
    // The range is set before the binding, so that narrowing it writes nothing.
    sizeSlider->getSlider()->setRange(10.0, 250.0, 1.0);
    // Both brushes bind their size slider to the same brushSize, so there is one size for the two.
    // The opacity pointer differs for each brush.
    sizeSlider->setValuePointer(&brushSize);
    sizeSlider->addSliderListener(this);
    sizeSlider->getSlider()->setTooltip("Changes the diameter of the brush. You can tap the '[' key to reduce the "
                                        "current size and ']' to increase the brush size.");
    panel->addAndMakeVisible(sizeSlider);
    sizeSlider->setBounds(65, 6, 90, 21);

    makeCaption(*panel, "brushOpacity", "brushOpacityLabel" + n, "Opacity:", "160, 3, left + 50, top + 23");

    opacitySlider = new SxSlider("manualBrushOpacitySlider", toolBarComponent);
    opacitySlider->setComponentID(opacityId);
    opacitySlider->setValuePointer(opacity);
    opacitySlider->addSliderListener(this);
    opacitySlider->getSlider()->setTooltip(
        "Changes the opacity of the brush. Make this value small to make small adjustments to your image.");
    panel->addAndMakeVisible(opacitySlider);
    setBoundsFromExpression(opacitySlider, "brushOpacityLabel" + n + ".right + 0, 6, left + 90, top + 21");

    makeCaption(*panel, "strokesLabel" + n, "strokesLabel" + n, "Mask:",
                opacityId + ".right + 5, 3, left + 42, top + 23");

    const auto up = sxPackColour(255, 119, 119, 119);
    const auto down = sxPackColour(255, 99, 99, 99);
    // The field after names the component whose right edge the button follows, and slot is the
    // safe pointer that findMaskEdit compares with.
    struct MaskButton
    {
        juce::String name, caption, tooltip, after;
        juce::Component::SafePointer<juce::Component>& slot;
    };
    const MaskButton buttons[] = {
        { "fillButton" + n, "Fill", "Use this to quickly restore the effect on the image.", "strokesLabel" + n,
          maskButtons.fill },
        { "clearButton" + n, "Clear", "Clears entire effect off the image.", "fillButton" + n, maskButtons.clear },
        { "invertButton" + n, "Invert",
          "Flips the current brushed areas on the image. What was on will be cleared and what was cleared will be "
          "shown.",
          "clearButton" + n, maskButtons.invert },
    };
    for (const auto& b : buttons)
    {
        auto* button = new SxRoundRectangleButton(b.name, b.caption, b.tooltip, 3, up, down, up, down);
        button->addListener(this);
        b.slot = button;
        panel->addAndMakeVisible(button);
        // Fill sits close to its caption, the others keep a wider gap. With buttons 55 wide, a
        // Fill at x = 300 ends at 355, Clear starts at 362 and Invert at 424.
        const int gap = b.caption == "Fill" ? 1 : 7;
        setBoundsFromExpression(button, b.after + ".right + " + juce::String(gap) + ", 5, left + 55, top+20");
    }

    sizeSlider->updateComponent();
    opacitySlider->updateComponent();
}

// The old brushes are deleted before new ones are made, which also records which of them was
// active; chooseCurrentBrush reads that at the end, when both new tools exist. Without a
// registered brush maker the tool bar is returned with no brushes.
SxComponent* TessarynEffect::buildToolControls()
{
    Layer::buildToolControls();
    deleteBrushTools();
    if (getRegisteredLayerBrushMaker() == nullptr)
        return toolBarComponent;

    // Restoring erases and removing paints, because a mask value of 0 shows the effect and 255
    // shows the photo.
    restoreBrushTool = makeBrushTool("brushOnTool", "icon_Mtab_brush-on", SxBrushMode::erase, "0, 0, left + 50, top + 27",
                                     "Restores the effect by brushing (B)");
    addTool(restoreBrushTool, true);
    removeBrushTool = makeBrushTool("brushOffTool", "icon_Mtab_eraser", SxBrushMode::paint, "48, 0, left + 50, top + 27",
                                    "Removes the effect by brushing (E)");
    addTool(removeBrushTool, true);

    fillBrushOptions(*restoreBrushTool, 1, restoreSizeSlider, restoreOpacitySlider, &restoreBrushOpacity,
                     restoreMaskButtons);
    fillBrushOptions(*removeBrushTool, 2, removeSizeSlider, removeOpacitySlider, &removeBrushOpacity,
                     removeMaskButtons);

    setBrushSizeAndOpacity(restoreBrushTool, brushSize, restoreBrushOpacity);
    setBrushSizeAndOpacity(removeBrushTool, brushSize, removeBrushOpacity);

    chooseCurrentBrush();
    return toolBarComponent;
}

// The remove brush is made current first and stays so when neither flag is set. Otherwise the
// remembered brush replaces it, and if both flags are set the restore brush wins. Only a
// remembered brush is also stored in currentTool.
void TessarynEffect::chooseCurrentBrush()
{
    auto* frame = frameCallback();
    if (frame == nullptr)
        return;

    frame->setCurrentTool(nullptr);
    frame->setCurrentTool(removeBrushTool);

    SxTool* wanted = restoreBrushWasActive ? restoreBrushTool : (removeBrushWasActive ? removeBrushTool : nullptr);
    if (wanted == nullptr)
        return;
    frame->setCurrentTool(nullptr);
    frame->setCurrentTool(wanted);
    wanted->updateCursor();
    currentTool = wanted;
}

// Can be called at any time: tools that are already null are skipped and leave their active flags
// untouched. The frame, the tools list, currentTool and the panel's parent all let go of a tool
// before it is deleted, so none of them is left with a dangling pointer.
void TessarynEffect::deleteBrushTools()
{
    // Both flags are read before the frame is asked to clear its tool.
    if (restoreBrushTool != nullptr)
        restoreBrushWasActive = restoreBrushTool->isActive();
    if (removeBrushTool != nullptr)
        removeBrushWasActive = removeBrushTool->isActive();

    auto* frame = frameCallback();
    // Walks over the addresses of the two members, so that the loop can null the member itself and
    // not just a copy of the pointer.
    for (auto** slot : { &restoreBrushTool, &removeBrushTool })
    {
        auto* tool = *slot;
        if (tool == nullptr)
            continue;
        if (frame != nullptr)
            frame->setCurrentTool(nullptr);
        tools.removeAllInstancesOf(tool);
        if (currentTool == tool)
            currentTool = nullptr;

        // The tool owns its option panel: it goes with the tool, wherever shown.
        if (auto* panel = tool->getToolUIComponent(); panel != nullptr && panel->getParentComponent() != nullptr)
            panel->getParentComponent()->removeChildComponent(panel);
        *slot = nullptr;
        delete tool;
    }
    // The sliders sat in the panels that went with the tools. Null is what syncBrushes,
    // isInnerSliderOf and keyPressed take to mean that there is no slider.
    restoreSizeSlider = removeSizeSlider = nullptr;
    restoreOpacitySlider = removeOpacitySlider = nullptr;
}

void TessarynEffect::releaseControls()
{
    // Read before the base clears the frame's current tool.
    if (restoreBrushTool != nullptr)
        restoreBrushWasActive = restoreBrushTool->isActive();
    if (removeBrushTool != nullptr)
        removeBrushWasActive = removeBrushTool->isActive();
    // Local copies are needed because deleteBrushTools reads isActive() again after the base has
    // cleared the frame's tool. With the remove brush active, its flag is true here, would turn
    // false in that call, and is put back to true afterwards.
    const bool restoreWasActive = restoreBrushWasActive, removeWasActive = removeBrushWasActive;

    Layer::releaseControls();

    deleteBrushTools();
    restoreBrushWasActive = restoreWasActive;
    removeBrushWasActive = removeWasActive;
    lightenSlider = nullptr;
    brightenSlider = nullptr;
}

//==============================================================================
void TessarynEffect::refreshControls()
{
    Layer::refreshControls();

    // Stroke style 0 shows the normal caption, any other style the dark one. A slider that is not
    // built, or a key that is not in the table, is skipped. The text is set without notification,
    // so the label's listeners do not take it for an edit.
    const auto followStrokeStyle = [this](SxLabelSlider* slider, const char* key)
    {
        const auto* parameter = findTessarynParameter(key);
        if (slider != nullptr && slider->getCaption() != nullptr && parameter != nullptr)
            slider->getCaption()->setText(strokeStyle == 0 ? parameter->caption : parameter->darkCaption,
                                          juce::dontSendNotification);
    };
    // The slider names differ from the keys: lightenSlider edits the field sharpen, and
    // brightenSlider edits brightenLight.
    followStrokeStyle(lightenSlider, "sharpen");
    followStrokeStyle(brightenSlider, "brightenLight");

    syncBrushes();
}

// Carries the shared brush values to both tools and all four sliders, so that a size changed in
// one panel or by key also shows in the other. Every change to a brush value has to be followed by
// this call.
void TessarynEffect::syncBrushes()
{
    setBrushSizeAndOpacity(restoreBrushTool, brushSize, restoreBrushOpacity);
    setBrushSizeAndOpacity(removeBrushTool, brushSize, removeBrushOpacity);
    for (auto* slider : { restoreSizeSlider, removeSizeSlider, restoreOpacitySlider, removeOpacitySlider })
        if (slider != nullptr)
            slider->updateComponent();
}

// Sorts a change into three kinds. Brush sliders only alter the shared brush state, so they
// neither push an undo step nor invalidate the layer. Mask buttons edit the mask and repaint. What
// remains is taken for a parameter control, which needs a new render.
void TessarynEffect::controlChanged(juce::Component* control)
{
    if (control == nullptr)
        return;

    if (isInnerSliderOf(control, restoreSizeSlider) || isInnerSliderOf(control, removeSizeSlider))
    {
        // The cast is valid because the control was just matched with an inner slider.
        brushSize = (float) static_cast<juce::Slider*>(control)->getValue();
        syncBrushes();
        return;
    }
    if (isInnerSliderOf(control, restoreOpacitySlider))
    {
        restoreBrushOpacity = (float) static_cast<juce::Slider*>(control)->getValue();
        syncBrushes();
        return;
    }
    if (isInnerSliderOf(control, removeOpacitySlider))
    {
        removeBrushOpacity = (float) static_cast<juce::Slider*>(control)->getValue();
        syncBrushes();
        return;
    }

    MaskEdit edit;
    // The variable edit has no value until this call answers true, so it must not be read outside
    // this branch.
    if (findMaskEdit(control, edit))
    {
        const bool fill = edit == MaskEdit::fill, invert = edit == MaskEdit::invert;
        editBrushMask([fill, invert](uint8_t* bytes, size_t count) {
            if (invert)
            {
                // Inverting twice gives the old mask back, partial values included: 40 becomes 215
                // and then 40 again.
                for (size_t i = 0; i < count; ++i)
                    bytes[i] = (uint8_t) (255 - bytes[i]);
            }
            else
            {
                // Fill writes 0, which shows the effect everywhere; clear writes 255, which shows
                // the photo.
                std::memset(bytes, fill ? 0 : 255, count);
            }
        });
        // A mask edit leaves the stroke result valid, so the layer is repainted and not
        // invalidated.
        repaintWholeLayer(false);
        pushUndoState();
        return;
    }

    // The changed control may have been the stroke style, so the captions are brought up to date
    // before the new render is asked for.
    refreshControls();
    pushUndoState();
    invalidateInManager(nullptr);
}

// The control must not be null: the slot of a deleted button reads as null and would match it.
// controlChanged returns early for that reason. The edit is written only when the answer is true.
bool TessarynEffect::findMaskEdit(const juce::Component* control, MaskEdit& edit) const
{
    for (const auto* buttons : { &restoreMaskButtons, &removeMaskButtons })
    {
        if (control == buttons->fill.getComponent())
            edit = MaskEdit::fill;
        else if (control == buttons->clear.getComponent())
            edit = MaskEdit::clear;
        else if (control == buttons->invert.getComponent())
            edit = MaskEdit::invert;
        else
            continue;
        return true;
    }
    return false;
}

void TessarynEffect::imageListItemChosen(GenericImageList* list, int index)
{
    juce::ignoreUnused(list, index);
    pushUndoState();
    invalidateInManager(nullptr);
}

bool TessarynEffect::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const auto character = key.getTextCharacter();

    // Letters arrive in either case on X11.
    const bool isB = code == 'B' || code == 'b';
    const bool isE = code == 'E' || code == 'e';
    if (isB || isE)
    {
        // A brush that is already active is left alone, so repeating its key does not set the tool
        // again.
        auto* tool = isB ? restoreBrushTool : removeBrushTool;
        if (tool != nullptr && ! tool->isActive())
            if (auto* frame = frameCallback())
            {
                frame->setCurrentTool(tool);
                currentTool = tool;
            }
        return false;
    }

    // The typed character is tested as well as the key code, for keyboard layouts on which the
    // bracket's key reports another code.
    const bool smaller = code == '[' || character == '[';
    const bool larger = code == ']' || character == ']';
    // Either slider will do, since fillBrushOptions gives both the same range.
    auto* sizeSlider = restoreSizeSlider != nullptr ? restoreSizeSlider : removeSizeSlider;
    if ((! smaller && ! larger) || sizeSlider == nullptr)
        return false;

    const float minimum = (float) sizeSlider->getSlider()->getMinimum();
    const float maximum = (float) sizeSlider->getSlider()->getMaximum();
    // One step is a twentieth of the maximum, cut to a whole number: 250 gives 12.5 and so 12.
    const float step = (float) (int) (maximum * 0.05f);
    if (smaller)
    {
        // At the limit the key is not consumed and no undo step is pushed. The exact comparison
        // works because the clamping below stores the limit itself: 15 less 12 would be 3 and
        // becomes 10.
        if (brushSize == minimum)
            return false;
        brushSize = juce::jmax(minimum, brushSize - step);
    }
    else
    {
        if (brushSize == maximum)
            return false;
        brushSize = juce::jmin(maximum, brushSize + step);
    }

    syncBrushes();
    pushUndoState();
    return true;
}

/*
 * Builds and runs one layer's row in the layers panel, with its controls and a nested list of
 * sub-layer rows. buildRow creates the children and must run before addSubLayerRow, which gives up
 * without a sub-row container. Button, slider and combo box events all arrive in controlChanged,
 * which tells the controls apart by component name, changes the layer and, for visibility,
 * requests a render; updateComponent then brings the images back in line with the layer. Sub-rows
 * are listed bottom first, so the last one is drawn at the top. The panel sets the row's dragged
 * flag, which stops a release from selecting.
 */
#include "LayerItem.h"

#include "core/SxImageRgbaBytes.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/SubLayer.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxSlider.h"
#include "ui/panels/LayerCenterItem.h"
#include "ui/panels/LayerController.h"
#include "ui/panels/LayerPanelFrame.h"
#include "ui/panels/SelectSourceWizard.h"
#include "ui/panels/SubLayerItem.h"
#include "ui/panels/SxPresetFrame.h"

namespace
{
    // These names are also how controlChanged recognises the controls, so a control has to be
    // created with the same constant.
    const char* const visibilityBoxName = "layerVisibleCheckbox";
    const char* const opacitySliderName = "layerOpacitySlider";
    const char* const sourceButtonName = "srcImageButton";
    const char* const subRowContainerName = "ItemLayerContainer";
    const juce::Colour highlightColour(142, 210, 219);
    // Columns 88 to 163 and rows 2 to 10, both ends included, which is why 1 is added to each
    // size.
    const juce::Rectangle<int> gripArea(88, 2, 163 - 88 + 1, 10 - 2 + 1);

    // The source button belongs to frames that show the layers panel.
    bool frameUsesLayers()
    {
        auto* frame = getRegisteredPresetFrame();
        return frame != nullptr && frame->usesLayersPanel();
    }

    void setButtonImages(SxImageButton& button, const juce::Image& normal, const juce::Image& down)
    {
        // The first argument stops the button from resizing to its image, so the bounds given by
        // the row hold. The normal image also serves for hovering.
        button.setImages(false, true, true, normal, 1.0f, {}, normal, 1.0f, {}, down, 1.0f, {});
    }

    // "a, b, c, d" with its last term replaced by "top + <height>" and, when
    // given, its second term by y; other texts stay as they are.
    juce::String withHeight(const juce::String& expression, int height, const int* y = nullptr)
    {
        juce::StringArray parts;
        parts.addTokens(expression, ",", {});
        // Only a plain four-term text can be rewritten. For height 93, "0, 84, left +
        // parent.width, top + 41" becomes "0, 84, left + parent.width, top + 93".
        if (parts.size() != 4)
            return expression;
        const juce::String top = y != nullptr ? juce::String(*y) : parts[1].trim();
        return parts[0].trim() + ", " + top + ", " + parts[2].trim() + ", top + " + juce::String(height);
    }
}

LayerItem::LayerItem(Layer* rowLayer) : SxComponent(juce::String()), layer(rowLayer)
{
    setWantsKeyboardFocus(true);
    // Read once here; buildRow uses it for the lock badge, so a later change of the layer does not
    // show in an existing row.
    if (layer != nullptr)
        locked = layer->staysAboveBase();
}

LayerItem::~LayerItem()
{
    // Also stops the delayed fade, which would otherwise be left pending for sub-rows that are
    // going away.
    stopAnimations();
    animator.cancelAllAnimations(false);
}

// Height without sub-rows. The divider takes the last pixel line, y 40, which is also where the
// sub-row container starts.
int LayerItem::baseHeight() { return 41; }

int LayerItem::subLayerCount() { return layer != nullptr ? layer->subLayers.size() : 0; }

// Sub-layers add height only while the layer lists them: two of them give 41 + 2 * subRowHeight,
// or plain 41 with showSubLayerRows off.
int LayerItem::rowHeight()
{
    const bool listsSubLayers = layer != nullptr && layer->showSubLayerRows;
    return baseHeight() + (listsSubLayers ? subRowHeight * subLayerCount() : 0);
}

bool LayerItem::hasSelectedSubRow()
{
    for (auto* subRow : subRows)
        if (subRow->getLayer() != nullptr && subRow->getLayer()->isSelected())
            return true;
    return false;
}

juce::String LayerItem::backgroundImageName(bool selected)
{
    return selected ? "layer_layer_selected" : "layer_layer_inactive";
}

juce::Image LayerItem::backgroundImage(bool selected)
{
    return sxGetInterfaceArt(backgroundImageName(selected));
}

// Takes a position relative to the row. It depends on no row state, so the panel can test a press
// before arming a drag.
bool LayerItem::isInGrip(juce::Point<int> rowPosition) noexcept { return gripArea.contains(rowPosition); }

// Clicks pass through the background to the row, and the stretched image fills whatever height is
// given.
void LayerItem::makeBackground(int height)
{
    background = new juce::ImageComponent("layerBackground");
    background->setInterceptsMouseClicks(false, false);
    background->setImagePlacement(juce::RectanglePlacement::stretchToFit);
    background->addMouseListener(this, true);
    addAndMakeVisible(background);
    setBoundsFromExpression(background, "0, 0, left + parent.width, top + " + juce::String(height));
}

// The box has no images yet; showVisibilityImages supplies them through updateComponent.
SxImageButton* LayerItem::makeVisibilityBox(const juce::String& bounds)
{
    visibilityBox = new SxImageButton(visibilityBoxName);
    visibilityBox->addListener(this);
    addAndMakeVisible(visibilityBox);
    setBoundsFromExpression(visibilityBox, bounds);
    return visibilityBox;
}

// Creates the row's children from the layer; without a layer the row stays empty. The order
// matters: later children lie above earlier ones, and the steps at the end rely on the controls
// made before them.
void LayerItem::buildRow()
{
    if (layer == nullptr)
        return;

    makeBackground(baseHeight());

    nameArea = new LayerCenterItem(layer->getDisplayName(), this);
    nameArea->buildNameArea();
    nameArea->setSize(100, 20);
    addAndMakeVisible(nameArea);
    // The size has to be set first, because the centre is turned into a top-left corner with it:
    // 100 by 20 around (130, 22) starts at (80, 12).
    nameArea->setCentrePosition(130, 22);
    // Lets the panel's rowOfPressed get from a press on the name to this row.
    nameArea->row = this;

    background->setImage(backgroundImage(layer->isSelected()));

    if (layer->showsOpacitySlider())
    {
        opacitySlider = new SxSliderBase(opacitySliderName);
        opacitySlider->setSliderStyle(juce::Slider::LinearBar);
        opacitySlider->setRange(0.0, 1.0, 0.01);
        // The range comes first so that the value is not limited by the slider's default one.
        // Setting it silently, before the listener is added, keeps building a row from looking
        // like an edit.
        opacitySlider->setValue(layer->layerOpacity, juce::dontSendNotification);
        opacitySlider->addListener(this);
        opacitySlider->setTextValueSuffix("%");
        opacitySlider->setColour(juce::Slider::thumbColourId, juce::Colour(65, 65, 65));
        opacitySlider->setColour(juce::Slider::backgroundColourId, juce::Colour(109, 109, 109));
        opacitySlider->setColour(juce::Slider::textBoxTextColourId, juce::Colours::white);
        opacitySlider->setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(109, 109, 109));
        opacitySlider->setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::black);
        opacitySlider->setColour(juce::Slider::textBoxHighlightColourId, highlightColour);
        opacitySlider->setTooltip("Change the layers opacity click then drag left or right or click in the box then "
                                  "type the number.");
        addAndMakeVisible(opacitySlider);
        opacitySlider->setBounds(192, 15, 33, 14);
    }

    if (layer->showsSourceImageButton() && frameUsesLayers())
    {
        sourceButton = new SxImageButton(sourceButtonName);
        setButtonImages(*sourceButton, sxGetInterfaceArt("layer_source_button"),
                        sxGetInterfaceArt("layer_source_button_down"));
        sourceButton->addListener(this);
        addAndMakeVisible(sourceButton);
        setBoundsFromExpression(sourceButton, "45, 11, left + 20, top + 20");
    }

    if (locked)
    {
        const auto badge = sxGetInterfaceArt("layer_lock_badge");
        lockBadge = new juce::ImageComponent("layerLockBadge");
        lockBadge->setImage(badge);
        lockBadge->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(lockBadge);
        // The badge is shown at half the pixel size of its art.
        lockBadge->setBounds(190, 10, badge.getWidth() / 2, badge.getHeight() / 2);
    }

    makeVisibilityBox("6, 11, left + 20, top + 20");
    // Gives the visibility box its images, so it has to follow makeVisibilityBox. Sub-rows do not
    // exist yet and take their state from their own buildRow.
    updateComponent();
    if (hidesVisibilityBox)
        hideVisibilityBox();

    // The row grows by its sub-rows.
    const auto ownBounds = getBoundsExpression(this);
    // Only the height changes here. A row without a bounds text keeps the size it was given.
    if (ownBounds.isNotEmpty())
        setBoundsFromExpression(this, withHeight(ownBounds, rowHeight()));

    subRowContainer = new SxComponent(subRowContainerName);
    addAndMakeVisible(subRowContainer);
    placeSubRowContainer();
    buildSubRows();
    animateSubRows();
}

// Sized for all sub-layers and starting on the divider line, so it must be called again whenever
// their number changes.
void LayerItem::placeSubRowContainer()
{
    setBoundsFromExpression(subRowContainer, juce::String::formatted("0, %d, left + parent.width, top + %d",
                                                                     baseHeight() - 1, subLayerCount() * subRowHeight));
}

// Goes from the last sub-layer to the first, placing each below the previous one. Inserting at 0
// turns the list round again: with three, it grows as 2, then 1 2, then 0 1 2, so each sub-row has
// the index of its sub-layer.
void LayerItem::buildSubRows()
{
    int y = 0;
    for (int i = layer->subLayers.size(); --i >= 0;)
    {
        auto* subRow = new SubLayerItem(layer->subLayers.getUnchecked(i), this);
        subRow->panel = panel;
        subRow->setName("SubLayer" + juce::String(i));
        setBoundsFromExpression(subRow, "0, " + juce::String(y) + ", left + parent.width, top + 26");
        subRowContainer->addAndMakeVisible(subRow);
        subRow->buildRow();
        subRows.insert(0, subRow);
        y += subRowHeight;
    }
}

// Turns a list index into a place on screen, counted from the top. With three sub-rows, index 2
// lies at y 1 and index 0 at 1 + 2 * subRowHeight.
juce::Rectangle<int> LayerItem::subRowSlot(int listIndex, const SubLayerItem* subRow) const
{
    const int fromTop = subRows.size() - 1 - listIndex;
    return { 0, 1 + fromTop * subRowHeight, subRow->getWidth(), subRow->getHeight() };
}

void LayerItem::animateSubRows()
{
    for (int i = subRows.size(); --i >= 0;)
    {
        auto* subRow = subRows.getUnchecked(i);
        // The slide keeps the present opacity; the fade is a separate, delayed step.
        animator.animateComponent(subRow, subRowSlot(i, subRow), subRow->getAlpha(), slideMs, false, 0.5, 0.5, 0);
    }
    if (! subRows.isEmpty())
        fadeInSubRows.start(fadeDelayMs);
}

// Ends movements at their final places and makes the sub-rows opaque, so that one caught halfway
// through a fade does not stay translucent.
void LayerItem::stopAnimations()
{
    fadeInSubRows.stop();
    animator.cancelAllAnimations(true);
    for (auto* subRow : subRows)
        subRow->setAlpha(1.0f);
}

void LayerItem::fadeSubRowsIn()
{
    for (auto* subRow : subRows)
        animator.fadeIn(subRow, slideMs);
}

// Adds a sub-layer to the layer and a matching sub-row, at the end for index -1 and otherwise just
// after index. Returns null, with the sub-layer not added, when the layer, the sub-layer or the
// container is missing.
SubLayerItem* LayerItem::addSubLayerRow(Layer* subLayer, int index)
{
    if (layer == nullptr || subLayer == nullptr || subRowContainer == nullptr)
        return nullptr;

    if (index == -1)
        layer->addSubLayer(subLayer);
    else
        layer->insertSubLayer(subLayer, index);
    subLayer->parent = layer;
    subLayer->layerCallback = layer->layerCallback;

    const int y = getY();
    // Comes after the layer has taken the sub-layer, since rowHeight counts it. The current y
    // replaces the one in the text, so the row grows where it is instead of jumping.
    setBoundsFromExpression(this, withHeight(getBoundsExpression(this), rowHeight(), &y));

    auto* subRow = new SubLayerItem(subLayer, this);
    subRow->panel = panel;
    subRow->setName("SubLayer" + juce::String(subLayerCount() - 1));
    // Starts at the top of the container; animateSubRows then slides it to its slot.
    setBoundsFromExpression(subRow, "0, 0, left + parent.width, top + 26");
    subRowContainer->addAndMakeVisible(subRow);
    subRow->buildRow();
    if (index == -1)
        subRows.add(subRow);
    else
        subRows.insert(index + 1, subRow);

    placeSubRowContainer();
    animateSubRows();
    // This row is now taller, so the panel has to shift the others.
    if (panel != nullptr)
        panel->animateRowsIntoPlace();
    return subRow;
}

// Does nothing for a sub-row that is not in this row, for its own index or for an index out of
// range.
void LayerItem::moveSubRow(int targetIndex, SubLayerItem* subRow)
{
    const int from = subRows.indexOf(subRow);
    if (layer == nullptr || from < 0 || targetIndex == from || ! juce::isPositiveAndBelow(targetIndex, subRows.size()))
        return;

    auto* moving = subRow->getLayer();
    const bool toEnd = targetIndex == subRows.size() - 1;
    auto* before = toEnd ? nullptr : subRows.getUnchecked(targetIndex)->getLayer();
    layer->removeSubLayer(moving);
    // Looked up after the removal, which may have shifted the neighbour's index.
    const int beforeIndex = before != nullptr ? layer->subLayers.indexOf(before) : -1;
    if (beforeIndex < 0)
        layer->addSubLayer(moving);
    else
        layer->insertSubLayer(moving, beforeIndex - 1);
    subRows.move(from, targetIndex);

    for (int i = subRows.size(); --i >= 0;)
        if (auto* other = subRows.getUnchecked(i); other != subRow)
            animator.animateComponent(other, subRowSlot(i, other), 1.0f, slideMs, false, 0.5, 0.5, 0);
}

// Picks the slot centre nearest to the sub-row's centre, counting from the top. For sub-rows 26
// high the first centre is at 14 and each further one lies subRowHeight lower. A tie goes to the
// upper slot.
int LayerItem::nearestSubRowIndex(SubLayerItem* subRow)
{
    int result = subRows.indexOf(subRow);
    if (subRow == nullptr)
        return result;
    const int centre = subRow->getY() + subRow->getHeight() / 2;
    int best = 10000, s = 0;
    for (int i = subRows.size(); --i >= 0;)
    {
        const int slotCentre = subRows.getUnchecked(i)->getHeight() / 2 + s + 1;
        const int distance = std::abs(slotCentre - centre);
        if (distance < best)
        {
            best = distance;
            result = i;
        }
        s += subRowHeight;
    }
    return result;
}

// Takes the sub-row out of the list only: the component is not deleted and the sub-layer stays in
// the layer. Returns its former index, or -1 if it was not listed.
int LayerItem::detachSubRow(SubLayerItem* subRow)
{
    const int position = subRows.indexOf(subRow);
    subRows.removeAllInstancesOf(subRow);
    return position;
}

void LayerItem::hideVisibilityBox()
{
    if (visibilityBox != nullptr)
        visibilityBox->setVisible(false);
}

SelectSourceWizard* LayerItem::getSourceWizard() const
{
    return dynamic_cast<SelectSourceWizard*>(sourceWizard.getComponent());
}

// Needs a registered frame and does nothing without one. The current tool is dropped before the
// wizard opens, and the wizard is remembered so that getSourceWizard can find it.
void LayerItem::openSourceWizard()
{
    auto* frame = getRegisteredFrame();
    if (frame == nullptr)
        return;
    frame->setCurrentTool(nullptr);
    auto* wizard = new SelectSourceWizard(this);
    sourceWizard = wizard;
    wizard->open(frame->getEffectControlComponent(), nullptr);
}

void LayerItem::showVisibilityImages(const juce::Image& shown, const juce::Image& hidden, bool isShown)
{
    // While pressed, the button shows the opposite state, which is what the click will lead to.
    if (visibilityBox != nullptr)
        setButtonImages(*visibilityBox, isShown ? shown : hidden, isShown ? hidden : shown);
}

// Copies the layer's state into the controls and sub-rows. Children that have not been built are
// skipped, so it can run in the middle of buildRow.
void LayerItem::updateComponent()
{
    if (layer == nullptr)
        return;
    showVisibilityImages(sxGetInterfaceArt("layer_visible_on"), sxGetInterfaceArt("layer_visible_off"),
                         layer->isVisible());
    if (background != nullptr)
        background->setImage(backgroundImage(layer->isSelected()));
    for (auto* subRow : subRows)
        subRow->updateComponent();
    // The name can be edited only while the layer is selected.
    if (nameArea != nullptr)
        nameArea->setEditable(layer->isSelected());
}

// Visibility and source clicks are dealt with here and return early, so the layer's own
// controlChanged does not hear of them. An opacity change is stored first and then passed on, as
// is any other control.
void LayerItem::controlChanged(juce::Component* control)
{
    if (layer == nullptr || control == nullptr)
        return;

    const juce::String name = control->getName();
    if (name == visibilityBoxName)
    {
        // Switched before the calls below, because the overlay test looks at the new state. Hiding
        // a layer passes that test when nothing above renders; showing one passes only if it is
        // not dirty.
        layer->setVisible(! layer->isVisible());
        if (layer->manager != nullptr)
        {
            const bool aboveRenders = layer->manager->invalidateAbove(layer, false);
            // Nothing above changes and this layer's image is cached: the
            // render only blends, so it needs no busy overlay.
            if (! aboveRenders && (! layer->isVisible() || ! layer->isDirty()))
                if (auto* frame = panel != nullptr ? panel->getPanelFrame() : nullptr)
                    frame->suppressNextBusyOverlay();
            layer->manager->requestRender(nullptr);
        }
        updateComponent();
        // Recorded after the switch, so the undo state holds the new visibility.
        layer->pushUndoState();
        return;
    }

    if (name == sourceButtonName)
    {
        openSourceWizard();
        updateComponent();
        return;
    }

    if (name == opacitySliderName)
        if (auto* slider = dynamic_cast<juce::Slider*>(control))
            layer->layerOpacity = (float) slider->getValue();

    layer->controlChanged(control);
}

// Stores the name only; nothing is rendered and no undo state is pushed here.
void LayerItem::layerNameEdited(const juce::String& text)
{
    if (layer != nullptr)
        layer->layerName = text;
}

void LayerItem::mouseUp(const juce::MouseEvent& e)
{
    // The panel sets dragged for rows it scrolled or reordered, so only a plain click selects.
    // Ctrl and Command count alike.
    if (! dragged && panel != nullptr)
        panel->selectRow(this, e.mods.isCtrlDown() || e.mods.isCommandDown(), true);
}

// Painted over the children because the background image would cover it. A row that has not been
// built paints nothing.
void LayerItem::paintOverChildren(juce::Graphics& g)
{
    if (background == nullptr)
        return;
    // The grip's dots at the top centre and the divider under the row.
    g.setColour(juce::Colours::white.withAlpha(0.85f));
    for (int row = 0; row < 2; ++row)
        for (int x = gripArea.getX() + 20; x <= gripArea.getRight() - 20; x += 6)
            g.fillEllipse((float) x + (float) (row * 3), (float) (gripArea.getY() + 2 + row * 3), 2.0f, 2.0f);
    g.fillRect(0, baseHeight() - 1, getWidth(), 1);
}

void LayerItem::buttonClicked(juce::Button* button) { controlChanged(button); }
void LayerItem::sliderValueChanged(juce::Slider* slider) { controlChanged(slider); }
void LayerItem::comboBoxChanged(juce::ComboBox* box) { controlChanged(box); }

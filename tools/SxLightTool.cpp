/*
 * Draws a bulb for each light of an SxShading over the canvas and lets the pointer move, clone,
 * delete and edit those lights. A light's azimuth is a fraction of a full turn and its elevation a
 * fraction of a quarter turn; one method projects them onto the image and another turns a point
 * back into angles. A press chooses a drag mode, a drag moves just the drawn bulb, and the release
 * changes the light and tells the owner. The editor's controls hold pointers into a single light,
 * so the editor has to be closed before that light is freed or the shading is swapped.
 */
#include "tools/SxLightTool.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxRandom.h"
#include "imaging/relief/SxLight.h"
#include "imaging/relief/SxShading.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxColorChipSelectionSlider.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLayoutComponent.h"
#include "ui/kit/SxSlider.h"

#include <cmath>

namespace lighttool
{
    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr float halfPi = juce::MathConstants<float>::halfPi;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    // Keeps a dragged bulb a little above the horizon: acos(0.99999) is about 0.0045 radians, so
    // the lowest elevation a drag can store is about 0.003, not 0.
    constexpr float largestElevationCosine = 0.99999f;
    constexpr float dragRepaintMargin = 10.0f;
    constexpr float selectedBulbOpacity = 0.85f;
    // The editor below the bulb, or above it when it would reach the frame's bottom.
    constexpr int editorBelowGap = 10;
    constexpr int editorAboveGap = 60;
    constexpr int editorAnchorDrop = 25;
    constexpr int editorWidth = 250;
    constexpr float editorBoxOpacity = 0.75f;
    constexpr int tallOwnerContent = 400;
    constexpr int ownerContentRowGap = 5;
    constexpr int ownerContentTopMargin = 5;
    constexpr float duplicateSpread = 0.05f;
    constexpr float duplicateShift = 0.0025f;

    // Keeps a NaN or infinite angle out of the trigonometry, so a damaged light still gets a
    // drawable position.
    float finiteOrZero(float v) noexcept { return std::isfinite(v) ? v : 0.0f; }

    float distance(const SxPoint& a, const SxPoint& b) noexcept
    {
        return std::hypot(a.x - b.x, a.y - b.y);
    }

    // The light comes back already selected, so resetLights() needs no selectOnly() after adding
    // it. The caller must hand it to a light list, which then owns it.
    SxLight* newResetLight()
    {
        auto* light = new SxLight();
        light->direction = light->getDirection();
        light->selected = true;
        return light;
    }
}

// Loaded at the first paint and kept for the tool's life.
struct SxLightTool::BulbImages
{
    juce::Image bulb, activeBulb, alternateBulb, alternateActiveBulb;

    BulbImages()
        : bulb(sxGetInterfaceArt("tool_light-bulb")), activeBulb(sxGetInterfaceArt("tool_light-bulb_active")),
          alternateBulb(sxGetInterfaceArt("tool_M_light-bulb")),
          alternateActiveBulb(sxGetInterfaceArt("tool_M_light-bulb_active"))
    {
    }
};

SxLightTool::SxLightTool(const juce::String& componentName, const juce::Image& normal, const juce::Image& over,
                         const juce::Image& down, SxLightToolCallback* lightOwner, SxShading* lightShading,
                         CanvasToolFrame& frame)
    : SxHandleTool(componentName, normal, over, down, frame), shading(lightShading), owner(lightOwner)
{
}

SxLightTool::~SxLightTool()
{
    // The box would call back into a freed tool, and its content would stay
    // in the frame. Controls built into an owner's content report to this
    // tool, so they go with it.
    closeEditor();
    if (auto* button = resetLightButton.getComponent())
        button->removeListener(this);
}

//==============================================================================
int SxLightTool::lightCount() const { return shading != nullptr ? shading->lights.size() : 0; }

SxLight* SxLightTool::lightAt(int index) const
{
    return shading != nullptr ? shading->lights[index] : nullptr;
}

// If several lights are flagged, the first in the list counts as the selected one. The result is
// null without a shading or when no light is flagged, so callers have to check it.
SxLight* SxLightTool::getSelectedLight()
{
    for (int i = 0; i < lightCount(); ++i)
        if (lightAt(i)->selected)
            return lightAt(i);
    return nullptr;
}

// Compares pointers, so passing null, or a light that is not in the list, deselects every light.
void SxLightTool::selectOnly(SxLight* light)
{
    for (int i = 0; i < lightCount(); ++i)
        lightAt(i)->selected = lightAt(i) == light;
}

// Clears the references this tool holds to the light before the list deletes it. The selection is
// not repaired: a caller that removes the selected light has to select or add another one.
void SxLightTool::removeLight(SxLight* light)
{
    if (pressedLight == light)
        pressedLight = nullptr;
    // The editor's controls write into the light.
    if (editorLight == light)
        closeEditor();
    shading->lights.removeObject(light, true);
}

// Reports the selected light, whichever control made the change, and passes null when none is
// selected.
void SxLightTool::tellLightChanged()
{
    if (owner != nullptr)
        owner->lightChanged(getSelectedLight());
}

void SxLightTool::setShading(SxShading* newShading)
{
    // Setting the same shading again leaves an open editor and a running drag alone.
    if (newShading == shading)
        return;
    // Has to come before the swap, because the editor's controls still point into a light of the
    // old shading. The pressed light and drag mode are dropped for the same reason: a later
    // release must not act on a light from the other list.
    closeEditor();
    pressedLight = nullptr;
    dragMode = dragNothing;
    shading = newShading;
}

//==============================================================================
// Where a bulb stands

SxRect SxLightTool::imageViewRect() const
{
    auto* canvas = getDocument();
    auto* image = canvas != nullptr ? canvas->getShownImage() : nullptr;
    if (image == nullptr || image->width <= 0 || image->height <= 0)
        return { 0.0f, 0.0f, 0.0f, 0.0f };
    // The rectangle runs to the last pixel, not past it, which is why the methods using it add 1
    // to get a size: a 640 pixel wide image at zoom one spans 0 to 639, and 639 - 0 + 1 is 640.
    return canvas->imageToViewRect(SxRect(0.0f, 0.0f, (float) (image->width - 1), (float) (image->height - 1)));
}

// Projects the light's direction straight down onto the image. Elevation 1 is overhead and lands
// in the centre; elevation 0 lands on an ellipse at horizonReach times the half size. With azimuth
// 0.25 and elevation 0.5 the angles are 90 and 45 degrees, so u is 0, v is 0.707 * horizonReach,
// and the bulb stands below the centre.
SxPoint SxLightTool::getLightHandlePosition(const SxLight* light)
{
    if (light == nullptr)
        return { 0.0f, 0.0f };
    const SxRect r = imageViewRect();
    const float a = lighttool::finiteOrZero(light->azimuth) * lighttool::twoPi;
    const float e = lighttool::finiteOrZero(light->elevation) * lighttool::halfPi;
    const float u = juce::jlimit(-horizonReach, horizonReach, std::cos(a) * std::cos(e) * horizonReach);
    const float v = juce::jlimit(-horizonReach, horizonReach, std::sin(a) * std::cos(e) * horizonReach);
    const float width = (float) (int) (r.right - r.left + 1.0f);
    const float height = (float) (int) (r.bottom - r.top + 1.0f);
    return { width * 0.5f * u + (r.right + r.left) * 0.5f, height * 0.5f * v + (r.bottom + r.top) * 0.5f };
}

// The inverse of getLightHandlePosition(). A null light, a point that is not finite or a view
// without a measurable size leaves the light as it was.
void SxLightTool::setLightFromPoint(SxLight* light, const SxPoint& p)
{
    if (light == nullptr || ! p.isFinite())
        return;
    const SxRect r = imageViewRect();
    const int halfWidth = (int) (r.right - r.left + 1.0f) / 2;
    const int halfHeight = (int) (r.bottom - r.top + 1.0f) / 2;
    // No image, or a view too small to measure a direction in.
    if (halfWidth < 1 || halfHeight < 1)
        return;

    // The offset from the centre becomes a fraction of the horizon's reach on each axis, so the
    // horizon ellipse turns into a unit circle. With a half width of 100, a point 50 to the right
    // gives 0.5 / horizonReach.
    const float dx = (p.x - (r.right + r.left) * 0.5f) / (float) halfWidth / horizonReach;
    const float dy = (p.y - (r.bottom + r.top) * 0.5f) / (float) halfHeight / horizonReach;
    const float g = std::sqrt(dx * dx + dy * dy);
    // The distance from the centre is the cosine of the elevation. At 0.5, acos gives 60 degrees,
    // stored as 0.667; at 0 it gives 1, straight overhead. Points beyond the horizon are held just
    // inside it, so acos stays defined.
    light->elevation = std::acos(juce::jlimit(0.0f, lighttool::largestElevationCosine, g)) / lighttool::halfPi;
    // Straight overhead every azimuth is the same light: keep the one it had.
    if (g > 0.0f)
        light->azimuth = std::atan2(dy, dx) / lighttool::twoPi;
}

// Sends the first light through the same conversion as a drag, so its angles become what dropping
// the bulb on its own handle would store. Nothing happens when there is no first light.
void SxLightTool::snapFirstLightToHandle()
{
    if (auto* first = lightAt(0))
        setLightFromPoint(first, getLightHandlePosition(first));
}

juce::Rectangle<float> SxLightTool::getButtonRect(const SxPoint& bulbPosition, int buttonKind)
{
    return floatingButtonSquare(bulbPosition, buttonKind, editButtonShown);
}

bool SxLightTool::showsButtons(const SxLight* light) { return light != nullptr && light->selected && ! simpleMode; }

bool SxLightTool::buttonShown(int buttonKind, const SxLight* light)
{
    if (! showsButtons(light))
        return false;
    switch (buttonKind)
    {
        // The last light cannot be deleted, so its button is not offered; deleteSelectedLight()
        // checks the same rule again.
        case deleteButton: return lightCount() > 1;
        case editButton: return editButtonShown;
        default: return true;
    }
}

bool SxLightTool::hitsButton(const SxPoint& bulbPosition, int buttonKind, const SxPoint& viewPoint)
{
    return getButtonRect(bulbPosition, buttonKind).contains(viewPoint.x, viewPoint.y);
}

juce::Rectangle<float> SxLightTool::bulbArea(const SxPoint& p) const
{
    return { p.x - (float) bulbWidth * 0.5f, p.y - (float) bulbHeight * 0.5f, (float) bulbWidth, (float) bulbHeight };
}

// While a bulb is dragged, the selected one is drawn under the pointer although its light still
// has the old angles. Hit tests use getLightHandlePosition() instead, which follows the stored
// angles.
SxPoint SxLightTool::drawnBulbPosition(const SxLight* light)
{
    if (dragMode == dragBulb && light != nullptr && light->selected)
        return { dragPoint.x + grabOffset.x, dragPoint.y + grabOffset.y };
    return getLightHandlePosition(light);
}

//==============================================================================
// Painting

void SxLightTool::paintOver(juce::Graphics& g, const SxRect&)
{
    if (hidden || lightCount() == 0)
        return;
    if (images == nullptr)
        images = std::make_unique<BulbImages>();

    const auto& bulb = alternateBulbs ? images->alternateBulb : images->bulb;
    const auto& activeBulb = alternateBulbs ? images->alternateActiveBulb : images->activeBulb;
    SxLight* selected = nullptr;
    for (int i = 0; i < lightCount(); ++i)
    {
        auto* light = lightAt(i);
        const bool isSelected = light->selected;
        if (isSelected && selected == nullptr)
            selected = light;
        g.setOpacity(isSelected ? lighttool::selectedBulbOpacity : 1.0f);
        g.drawImage(isSelected ? activeBulb : bulb, bulbArea(drawnBulbPosition(light)));
    }

    if (selected == nullptr)
        return;
    // The buttons are drawn after the loop so that no bulb covers them. The opacity is set back
    // first, since the loop may have ended on a selected bulb at 0.85.
    const SxPoint p = drawnBulbPosition(selected);
    g.setOpacity(1.0f);
    for (int kind : { deleteButton, cloneButton, editButton })
        if (buttonShown(kind, selected))
            g.drawImage(floatingButtonImage(kind), getButtonRect(p, kind));
}

//==============================================================================
// Pointer

SxLight* SxLightTool::lightGrabbedAt(const SxPoint& viewPoint)
{
    // Where several bulbs are within reach, the earliest in the list wins, not the nearest.
    for (int i = 0; i < lightCount(); ++i)
        if (lighttool::distance(getLightHandlePosition(lightAt(i)), viewPoint) < pickRadiusAtZoomOne)
            return lightAt(i);
    return nullptr;
}

void SxLightTool::grabBulb(const SxPoint& bulbPosition)
{
    // Remembers how far off the bulb's centre the press was, so the bulb does not jump to the
    // pointer. A bulb at (100, 80) pressed at (104, 78) gives (-4, 2), and dragging to (150, 90)
    // then puts its centre at (146, 92).
    grabOffset = SxPoint(bulbPosition.x - pressPoint.x, bulbPosition.y - pressPoint.y);
    dragMode = dragBulb;
}

void SxLightTool::pressWithOnePointer(const juce::MouseEvent& event)
{
    if (lightCount() == 0)
        return;

    dragMode = dragNothing;
    pressedLight = getSelectedLight();
    pressPoint = dragPoint = viewPointOf(event);

    // The selected light goes first: its buttons, then its bulb. Its buttons therefore still work
    // where they overlap another bulb, and the selection stays put where two bulbs overlap.
    if (pressedLight != nullptr)
    {
        const SxPoint p = getLightHandlePosition(pressedLight);
        const std::pair<int, int> buttons[] = { { deleteButton, dragDeleteButton },
                                                { cloneButton, dragCloneButton },
                                                { editButton, dragEditButton } };
        for (const auto& [kind, mode] : buttons)
            if (buttonShown(kind, pressedLight) && hitsButton(p, kind, pressPoint))
            {
                // Only the mode is noted here; the button's action waits for the release.
                dragMode = mode;
                return;
            }
        if (lighttool::distance(p, pressPoint) < pickRadiusAtZoomOne)
            grabBulb(p);
    }

    if (dragMode == dragNothing)
        if (auto* light = lightGrabbedAt(pressPoint))
        {
            // Grabbing an unselected bulb selects it at once, so the same press can go on to drag
            // it. The later steps look up the selected light, so selectOnly() has to run during
            // the press.
            grabBulb(getLightHandlePosition(light));
            selectOnly(light);
            if (owner != nullptr)
                owner->lightSelected(light);
        }
    repaintDocument();
}

void SxLightTool::dragWithOnePointer(const juce::MouseEvent& event)
{
    if (lightCount() == 0 || dragMode != dragBulb)
        return;

    // The old area is taken before dragPoint is overwritten; joined with the new one it erases the
    // bulb where it was and draws it where it is. The light itself is not touched until the
    // release.
    const auto before = bulbArea({ dragPoint.x + grabOffset.x, dragPoint.y + grabOffset.y })
                            .expanded(lighttool::dragRepaintMargin);
    dragPoint = viewPointOf(event);
    const auto after = bulbArea({ dragPoint.x + grabOffset.x, dragPoint.y + grabOffset.y });
    getDocument()->repaint(before.getUnion(after).getSmallestIntegerContainer());
}

void SxLightTool::releaseWithOnePointer(const juce::MouseEvent& event)
{
    // The lights may have gone since the press, so the mode is cleared to keep it from leaking
    // into the next gesture.
    if (lightCount() == 0)
    {
        dragMode = dragNothing;
        return;
    }
    const SxPoint releasePoint = viewPointOf(event);
    switch (dragMode)
    {
        // A press that grabbed neither a bulb nor a button shows or hides the bulbs.
        case dragNothing: hidden = ! hidden; break;
        case dragBulb:
            // A release closer to the press than the threshold counts as a click: it may have
            // selected the light, but leaves its angles alone and reports no change.
            if (auto* light = getSelectedLight();
                light != nullptr && lighttool::distance(releasePoint, pressPoint) >= releaseMoveThreshold)
            {
                setLightFromPoint(light, { releasePoint.x + grabOffset.x, releasePoint.y + grabOffset.y });
                tellLightChanged();
            }
            break;
        case dragDeleteButton: deleteSelectedLight(); break;
        case dragCloneButton: duplicateSelectedLight(); break;
        case dragEditButton:
            // The editor opens only if the light selected at the press is still the selected one.
            // removeLight() clears pressedLight, so a light removed in between cannot match.
            if (auto* light = getSelectedLight(); light != nullptr && light == pressedLight)
                openEditor(light);
            break;
        default: break;
    }
    // From here the bulb is drawn from the light's angles again, so one dropped beyond the horizon
    // returns to its edge at the next paint.
    dragMode = dragNothing;
    repaintDocument();
}


void SxLightTool::setActive(bool shouldBeActive)
{
    SxHandleTool::setActive(shouldBeActive);
    if (! shouldBeActive)
        return;
    // Bulbs hidden during the last use show again when the tool is picked. The owner is then told
    // the selection, which may be null.
    hidden = false;
    if (owner != nullptr)
        owner->lightSelected(getSelectedLight());
}

//==============================================================================
// Light list

void SxLightTool::duplicateSelectedLight()
{
    auto* source = getSelectedLight();
    if (source == nullptr)
        return;
    // The draw can come from duplicateRandom, which makes the offsets repeatable when it is set;
    // otherwise the system's generator is used.
    auto draw = [this] { return duplicateRandom != nullptr ? duplicateRandom->nextFloat() : systemRandomFloat(); };

    auto* copy = new SxLight(*source);
    copy->selected = false;
    // Moves the copy slightly so that it does not lie exactly on its source. A draw of 0.5 adds
    // 0.5 * 0.05 - 0.0025 = 0.0225 turns, about 8 degrees. No wrapping is needed, since azimuth is
    // only used through sine and cosine, where 1.02 turns equals 0.02.
    copy->azimuth += draw() * lighttool::duplicateSpread - lighttool::duplicateShift;
    // Past overhead the bulb would jump to the far side of the image.
    copy->elevation = juce::jlimit(0.0f, 1.0f,
                                   copy->elevation + draw() * lighttool::duplicateSpread - lighttool::duplicateShift);
    shading->lights.add(copy);
    selectOnly(copy);
    repaintDocument();
    if (owner != nullptr)
    {
        owner->lightChanged(copy);
        owner->lightSelected(copy);
    }
}

void SxLightTool::deleteSelectedLight()
{
    auto* selected = getSelectedLight();
    if (selected == nullptr || lightCount() < 2)
        return;
    // Has to be read before removeLight(), which closes the editor and clears editorLight. The
    // owner's content survives that, emptied, and is then filled again for the light that takes
    // over the selection.
    const bool ownerContentLosesItsLight = externalContent && editorLight == selected;
    removeLight(selected);
    auto* first = lightAt(0);
    selectOnly(first);
    if (ownerContentLosesItsLight)
        buildEditorControls(first);
    repaintDocument();
    if (owner != nullptr)
    {
        owner->lightChanged(first);
        owner->lightSelected(first);
    }
}

void SxLightTool::resetLights()
{
    if (shading == nullptr)
        return;
    const bool ownerContentLosesItsLight = externalContent && editorLight != nullptr;
    // Each removal goes through removeLight(), so the pressed light and the editor are let go
    // before their light is deleted. The owner is not told here; controlChanged() does that after
    // the reset.
    while (lightCount() > 0)
        removeLight(lightAt(lightCount() - 1));
    auto* fresh = lighttool::newResetLight();
    shading->lights.add(fresh);
    if (ownerContentLosesItsLight)
        buildEditorControls(fresh);
    repaintDocument();
}

//==============================================================================
// Buttons and controls

void SxLightTool::createResetButton(juce::Component* parent)
{
    if (parent == nullptr)
        return;
    // Only one reset button reports to this tool: an earlier one stays in its parent but is no
    // longer listened to.
    if (auto* old = resetLightButton.getComponent())
        old->removeListener(this);
    auto* button = new SxImageButton("resetLightButton");
    const auto normal = sxGetInterfaceArt("tool_reset");
    const auto hover = sxGetInterfaceArt("tool_reset-hover");
    button->setImages(false, true, true, normal, 0.9f, {}, normal, 1.0f, {}, hover, 1.0f, {});
    parent->addAndMakeVisible(button);
    setBoundsFromExpression(button, "0, 3, left + 38, top + 21");
    button->addListener(this);
    resetLightButton = button;
}

void SxLightTool::buttonClicked(juce::Button* button)
{
    // The reset button is handled entirely by controlChanged(), which reports the change;
    // returning here avoids a second report.
    if (button != nullptr && button == resetLightButton.getComponent())
    {
        controlChanged(button);
        return;
    }
    SxHandleTool::buttonClicked(button);
    // A click on the tool's own button picks the tool and changes no light, so it is not reported.
    if (button != this)
        tellLightChanged();
}

void SxLightTool::controlChanged(juce::Component* control)
{
    // The call-out passes itself when it is done. That only closes the editor and does not count
    // as a change to the light.
    if (control != nullptr && control == callOutBox.get())
    {
        closeEditor();
        return;
    }
    // Matched by name, so a control called resetLightButton resets the lights even if
    // createResetButton() did not make it.
    if (control != nullptr && control->getName() == "resetLightButton")
        resetLights();
    tellLightChanged();
}

void SxLightTool::sliderValueChanged(juce::Slider*) { tellLightChanged(); }

//==============================================================================
// Editor

void SxLightTool::closeEditor()
{
    closeEditorCallOut(callOutBox);
    if (externalContent)
    {
        removeControlsFromOwnerContent();
    }
    else
    {
        delete editorContent.getComponent();
        editorContent = nullptr;
    }
    editorControls.clear();
    editorLight = nullptr;
}

void SxLightTool::removeControlsFromOwnerContent()
{
    // The owner's content stays, but no control may outlive the light it
    // writes into: the layout is emptied, as a build without a light does.
    if (editorControls.empty())
        return;
    // The layout is emptied while the controls still exist, so it is not left holding deleted
    // ones. The loop then deletes those that remain.
    if (auto* layout = dynamic_cast<SxLayoutComponent*>(editorContent.getComponent()))
        layout->resetLayout(lighttool::ownerContentRowGap, lighttool::ownerContentTopMargin);
    for (auto& control : editorControls)
        delete control.getComponent();
}

void SxLightTool::setEditorContent(SxLayoutComponent* ownerContent)
{
    // Runs while externalContent still describes the old content, because that flag decides
    // between deleting the content and merely emptying it. Passing null goes back to content made
    // for the call-out. No controls are built here.
    closeEditor();
    editorContent = ownerContent;
    externalContent = ownerContent != nullptr;
}

void SxLightTool::openEditor(SxLight* light)
{
    auto* canvas = getDocument();
    auto* parent = canvasFrame.getPopupParent();
    if (light == nullptr || canvas == nullptr || parent == nullptr)
        return;
    // Has to run before the flag and pointer below change: with externalContent already false it
    // would delete the owner's component.
    closeEditor();
    // The call-out brings content of its own; the owner's stays the owner's.
    externalContent = false;
    editorContent = nullptr;

    const SxPoint p = getLightHandlePosition(light);
    const auto anchor = parent->getLocalPoint(canvas, juce::Point<float>(p.x, p.y + (float) lighttool::editorAnchorDrop))
                            .toInt();
    const int x = parent->getLocalPoint(canvas, juce::Point<float>(p.x, p.y)).toInt().x;

    // The height follows the sections that buildEditorControls() will add: 165 for all four rows,
    // 125 without softness, 65 for the light row alone. A hidden light strength section is tested
    // first and gives 135 whatever the other flags say.
    int height = 165;
    if (! showLightStrengthSection)
        height = 135;
    else if (! showShadowSection)
        height = 65;
    else if (! showShadowSoftnessSection)
        height = 125;

    auto* content = new SxLayoutComponent(false, false);
    content->setSize(lighttool::editorWidth, height);
    editorContent = content;
    buildEditorControls(light);

    // With a frame 600 high and content of 165, an anchor at 420 ends at 595 and the box points to
    // 430, below the bulb. An anchor at 430 would end at 605, so the box points to 370, above it.
    const bool reachesBottom = anchor.y + lighttool::editorBelowGap + height >= parent->getHeight();
    const int targetY = reachesBottom ? anchor.y - lighttool::editorAboveGap : anchor.y + lighttool::editorBelowGap;
    showEditorCallOut(callOutBox, content, juce::Rectangle<int>(x, targetY, 5, 5), parent, "LightEditCalloutBox",
                      lighttool::editorBoxOpacity, this);
}

void SxLightTool::keepControl(juce::Component* control) { editorControls.emplace_back(control); }

// Fills the current content with rows that write directly into the light. Without a layout nothing
// is built; without a light the layout is left empty. In both cases editorLight stays null, so no
// later removal takes the editor for its own.
void SxLightTool::buildEditorControls(SxLight* light)
{
    editorControls.clear();
    editorLight = nullptr;
    auto* layout = dynamic_cast<SxLayoutComponent*>(editorContent.getComponent());
    if (layout == nullptr)
        return;
    if (externalContent)
        layout->resetLayout(lighttool::ownerContentRowGap, lighttool::ownerContentTopMargin);
    else
        layout->resetLayout(-5, 0);
    if (light == nullptr)
        return;
    editorLight = light;

    if (externalContent)
    {
        buildOwnerContentControls(*layout, *light);
    }
    else
    {
        if (showLightStrengthSection)
            layout->addControl(makeLightRow(*light), false);
        if (showShadowSection)
        {
            layout->addControl(makeShadowStrengthRow(*light), false);
            layout->addControl(makeShadowHeightRow(*light), false);
            if (showShadowSoftnessSection)
                layout->addControl(makeShadowSoftnessRow(*light), false);
        }
    }
    // Values are shown only after the layout is complete, when all the rows are in editorControls.
    layout->finishLayout();
    updateEditorControls();
}

// The row gets raw pointers to the light's strength and colour and edits them in place, so it must
// not outlive the light; keepControl() records it for closeEditor(). Slider moves and other
// changes both reach the owner through tellLightChanged().
SxColorChipSelectionSlider* SxLightTool::makeChipRow(const juce::String& name, const juce::String& caption,
                                                      float* strength, uint32_t* colour,
                                                      const juce::String& sliderTip, const juce::String& chipTip)
{
    auto* row = new SxColorChipSelectionSlider(name, nullptr, caption, colour, false, false);
    row->setValuePointer(strength);
    row->addSliderListener(this);
    row->controlChangedCallback = this;
    row->getSlider()->setTooltip(sliderTip);
    if (auto* chip = row->getPicker())
        chip->setTooltip(chipTip);
    keepControl(row);
    return row;
}

SxLabelSlider* SxLightTool::makeSliderRow(const juce::String& name, const juce::String& caption, float* value,
                                          double maximum, const juce::String& tip)
{
    auto* row = new SxLabelSlider(name, nullptr, caption, false);
    // Values move in whole steps from 0, so shadow height offers 0 to 15 and softness 0 to 25.
    row->getSlider()->setRange(0.0, maximum, 1.0);
    row->setValuePointer(value);
    row->addSliderListener(this);
    row->getSlider()->setTooltip(tip);
    keepControl(row);
    return row;
}

SxColorChipSelectionSlider* SxLightTool::makeLightRow(SxLight& light)
{
    return makeChipRow("lightColorSlider", "Light Strength", &light.lightStrength, &light.lightColor,
                       "The overall strength of the light. Moving the slider right will show more details and left "
                       "will show less details.",
                       "Change light color.");
}

SxColorChipSelectionSlider* SxLightTool::makeShadowStrengthRow(SxLight& light)
{
    return makeChipRow("shadowColorStrengthSlider", "Shadow Strength", &light.shadowStrength, &light.shadowColor,
                       "Controls the overall strength of the shadow.", "Change shadow color.");
}

SxLabelSlider* SxLightTool::makeShadowHeightRow(SxLight& light)
{
    return makeSliderRow("shadowHeightSlider", "Shadow Height", &light.shadowHeight, 15.0,
                         "Change how high the shadow is.");
}

SxLabelSlider* SxLightTool::makeShadowSoftnessRow(SxLight& light)
{
    return makeSliderRow("shadowRadiusSlider", "Shadow Softness", &light.shadowRadius, 25.0,
                         "Change the softness of the shadow.");
}

// An owner's content gets all four rows whatever the section flags say. Below a height of 400 they
// stand in two pairs; from 400 up each has its own line, and the tooltips set by the row makers
// are replaced.
void SxLightTool::buildOwnerContentControls(SxLayoutComponent& layout, SxLight& light)
{
    auto* lightRow = makeLightRow(light);
    auto* shadowRow = makeShadowStrengthRow(light);
    auto* heightRow = makeShadowHeightRow(light);
    auto* softnessRow = makeShadowSoftnessRow(light);
    if (layout.getHeight() < lighttool::tallOwnerContent)
    {
        layout.addControlPair(lightRow, shadowRow, false);
        layout.addControlPair(heightRow, softnessRow, false);
        return;
    }
    if (auto* chip = lightRow->getPicker())
        chip->setTooltip("Changes light temperature and colorcast.");
    shadowRow->getSlider()->setTooltip("Adjusts the shadow darkness.");
    heightRow->getSlider()->setTooltip("Increases the distance of the shadow off the paper.");
    softnessRow->getSlider()->setTooltip("Softens the edge of the shadow making it translucent.");
    for (auto* row : { (juce::Component*) lightRow, (juce::Component*) shadowRow, (juce::Component*) heightRow,
                       (juce::Component*) softnessRow })
        layout.addControl(row, false);
}

void SxLightTool::updateEditorControls()
{
    // Each row that can refresh itself reads its value from the light again. Entries that are gone
    // or of another type fail the cast and are passed over.
    for (auto& control : editorControls)
        if (auto* bound = dynamic_cast<SxUpdateComponent*>(control.getComponent()))
            bound->updateComponent();
}

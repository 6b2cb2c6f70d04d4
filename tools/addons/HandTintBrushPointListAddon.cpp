/*
 * Records brush and eraser strokes as point lists with a size per point, and replays them as soft
 * dabs into an alpha mask on request. Tools report through callbacks: points and finished strokes
 * go into the inherited stroke list, while activations, buttons and sliders end in one handler
 * that sorts them by component name. Brush size, opacity, variance and selected tool are static,
 * so a change made through one instance is seen by the others. Tools have to exist before the
 * panel or tool strip is filled, and the colour history must drop the picker before the controls
 * are released.
 */
#include "tools/addons/HandTintBrushPointListAddon.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "core/SxSettingsFile.h"
#include "extras/wizards/SxColorPaletteList.h"
#include "extras/wizards/SxLabelColorPickerWithColorHistory.h"
#include "imaging/strokes/SxBrush.h"
#include "imaging/strokes/SxBrushDabs.h"
#include "layers/Layer.h"
#include "layers/LayerCallback.h"
#include "tools/SxBrushLineTool.h"
#include "tools/addons/AddonBrushOptions.h"
#include "tools/addons/AddonToolRow.h"
#include "ui/kit/ColorHistoryAddon.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxLabelSliderPro.h"
#include "ui/kit/SxLayoutComponent.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxProBrushSizeSlider.h"
#include "ui/kit/SxSlider.h"
#include "ui/kit/SxTabController.h"
#include "ui/kit/SxThreeImageButton.h"

#include <cmath>
#include <memory>

// These statics are the live values: sliders are given their addresses, strokes copy them while
// being recorded, and loadSettings overwrites them for the whole process.
float HandTintBrushPointListAddon::sharedBrushSize = 120.0f;
float HandTintBrushPointListAddon::sharedBrushOpacity = 1.0f;
float HandTintBrushPointListAddon::sharedHueVariance = 0.5f;
int HandTintBrushPointListAddon::sharedSelectedTool = HandTintBrushPointListAddon::paintToolSelected;

namespace hand_tint
{
    // Stored settings are found by these exact strings, so changing one makes values saved earlier
    // read as the default.
    const char* const sizeKey = "HandTintBrushBrushSize";
    const char* const opacityKey = "HandTintBrushBrushOpacity";
    const char* const selectedToolKey = "HandTintBrushSelectedTool";
    const char* const paletteNameKey = "SxLabelColorPickerWithColorHistoryPaletteName";
    const char* const defaultPaletteCaption = "Color Palette : ";
    const char* const layerColourKeys[3] = { "brushColor.red", "brushColor.green", "brushColor.blue" };
    // Default for each of the three layer channels, so a layer without a stored colour loads as
    // the grey 120, 120, 120 and not as the frame's default colour.
    constexpr double layerColourDefault = 120.0;
    // Red, green, blue and alpha of the frame's setting, with their defaults.
    const char* const frameColourKeys[4] = { "BrushAddonColor.red", "BrushAddonColor.green", "BrushAddonColor.blue",
                                             "BrushAddonColor.alpha" };
    constexpr int frameColourDefaults[4] = { 255, 128, 128, 255 };

    // The mask dab of a stroke: soft, three quarters strong, every fifth of
    // the diameter.
    constexpr float dabSoftness = 0.2f;
    constexpr float dabStrength = 0.75f;
    constexpr float dabSpacingShare = 0.2f;

    const juce::Colour captionColour(250, 250, 250);

    // A channel from 0 to 255; what is no number reads as the fallback.
    juce::uint8 channelOf(double value, int fallback)
    {
        // This test comes before the cast because clamping does not remove a NaN, and casting one
        // to int is undefined.
        if (! std::isfinite(value))
            value = fallback;
        // Clamping the double first keeps the int cast in range; the bounds lie one outside 0 to
        // 255 so that jlimit makes the final cut. For example 1e12 becomes 256 and then 255, and
        // -40 becomes -1 and then 0.
        return (juce::uint8) juce::jlimit(0, 255, (int) std::clamp(value, -1.0, 256.0));
    }

    // A missing or non-finite number gives the fallback, which is returned unclamped and so has to
    // lie within the limits already. A finite number outside them moves to the nearer limit.
    float clampedNumber(const SxPropertySet& set, const char* key, float fallback, float minimum, float maximum)
    {
        const double value = set.readNumber(key, fallback);
        return std::isfinite(value) ? juce::jlimit(minimum, maximum, (float) value) : fallback;
    }

    // Alpha sits in the lowest byte and blue in the highest, so 0x8080FFFF reads as alpha 255, red
    // 255, green 128 and blue 128. These four have to agree with the byte order that sxPackColour
    // produces.
    juce::uint8 alphaOf(uint32_t c) { return (juce::uint8) (c & 0xffu); }
    juce::uint8 redOf(uint32_t c) { return (juce::uint8) ((c >> 8) & 0xffu); }
    juce::uint8 greenOf(uint32_t c) { return (juce::uint8) ((c >> 16) & 0xffu); }
    juce::uint8 blueOf(uint32_t c) { return (juce::uint8) ((c >> 24) & 0xffu); }

    SxLabel* addCaption(juce::Component& parent, const juce::String& name, const juce::String& text,
                        const juce::String& bounds)
    {
        auto* label = new SxLabel(name, text);
        label->setFont(juce::Font(12.0f));
        label->setColour(juce::Label::textColourId, captionColour);
        label->setJustificationType(juce::Justification::centredLeft);
        label->setSize(190, 23);
        parent.addAndMakeVisible(label);
        setBoundsFromExpression(label, bounds);
        return label;
    }

    SxImageButton* makeResetButton(Layer& owner)
    {
        // controlChanged recognises the button by this name, so the two strings have to stay the
        // same.
        auto* reset = new SxImageButton("resetToolButton");
        const auto art = sxGetInterfaceArt("icon_Mtab_reset");
        reset->setImages(false, true, true, art, 1.0f, {}, art, 1.0f, {}, sxGetInterfaceArt("icon_Mtab_reset_active"),
                         1.0f, {});
        // The layer hears the click, not the add-on; both the tool row and the option panels get
        // their reset button from here.
        reset->addListener(&owner);
        reset->setTooltip("Resets all paint strokes");
        return reset;
    }

    // brush is kept from stroke to stroke while the whole diameter stays.
    void drawStrokeDabs(SxImageAlphaByte& mask, const SxHandTintStroke& stroke, std::unique_ptr<SxBrush>& brush)
    {
        // A stroke without points or a mask without an image draws nothing, and the brush kept
        // from the previous stroke stays usable.
        if (stroke.points.empty() || ! mask.isValid())
            return;
        const float diameter = stroke.diameter;
        // Below 1 the whole diameter used for the stamp would be 0, and a NaN would slip through
        // the comparison alone, hence the separate finite test.
        if (! std::isfinite(diameter) || diameter < 1.0f)
            return;
        // Resampling is given a copy, so the const stroke keeps its recorded points whatever
        // happens to the list.
        SxPointList points = stroke.points;
        // Spacing follows the exact diameter while the stamp uses the whole one: a stroke of 50.5
        // places dabs 10.1 apart with a stamp of 50.
        const SxPointList dabs = resamplePointsBySpacing(points, diameter * dabSpacingShare);
        const float wholeDiameter = (float) (int) diameter;
        // Comparing floats for equality is sound here because both sides are whole numbers
        // produced by the same truncation. A size change from 50.2 to 50.9 therefore keeps the
        // stamp.
        if (brush == nullptr || brush->diameter != wholeDiameter)
        {
            brush = std::make_unique<SxBrush>(wholeDiameter, dabSoftness, dabStrength);
            brush->buildStamp();
        }
        // The style decides alone: erasingStyle takes dabs out of the mask and any other style,
        // including one from a subclass, adds them.
        const bool erases = stroke.strokeStyle == HandTintBrushPointListAddon::erasingStyle;
        for (const auto& p : dabs)
        {
            if (erases)
                eraseBrushDab(mask, nullptr, p, *brush, 1.0f);
            else
                stampBrushDab(mask, nullptr, p, 255, *brush, 1.0f);
        }
    }
}

HandTintBrushPointListAddon::HandTintBrushPointListAddon(Layer& owner, int isFilled, AddonFrame& addonFrame)
    : StrokeListAddon(owner), filled(isFilled), paletteCaption(hand_tint::defaultPaletteCaption), frame(addonFrame)
{
    using hand_tint::frameColourDefaults;
    int channels[4] = { frameColourDefaults[0], frameColourDefaults[1], frameColourDefaults[2],
                        frameColourDefaults[3] };
    // Without main settings the defaults stay in place, giving 255, 128, 128 with alpha 255. A
    // stored value that is not finite falls back for its own channel without touching the others.
    if (auto* settings = frame.getMainSettings())
        for (int i = 0; i < 4; ++i)
            channels[i] = hand_tint::channelOf(
                SxPropertySet::readNumber(*settings, hand_tint::frameColourKeys[i], frameColourDefaults[i]),
                frameColourDefaults[i]);
    // The array runs red, green, blue, alpha, but packing takes alpha first, which is why index 3
    // leads.
    brushColour = sxPackColour((juce::uint8) channels[3], (juce::uint8) channels[0], (juce::uint8) channels[1],
                               (juce::uint8) channels[2]);
}

HandTintBrushPointListAddon::~HandTintBrushPointListAddon()
{
    // The history belongs to the frame, which outlives the add-on, so its callback to the picker
    // has to go first. A picker that was already deleted reads as null here and needs nothing.
    if (auto* picker = colourPicker.getComponent())
        if (auto* history = frame.getColorHistory())
            history->clearChangedCallback(picker);
    // Tools the layer listed are gone already; the others go here.
    deleteTools();
}

void HandTintBrushPointListAddon::deleteTools()
{
    // The safe pointers turn null when a component is deleted elsewhere, so a tool already gone is
    // skipped and not deleted twice.
    for (SxTool* tool : { (SxTool*) paintTool.getComponent(), (SxTool*) eraseTool.getComponent(),
                          (SxTool*) eyeDropperTool.getComponent() })
    {
        if (tool == nullptr)
            continue;
        // Watching has to end while the tool still exists, before the call that deletes it.
        toolWatch.stopWatching(*tool);
        deleteAddonTool(frame, getOwner(), tool);
    }
    // With the pointers empty, createTools sees no paint tool and builds a new set on its next
    // call.
    paintTool = nullptr;
    eraseTool = nullptr;
    eyeDropperTool = nullptr;
}

SxBrushLineTool* HandTintBrushPointListAddon::getPaintTool() const noexcept { return paintTool.getComponent(); }
SxBrushLineTool* HandTintBrushPointListAddon::getEraseTool() const noexcept { return eraseTool.getComponent(); }

SxLabelColorPickerWithColorHistory* HandTintBrushPointListAddon::getColourPicker() const noexcept
{
    return colourPicker.getComponent();
}

SxTabController* HandTintBrushPointListAddon::getTabController() const noexcept { return tabController.getComponent(); }

//==============================================================================
// Strokes

int HandTintBrushPointListAddon::styleOf(SxTool* tool) const
{
    // The null test matters when no eraser exists: a null tool would otherwise equal the null
    // eraser pointer and be recorded as erasing.
    return tool != nullptr && tool == eraseTool.getComponent() ? erasingStyle : paintStrokeStyle();
}

void HandTintBrushPointListAddon::drawLineSegment(SxTool* tool, const SxPoint& newPoint, const SxPoint& previousPoint,
                                                  SxBrush* brush, bool erasing)
{
    // Size and style are taken from the shared value and from the tool itself; the brush and
    // erasing arguments are merely passed on to the chained callback.
    const float size = sharedBrushSize;
    // The stroke's diameter ends up as the latest size, while pointDiameters gains one entry per
    // point and so keeps sizes that changed during the stroke.
    addStrokePoint(newPoint, [this, tool, size](SxHandTintStroke& current) {
        current.diameter = size;
        current.strokeStyle = styleOf(tool);
        current.pointDiameters.push_back(size);
    });

    if (chainedCallback != nullptr)
        chainedCallback->drawLineSegment(tool, newPoint, previousPoint, brush, erasing);

    // Half the size plus one, cut to a whole number, covers the radius even for odd sizes: 51
    // gives 26.5 and then 26, against a radius of 25.5.
    const float half = (float) (int) (size * 0.5f + 1.0f);
    SxRect dirty(newPoint.x - half, newPoint.y - half, newPoint.x + half, newPoint.y + half);
    // Clipping needs the output image's dimensions; without an owner or image the region goes to
    // the frame as computed.
    if (auto* owner = getOwner(); owner != nullptr && owner->getOutputImage() != nullptr)
        dirty.intersect(SxRect::forImage(owner->getOutputImage()->width, owner->getOutputImage()->height));
    frame.renderRegion(dirty, false);
}

void HandTintBrushPointListAddon::strokeCompleted(SxTool* tool, const SxPointList& points)
{
    // Colour, opacity and variance are fixed at this moment, so a change made while the stroke was
    // being drawn applies to all of it. The final diameter likewise replaces the one set by the
    // last point.
    finishStroke([this, tool](SxHandTintStroke& current) {
        current.colour = brushColour;
        current.opacity = sharedBrushOpacity;
        current.diameter = sharedBrushSize;
        current.softness = 1.0f;
        current.hueVariance = sharedHueVariance;
        current.strokeStyle = styleOf(tool);
        // The copy has to be taken before the lists are cleared, or the finished stroke would have
        // no points. Clearing leaves the current stroke empty for the next one.
        SxHandTintStroke finished = current;
        current.points.clear();
        current.pointDiameters.clear();
        return finished;
    });
    if (chainedCallback != nullptr)
        chainedCallback->strokeCompleted(tool, points);
}

void HandTintBrushPointListAddon::invertStrokes()
{
    // Any nonzero value becomes 0, so two calls restore 0 and 1 but turn, say, 3 into 1.
    filled = filled != 0 ? 0 : 1;
    invertStrokeStyles(erasingStyle, paintStrokeStyle());
}

void HandTintBrushPointListAddon::renderStrokes(SxImageAlphaByte& mask, StrokeRenderMode mode)
{
    // One stamp is carried from stroke to stroke: diameters 50, 50, 80 build two stamps, while 50,
    // 80, 50 build three because just the latest is kept.
    std::unique_ptr<SxBrush> brush;
    // Strokes are drawn in list order, and that order shapes the result: an erasing stroke removes
    // paint laid before it, and later paint can cover the gap again.
    for (const auto& stroke : collectStrokes(mode))
        hand_tint::drawStrokeDabs(mask, stroke, brush);
}

//==============================================================================
// Tools

void HandTintBrushPointListAddon::createTools(Layer&)
{
    // The paint tool stands for the whole set, since the three are made together here and cleared
    // together in deleteTools. That makes repeated calls harmless, and both buildToolControls and
    // buildEffectPanel rely on it.
    if (paintTool != nullptr)
        return;

    auto makeBrush = [this](const juce::String& name, const juce::String& art, SxBrushMode mode, const juce::String& bounds,
                            const juce::String& tooltip) {
        const auto face = sxGetInterfaceArt(art);
        auto* tool = new SxBrushLineTool(name, face, face, sxGetInterfaceArt(art + "_active"), mode);
        tool->setSoftness(sharedToolSoftness);
        setUpAddonToolButton(*tool, bounds, tooltip);
        // The two callbacks serve different reports: the line callback brings points and finished
        // strokes, the second one brings activation to toolActivated.
        tool->lineCallback = this;
        tool->setSecondToolCallback(this);
        tool->hideMaskOverlay = true;
        toolWatch.watch(*tool);
        return tool;
    };
    // toolActivated and controlChanged compare these component names, so renaming a tool means
    // changing the strings there as well.
    paintTool = makeBrush("brushOnTool", paintToolArt(), SxBrushMode::paint, "0, 0, left + 50, top + 27", paintToolTooltip());
    eraseTool = makeBrush("brushOffTool", "icon_Mtab_brush_restore", SxBrushMode::erase, "48, 0, left + 50, top + 27",
                          "Erase the paint : keyboard ( E )");

    const auto dropperFace = sxGetInterfaceArt("icon_Mtab_eye-dropper");
    auto* dropper = new SxEyeDropperTool("eyeDropperTool", dropperFace, dropperFace,
                                         sxGetInterfaceArt("icon_Mtab_eye-dropper_active"), this);
    dropper->setSecondToolCallback(this);
    toolWatch.watch(*dropper);
    setUpAddonToolButton(*dropper, "0, 0, left + 50, top + 27",
                         "Color Selection Tool is a quick way to isolate areas for fast and accurate painting. "
                         "Example: If you choose a green color a mask is created for all the green areas found in the "
                         "image, to add more colors to the mask hold the SHIFT key and click on the new color. You "
                         "can also select this tool with keyboard ( I ).");
    eyeDropperTool = dropper;
}

void HandTintBrushPointListAddon::applySharedBrushToTools(bool withOpacity)
{
    // The eye dropper is left out because it has no brush size or opacity to set.
    for (auto* tool : { paintTool.getComponent(), eraseTool.getComponent() })
    {
        if (tool == nullptr)
            continue;
        // The cursor is updated last, after the new size is in the tool.
        tool->setBrushSize(sharedBrushSize);
        if (withOpacity)
            tool->setOpacity(sharedBrushOpacity);
        tool->updateCursor();
    }
}

void HandTintBrushPointListAddon::makeCurrent(SxTool* tool)
{
    frame.setCurrentTool(tool);
}

void HandTintBrushPointListAddon::buildToolControls(Layer& owner)
{
    if (controlsSuppressed)
        return;
    // The tools have to exist before they can be listed or their panels filled.
    createTools(owner);
    // The contains test allows this to run again for the same layer without listing a tool twice.
    for (SxTool* tool : { (SxTool*) paintTool.getComponent(), (SxTool*) eraseTool.getComponent(),
                          (SxTool*) eyeDropperTool.getComponent() })
        if (tool != nullptr && ! owner.tools.contains(tool))
            owner.addTool(tool, true);

    // The eye dropper gets no option panel here; size and opacity concern the two brushes alone.
    if (frame.usesToolTabBar())
        for (SxTool* tool : { (SxTool*) paintTool.getComponent(), (SxTool*) eraseTool.getComponent() })
            if (tool != nullptr)
                fillToolTabOptions(*tool, owner);
    applySharedBrushToTools(false);
}

void HandTintBrushPointListAddon::fillToolTabOptions(SxTool& tool, Layer& owner)
{
    auto* panel = tool.getToolUIComponent();
    // A panel filled by an earlier build keeps its controls.
    if (panel == nullptr || panel->findChildWithID("manualBrushSizeSlider") != nullptr)
        return;
    auto* reset = hand_tint::makeResetButton(owner);
    panel->addAndMakeVisible(reset);
    reset->setBounds(0, 3, 20, 20);

    hand_tint::addCaption(*panel, "brushSize", "Brush Size:", "30, 3, left + 190, top + 23");
    auto* size = new SxSlider("manualBrushSizeSlider");
    // The ID repeats the name because the guard at the top searches by ID. Without it a rebuild
    // would not find the slider and would add a second set of controls.
    size->setComponentID("manualBrushSizeSlider");
    size->getSlider()->setRange(addonMinimumBrushSize, addonMaximumBrushSize, 1.0);
    // The slider works on the static itself, whose address stays valid for the whole process, even
    // after this add-on is gone.
    size->setValuePointer(&sharedBrushSize);
    // These sliders report to the layer, whereas the size and opacity sliders on the column's
    // pages report to the add-on directly.
    size->addSliderListener(&owner);
    size->getSlider()->setTooltip("Increase the size of the brush strokes : keyboard ( ] )");
    panel->addAndMakeVisible(size);
    size->setBounds(95, 5, 120, 21);

    hand_tint::addCaption(*panel, "brushOpacity", "Opacity:", "210, 3, left + 90, top + 23");
    auto* opacity = new SxSlider("manualBrushOpacitySlider");
    opacity->getSlider()->setRange(0.0, 1.0, 0.01);
    opacity->setValuePointer(&sharedBrushOpacity);
    opacity->addSliderListener(&owner);
    opacity->getSlider()->setTooltip("Adjust the strength of the brush strokes");
    panel->addAndMakeVisible(opacity);
    opacity->setBounds(262, 5, 120, 21);

    // Both go on the list that refreshControls walks, so a size changed by key or on another
    // control shows here too.
    sliders.push_back(size);
    sliders.push_back(opacity);
}

void HandTintBrushPointListAddon::buildToolRow(SxLayoutComponent& layout, Layer& owner)
{
    // The tools shown in this row must have been made already, which is why buildEffectPanel calls
    // createTools before it.
    auto* reset = hand_tint::makeResetButton(owner);
    addAddonToolRow(layout, "tool_divider_2or4",
                    { { paintTool.getComponent(), 33 },
                      { eraseTool.getComponent(), 86 },
                      { eyeDropperTool.getComponent(), 140 },
                      { reset, 194 } });
}

void HandTintBrushPointListAddon::buildPages(Layer& owner)
{
    // Used below without a null test, so buildEffectPanel must have set tabController before
    // calling this.
    auto* tabs = tabController.getComponent();
    const bool toolTab = frame.usesToolTabBar();

    // The suffix keeps the twins on the paint and erase pages apart; the resulting names, such as
    // manualBrushSizeSlider01, are listed in controlChanged and have to match.
    auto addSizeAndOpacity = [this](SxLayoutComponent& page, const juce::String& suffix, const juce::String& sizeTip) {
        auto* size = new SxProBrushSizeSlider("manualBrushSizeSlider" + suffix, nullptr, "Brush Size");
        size->setRange(addonMinimumBrushSize, addonMaximumBrushSize, 1.0);
        size->setValuePointer(&sharedBrushSize);
        size->addSliderListener(this);
        size->getSlider()->setTooltip(sizeTip);
        page.addControlRow(size, false);
        auto* opacity = new SxLabelSliderPro("manualBrushOpacitySlider" + suffix, nullptr, "Brush Opacity");
        opacity->setValuePointer(&sharedBrushOpacity);
        opacity->addSliderListener(this);
        opacity->getSlider()->setTooltip("Adjust the strength of the brush strokes");
        page.addControlRow(opacity, false);
        sliders.push_back(size);
        sliders.push_back(opacity);
    };

    if (auto* paint = tabs->getPage(paintToolSelected))
    {
        // When the tool strip shows the tools, fillToolTabOptions has already supplied size and
        // opacity there, so the pages leave them out.
        if (! toolTab)
            addSizeAndOpacity(*paint, "01", {});
        // A subclass whose paint style is not 0 gets no colour picker. colourPicker then stays
        // null, which is why its other users test it.
        if (paintStrokeStyle() == 0)
        {
            auto* history = frame.getColorHistory();
            // The picker is handed the address of brushColour, so that field must stay alive for
            // as long as the picker uses it.
            auto* picker = new SxLabelColorPickerWithColorHistory("HandTintBrushColorPicker", "Brush Color", history,
                                                                  &brushColour, false, false);
            picker->controlChangedCallback = this;
            paint->addControlRow(picker, false);
            // The caption restored from the layer's settings is shown at once, without reporting
            // it as a change.
            if (auto* label = picker->getPaletteLabel())
                label->setText(paletteCaption, juce::dontSendNotification);
            if (auto* button = picker->getPicker())
                button->setTooltip("Click to choose a color to paint on your image");
            colourPicker = picker;
        }
        paint->finishLayout();
    }
    if (auto* erase = tabs->getPage(eraseToolSelected))
    {
        if (! toolTab)
            addSizeAndOpacity(*erase, "02", "Increase the size of the brush strokes : keyboard ( ] )");
        erase->finishLayout();
    }
    if (auto* dropper = tabs->getPage(eyeDropperSelected))
    {
        if (! toolTab)
        {
            auto* hue = new SxLabelSliderPro("hueVarianceSlider", nullptr, "Color Variance");
            hue->setValuePointer(&sharedHueVariance);
            // Both the add-on and the layer listen to this slider, unlike the size and opacity
            // sliders on the other pages.
            hue->addSliderListener(this);
            hue->addSliderListener(&owner);
            hue->getSlider()->setTooltip("Move the slider right to add similar colors to the mask or move left to "
                                         "reduce the amount");
            dropper->addControlRow(hue, false);
            sliders.push_back(hue);

            auto* clear = new SxThreeImageButton("clearSelectionButton", "Clear Selection", false);
            setBoundsFromExpression(clear, "15, 0, left + 214, top + 23");
            clear->addListener(&owner);
            clear->setEnabled(false);
            clear->setTooltip("Remove the Color Selection mask (You can also press X in the top left corner of your "
                              "image)");
            dropper->addControl(clear, true);
            clearSelectionButton = clear;
        }
        dropper->finishLayout();
    }
}

void HandTintBrushPointListAddon::buildEffectPanel(SxLayoutComponent& layout)
{
    auto* owner = getOwner();
    if (owner == nullptr)
        return;
    createTools(*owner);
    layoutComponent = &layout;
    // Cleared during the build so that toolActivated ignores activations caused by the build
    // itself. Otherwise selecting a tool below could send a report to the layer while the panel is
    // half finished.
    panelBuilt = false;

    if (! frame.usesToolTabBar())
        buildToolRow(layout, *owner);

    auto* tabs = new SxTabController(&sharedSelectedTool, "toolEffectTabController");
    setBoundsFromExpression(tabs, "0, 0, left + 230, top + 200");
    layout.addControl(tabs, false);
    // Three pages match the values 0 to 2 of SelectedTool, which buildPages uses as page indices.
    tabs->createPages(3, 5, 5);
    // This has to be set before buildPages, which reads the controller from here.
    tabController = tabs;
    buildPages(*owner);

    tabs->updateComponent();
    applySharedBrushToTools(false);
    selectCurrentTool();
    panelBuilt = true;
}

void HandTintBrushPointListAddon::selectCurrentTool()
{
    // Stays null for noToolSelected, and also when the chosen tool does not exist; in both cases
    // the frame and the layer are told that no tool is current.
    SxTool* wanted = nullptr;
    switch (sharedSelectedTool)
    {
        case paintToolSelected:  wanted = paintTool.getComponent(); break;
        case eraseToolSelected:  wanted = eraseTool.getComponent(); break;
        case eyeDropperSelected: wanted = eyeDropperTool.getComponent(); break;
        case noToolSelected:     break;
        // A number outside the enum leaves the current tool as it is, unlike noToolSelected, which
        // clears it.
        default:                 return;
    }
    makeCurrent(wanted);
    if (auto* owner = getOwner())
        owner->currentTool = wanted;
}

void HandTintBrushPointListAddon::updateActiveCursor()
{
    for (auto* tool : { paintTool.getComponent(), eraseTool.getComponent() })
        if (tool != nullptr && tool->isActive())
            tool->updateCursor();
}

bool HandTintBrushPointListAddon::isPaintToolSelected() const
{
    // The selection is shared by the whole process, so it may come from another add-on; requiring
    // the tool as well ties the answer to this one.
    return paintTool != nullptr && sharedSelectedTool == paintToolSelected;
}

bool HandTintBrushPointListAddon::isEraseToolSelected() const
{
    return eraseTool != nullptr && sharedSelectedTool == eraseToolSelected;
}

bool HandTintBrushPointListAddon::keyPressed(const juce::KeyPress& key)
{
    auto* paint = paintTool.getComponent();
    auto* erase = eraseTool.getComponent();
    auto* dropper = eyeDropperTool.getComponent();
    if (paint == nullptr && erase == nullptr && dropper == nullptr)
        return false;

    const int character = addonKeyCharacter(key);
    if (character == 'B' || character == 'O' || character == 'E' || character == 'I')
    {
        SxTool* tool = character == 'E' ? (SxTool*) erase : character == 'I' ? (SxTool*) dropper : (SxTool*) paint;
        // A tool that is already active is not made current again. The key is reported as unused
        // either way, so the caller may still handle it.
        if (tool != nullptr && ! tool->isActive())
            makeCurrent(tool);
        return false;
    }
    if (character != '[' && character != ']')
        return false;
    if (character == '[' && sharedBrushSize == 0.0f)
        return false;

    // Fine steps for small brushes, coarser ones from 50 up.
    const float step = sharedBrushSize < 50.0f ? 6.0f : 12.0f;
    if (character == ']')
    {
        // At the maximum nothing can change, so the key is left unused and no controls are
        // refreshed. The exact comparison works because jmin yields the limit itself.
        if (sharedBrushSize == addonMaximumBrushSize)
            return false;
        sharedBrushSize = juce::jmin(addonMaximumBrushSize, sharedBrushSize + step);
    }
    else
    {
        sharedBrushSize = juce::jmax(addonMinimumBrushSize, sharedBrushSize - step);
    }
    // The tools take the new size first, then the sliders are brought into line with it.
    applySharedBrushToTools(false);
    refreshControls();
    return true;
}

//==============================================================================
// Controls

void HandTintBrushPointListAddon::refreshControls()
{
    for (SxTool* tool : { (SxTool*) paintTool.getComponent(), (SxTool*) eraseTool.getComponent(),
                          (SxTool*) eyeDropperTool.getComponent() })
        if (tool != nullptr)
            tool->updateToolUI();
    for (auto& slider : sliders)
        if (slider != nullptr)
            slider->updateComponent();
    if (auto* tabs = tabController.getComponent())
        tabs->updateComponent();
}

void HandTintBrushPointListAddon::storeColourInFrameSettings()
{
    auto* settings = frame.getMainSettings();
    if (settings == nullptr)
        return;
    // Listed in the order of frameColourKeys, not in packed byte order, because the loop pairs the
    // two by index. The constructor reads the same keys, so the next add-on starts with this
    // colour.
    const int channels[4] = { hand_tint::redOf(brushColour), hand_tint::greenOf(brushColour),
                              hand_tint::blueOf(brushColour), hand_tint::alphaOf(brushColour) };
    for (int i = 0; i < 4; ++i)
        settings->setValue(hand_tint::frameColourKeys[i], channels[i]);
    settings->saveIfNeeded();
}

void HandTintBrushPointListAddon::controlChanged(juce::Component* control)
{
    // Both steps run for any control, before the name is examined, so the frame's stored colour
    // and the brushes are up to date in each branch below.
    storeColourInFrameSettings();
    applySharedBrushToTools(true);

    // A null control gives an empty name, which matches none of the names and falls through to the
    // mask button branch.
    const auto name = control != nullptr ? control->getName() : juce::String();
    // The tool strip's sliders drive the shared values as their column twins do.
    static const juce::StringArray sliderNames { "manualBrushSizeSlider01", "manualBrushSizeSlider02",
                                                 "manualBrushOpacitySlider01", "manualBrushOpacitySlider02",
                                                 "manualBrushSizeSlider", "manualBrushOpacitySlider" };
    if (sliderNames.contains(name))
    {
        if (auto* owner = getOwner())
            owner->pushUndoState();
    }
    else if (name == "brushOnTool" || name == "brushOffTool")
    {
        if (auto* tabs = tabController.getComponent())
            tabs->updateComponent();
        if (auto* layout = layoutComponent.getComponent())
            layout->updateLayout();
    }
    else if (name == "resetToolButton")
    {
        // Finished strokes leave the list and the two brushes drop the points they hold
        // themselves, so neither source keeps part of the old painting.
        deleteFinishedStrokes();
        for (auto* tool : { paintTool.getComponent(), eraseTool.getComponent() })
            if (tool != nullptr)
                tool->clearPoints();
    }
    else if (name == "HandTintBrushColorPicker")
    {
        // The caption is read back from the label so that saveSettings stores the palette shown at
        // the time of this change.
        if (auto* picker = colourPicker.getComponent())
            if (auto* label = picker->getPaletteLabel())
                paletteCaption = label->getText();
        if (auto* owner = getOwner())
            owner->pushUndoState();
        // Leaves before refreshControls, so a colour change does not update the tools, sliders and
        // tabs.
        return;
    }
    else
    {
        pressMaskButton(name, filled);
    }
    refreshControls();
}

void HandTintBrushPointListAddon::colourChanged(juce::Component* picker, uint32_t packedColour)
{
    // Stored before the layer is told, so whatever reacts to the report already reads the new
    // colour.
    brushColour = packedColour;
    if (auto* owner = getOwner())
        owner->controlChanged(picker);
}

void HandTintBrushPointListAddon::toolActivated(SxTool* tool, bool active)
{
    // Deactivation is ignored because the tool that takes over sends its own report; the selection
    // thus keeps its last value when a tool is merely switched off.
    if (! active || ! panelBuilt || tool == nullptr)
        return;
    const auto name = tool->getName();
    if (name == "brushOnTool")
        sharedSelectedTool = paintToolSelected;
    else if (name == "brushOffTool")
        sharedSelectedTool = eraseToolSelected;
    else if (name == "eyeDropperTool")
        sharedSelectedTool = eyeDropperSelected;
    // The shared selection is updated before this report, so a handler that refreshes the tabs
    // finds the new page.
    if (auto* owner = getOwner())
        owner->controlChanged(tool);
}

// Clicks and slider moves share one path, so a new control needs its name handled in
// controlChanged and no listener code of its own.
void HandTintBrushPointListAddon::buttonClicked(juce::Button* button) { controlChanged(button); }
void HandTintBrushPointListAddon::sliderValueChanged(juce::Slider* slider) { controlChanged(slider); }

void HandTintBrushPointListAddon::colourPicked(SxEyeDropperTool* tool, const SxPoint& imagePoint, bool shiftHeld)
{
    // Picks are not used by the add-on itself; without a chained callback they have no effect.
    if (chainedCallback != nullptr)
        chainedCallback->colourPicked(tool, imagePoint, shiftHeld);
}

void HandTintBrushPointListAddon::sourceImageChanged(SxImageRgbaBytes*, bool) { updateActiveCursor(); }

void HandTintBrushPointListAddon::releaseControls()
{
    // The active tool is noted while the tools still exist, so that the next buildEffectPanel
    // selects it again. If none is active, the earlier selection stands.
    if (paintTool != nullptr && paintTool->isActive())
        sharedSelectedTool = paintToolSelected;
    else if (eraseTool != nullptr && eraseTool->isActive())
        sharedSelectedTool = eraseToolSelected;
    else if (eyeDropperTool != nullptr && eyeDropperTool->isActive())
        sharedSelectedTool = eyeDropperSelected;

    // As in the destructor, the callback has to be cleared while the picker pointer is still set;
    // further down it is emptied.
    if (auto* picker = colourPicker.getComponent())
        if (auto* history = frame.getColorHistory())
            history->clearChangedCallback(picker);

    deleteTools();
    clearSelectionButton = nullptr;
    tabController = nullptr;
    colourPicker = nullptr;
    sliders.clear();
    // Tool activations are ignored from here until a panel is built again. Strokes, brush colour
    // and caption are kept.
    panelBuilt = false;
}

//==============================================================================
// Sizes and settings

void HandTintBrushPointListAddon::loadSettings(const SxPropertySet& set, const bool&)
{
    // Loading one layer replaces the size, opacity and selected tool for all hand-tint add-ons,
    // since these are the shared statics.
    sharedBrushSize
        = hand_tint::clampedNumber(set, hand_tint::sizeKey, 120.0f, addonMinimumBrushSize, addonMaximumBrushSize);
    sharedBrushOpacity = hand_tint::clampedNumber(set, hand_tint::opacityKey, 1.0f, 0.0f, 1.0f);
    // Out-of-range numbers move to the nearest valid choice: 7 selects the eye dropper and -5
    // selects no tool.
    sharedSelectedTool = juce::jlimit((int) noToolSelected, (int) eyeDropperSelected,
                                      set.readInt(hand_tint::selectedToolKey, paintToolSelected));
    juce::uint8 rgb[3];
    for (int i = 0; i < 3; ++i)
    {
        const double stored = set.readNumber(hand_tint::layerColourKeys[i], hand_tint::layerColourDefault);
        // Fractions are dropped, so 127.9 loads as 127. A NaN survives trunc and is then replaced
        // by 120 in channelOf.
        rgb[i] = hand_tint::channelOf(std::trunc(stored), (int) hand_tint::layerColourDefault);
    }
    // The layer's settings hold no alpha, so the one already in brushColour, first read from the
    // frame's settings, is carried over.
    brushColour = sxPackColour(hand_tint::alphaOf(brushColour), rgb[0], rgb[1], rgb[2]);
    paletteCaption = set.getValue(hand_tint::paletteNameKey, hand_tint::defaultPaletteCaption);
    // The default passed above covers a missing entry; this covers one stored as an empty string.
    if (paletteCaption.isEmpty())
        paletteCaption = hand_tint::defaultPaletteCaption;
}

void HandTintBrushPointListAddon::saveSettings(SxPropertySet& set, const bool&)
{
    // Mirrors loadSettings key by key. The alpha is left out because it is kept in the frame's
    // settings, and hue variance is not written here.
    set.setFloat(hand_tint::sizeKey, sharedBrushSize);
    set.setFloat(hand_tint::opacityKey, sharedBrushOpacity);
    set.setInt(hand_tint::selectedToolKey, sharedSelectedTool);
    set.setInt(hand_tint::layerColourKeys[0], hand_tint::redOf(brushColour));
    set.setInt(hand_tint::layerColourKeys[1], hand_tint::greenOf(brushColour));
    set.setInt(hand_tint::layerColourKeys[2], hand_tint::blueOf(brushColour));
    set.setString(hand_tint::paletteNameKey, paletteCaption);
}

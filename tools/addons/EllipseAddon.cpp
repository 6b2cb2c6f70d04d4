/*
 * Keeps a short list of ellipses for a layer and turns it into an 8-bit mask that is rebuilt only
 * when its inputs change. Edits come from the option panel's buttons or from the canvas tool,
 * which works on the same list through the callback. A render copies the list under the lock,
 * compares the copy with what the kept mask was drawn from, and draws outside the lock, so slow
 * drawing never blocks editing. Settings hold the ellipses in a fixed square space, and saving and
 * loading convert between that and the working image size.
 */
#include "tools/addons/EllipseAddon.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "imaging/raster/SxParallelBands.h"
#include "layers/Layer.h"
#include "layers/LayerCallback.h"
#include "tools/addons/AddonBrushOptions.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxThreeImageButton.h"

#include <algorithm>
#include <cmath>

namespace ellipse_addon
{
    const char* const countKey = "numberEllipses";
    const char* const centreXKey = "ellipseXValue";
    const char* const centreYKey = "ellipseYValue";
    const char* const radiusXKey = "ellipseRadiusXValue";
    const char* const radiusYKey = "ellipseRadiusYValue";
    const char* const angleKey = "mOrientation";

    const juce::Colour captionColour(250, 250, 250);

    // Ellipse 0 has no number after its keys, ellipse i > 0 has i.
    juce::String keyFor(const char* name, int index)
    {
        // For the centre's x the keys run "ellipseXValue", "ellipseXValue1", "ellipseXValue2".
        // Saving and loading both go through here, so the numbering has to stay the same for
        // stored settings to be readable.
        return index == 0 ? juce::String(name) : juce::String(name) + juce::String(index);
    }

    // The ellipses as the mask draws them.
    SxEllipseList widened(SxEllipseList list)
    {
        // The list arrives by value, so only the copy grows and the caller's ellipses keep their
        // radii. Radii of 200 by 120 become 240 by 144, and the cache is updated because the radii
        // changed after it was last computed.
        for (auto& e : list)
        {
            e.radii.x *= EllipseAddon::maskRadiusFactor;
            e.radii.y *= EllipseAddon::maskRadiusFactor;
            e.updateCache();
        }
        return list;
    }

    // Compares exactly, without a tolerance, so the smallest move counts as a change. The selected
    // flag is left out, so merely selecting an ellipse does not cost a new mask.
    bool sameMaskSource(const SxEllipseList& a, const SxEllipseList& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].centre.x != b[i].centre.x || a[i].centre.y != b[i].centre.y || a[i].radii.x != b[i].radii.x
                || a[i].radii.y != b[i].radii.y || a[i].orientation != b[i].orientation || a[i].inner != b[i].inner)
                return false;
        return true;
    }

    // One ellipse overwrites the mask; several are each drawn on their own and
    // merged into what it holds. Rows go in bands over the thread pool, each
    // band with a generator of its own for the noise.
    void drawEllipsesInto(SxImageAlphaByte& mask, const SxEllipseList& drawn, bool invert)
    {
        // With no ellipses the mask is left exactly as the caller passed it.
        if (! mask.isValid() || drawn.empty())
            return;
        const int width = mask.width;
        // The base is drawn anew for each call, so rebuilding a mask from the same ellipses does
        // not repeat the earlier noise.
        const juce::int64 seedBase = juce::Random().nextInt64();
        // Only a merge needs the second image. It is made once, before the bands start, and shared
        // by them; if it cannot be had, the mask stays untouched.
        SxOwned<SxImageAlphaByte> scratch(drawn.size() > 1 ? new SxImageAlphaByte(width, mask.height) : nullptr);
        if (drawn.size() > 1 && (scratch == nullptr || ! scratch->isValid()))
            return;

        // The estimate grows with the number of ellipses: a width of 1000 with two ellipses gives
        // 80000 per row.
        const double workPerRow = (double) width * 40.0 * (double) drawn.size();
        forEachBand(mask.height, workPerRow, [&](int begin, int end) {
            // juce::Random is not made for use by several threads at once, so each band owns one.
            // Adding the first row times 7919 keeps the seeds apart: bands starting at rows 0 and
            // 64 differ by 506816.
            juce::Random random(seedBase + (juce::int64) begin * 7919);
            // Bands run from begin up to but not including end, while the span names its last
            // column and row, hence the two subtractions of 1.
            const SxPixelSpan rows { 0, begin, width - 1, end - 1 };
            if (drawn.size() == 1)
            {
                drawn.front().drawMask(mask, invert, rows, random);
                return;
            }
            for (const auto& e : drawn)
            {
                // Bands can share the scratch image because each one draws and reads only its own
                // rows. Every ellipse overwrites those rows, so they must be merged before the
                // next one is drawn.
                e.drawMask(*scratch, invert, rows, random);
                for (int y = begin; y < end; ++y)
                {
                    uint8_t* m = mask.getRowPointer(y);
                    const uint8_t* s = scratch->getRowPointer(y);
                    // The merge can only raise a value and never passes 255, so the cast back to a
                    // byte loses nothing. With m = 100 and s = 100 it adds 15500 / 255 = 60 and
                    // gives 160; s = 0 changes nothing and s = 255 gives 255.
                    for (int x = 0; x < width; ++x)
                        m[x] = (uint8_t) (m[x] + (s[x] * (255 - m[x])) / 255);
                }
            }
        });
    }

    void addCaption(SxComponent& panel, const juce::String& name, const juce::String& text, int x, int width)
    {
        auto* label = new SxLabel(name, text);
        label->setFont(juce::Font(12.0f));
        label->setColour(juce::Label::textColourId, captionColour);
        label->setMinimumHorizontalScale(1.0f);
        label->setJustificationType(juce::Justification::centredLeft);
        panel.addAndMakeVisible(label);
        label->setBounds(x, 2, width, 23);
    }

    juce::Button* addImageButton(SxComponent& panel, Layer& owner, const juce::String& name, const juce::String& art,
                                 const juce::String& tooltip, juce::Rectangle<int> bounds)
    {
        auto* button = new SxImageButton(name);
        button->setImages(false, true, true, sxGetInterfaceArt(art), 1.0f, {}, sxGetInterfaceArt(art + "_hover"), 1.0f,
                          {}, sxGetInterfaceArt(art + "_active"), 1.0f, {});
        button->setTooltip(tooltip);
        // Clicks go to the layer and not to this add-on; controlChanged then tells the buttons
        // apart by the name given here.
        button->addListener(&owner);
        panel.addAndMakeVisible(button);
        button->setBounds(bounds);
        return button;
    }
}


EllipseAddon::EllipseAddon(Layer& owner, int, AddonFrame& addonFrame) : AddonCallback(owner), frame(addonFrame) {}

EllipseAddon::~EllipseAddon()
{
    // A layer that is going away has deleted the tools it lists already.
    deleteEllipseTool();
}

//==============================================================================
void EllipseAddon::ellipsesChanged()
{
    if (auto* owner = getOwner())
    {
        owner->refreshControls();
        owner->pushUndoState();
    }
}

void EllipseAddon::deselectAll()
{
    // The mutex is not recursive, so this must not be called by code that already holds the lock.
    const std::lock_guard<std::mutex> guard(ellipsesLock);
    for (auto& e : ellipses)
        e.selected = false;
}

bool EllipseAddon::wantsControls() { return true; }

bool EllipseAddon::toggleInverted()
{
    // No mask is touched here. The next render finds that the flag differs from maskInverted and
    // builds a new one.
    inverted = ! inverted;
    return inverted;
}

void EllipseAddon::setInverted(bool shouldInvert) { inverted = shouldInvert; }

LayerCallback* EllipseAddon::frameCallback() const
{
    auto* layer = getOwner();
    if (layer != nullptr && layer->layerCallback != nullptr)
        return layer->layerCallback;
    return frame.getFrameLayerCallback();
}

SxPoint EllipseAddon::workingSize() const
{
    auto* callback = frameCallback();
    auto* image = callback != nullptr ? callback->getWorkingImage() : nullptr;
    // A zero size stands for "no working image". Saving and loading test for it before they
    // rescale, since it cannot serve as a scale.
    if (image == nullptr || image->width <= 0 || image->height <= 0)
        return { 0.0f, 0.0f, 1.0f };
    return { (float) image->width, (float) image->height, 1.0f };
}

SxEllipseShape EllipseAddon::makeDefaultEllipse()
{
    const SxPoint size = workingSize();
    const int w = (int) size.x, h = (int) size.y;
    SxEllipseShape e;
    // The halves and fifths are whole-number divisions: a 1003 by 600 image gives the centre (501,
    // 300) and radii 200 and 120.
    e.centre = SxPoint((float) (w / 2), (float) (h / 2), 1.0f);
    e.radii = SxPoint((float) (w / 5), (float) (h / 5), 1.0f);
    const bool touchHost = frame.servesTouchHost();
    // nextFloat lies in 0 to 1 with 1 excluded, so the turn runs from -0.1 up to just under 0.1.
    e.orientation = touchHost ? 0.0 : (double) juce::Random::getSystemRandom().nextFloat() * 0.2 - 0.1;
    e.inner = 0.4;
    e.selected = true;
    e.updateCache();
    return e;
}

void EllipseAddon::renderDetailMask(SxImageAlphaByte& mask)
{
    SxEllipseList drawn;
    bool invert = false;
    {
        // List and flag are copied together and the lock is released before drawing. This path
        // draws every time and leaves the kept mask and its records alone.
        const std::lock_guard<std::mutex> guard(ellipsesLock);
        drawn = ellipse_addon::widened(ellipses);
        invert = inverted;
    }
    ellipse_addon::drawEllipsesInto(mask, drawn, invert);
}

void EllipseAddon::render(LayerRenderContext& context)
{
    // Disabling stops new builds but does not drop the mask of the last enabled render.
    if (! enabled)
        return;
    auto* source = context.imageBelow;
    if (source == nullptr || source->width <= 0 || source->height <= 0)
    {
        // Without an image there is no size to draw for. Dropping the mask also makes the next
        // valid render build one, whatever the ellipses are.
        detailMask.reset();
        maskEllipses.clear();
        return;
    }

    SxEllipseList current;
    bool invert = false;
    {
        const std::lock_guard<std::mutex> guard(ellipsesLock);
        current = ellipses;
        invert = inverted;
    }
    // Size, inversion and ellipses must all match for the mask to be kept. The comparison uses the
    // ellipses before widening, which is also the form stored below; storing the widened ones
    // would make every render look changed.
    if (detailMask != nullptr && detailMask->width == source->width && detailMask->height == source->height
        && maskInverted == invert && ellipse_addon::sameMaskSource(maskEllipses, current))
        return;

    SxOwned<SxImageAlphaByte> mask(new SxImageAlphaByte(source->width, source->height));
    // The new mask is finished before it replaces the old one, so a failed allocation leaves the
    // earlier mask and its records in step with each other.
    if (! mask->isValid())
        return;
    ellipse_addon::drawEllipsesInto(*mask, ellipse_addon::widened(current), invert);
    detailMask = std::move(mask);
    // Moving is possible here because widened worked on its own copy and current still holds the
    // original radii.
    maskEllipses = std::move(current);
    maskInverted = invert;
    ++maskBuilds;
}

//==============================================================================
void EllipseAddon::showToolAfterEdit()
{
    // The tool is used without a null check; controlChanged has already returned if there is none.
    ellipseTool->setOverlayHidden(false);
    if (! ellipseTool->isActive())
        if (auto* callback = frameCallback())
        {
            // The current tool is cleared first, so the ellipse tool is set as a change from no
            // tool at all.
            callback->setCurrentTool(nullptr);
            callback->setCurrentTool(ellipseTool.getComponent());
        }
    ellipseTool->repaintDocument();
}

void EllipseAddon::updateButtons()
{
    const int count = (int) ellipses.size();
    // The buttons are safe pointers and may be null when no option panel exists or it has been
    // deleted. Adding stops at the tool's limit, and deleting needs at least one ellipse.
    if (addButton != nullptr)
        addButton->setEnabled(count < SxEllipseTool::maxEllipses);
    if (deleteButton != nullptr)
        deleteButton->setEnabled(count > 0);
}

void EllipseAddon::controlChanged(juce::Component* control)
{
    if (control == nullptr)
        return;
    const auto name = control->getName();
    // Inverting needs no tool and is handled before the tool check, so it works even when the
    // ellipse tool does not exist.
    if (name == "invertEllipseButton")
    {
        toggleInverted();
        return;
    }
    const bool adds = name == "addEllipseTool", removes = name == "removeEllipseTool";
    if ((! adds && ! removes) || ellipseTool == nullptr)
        return;

    if (adds)
    {
        // The limit is checked again although the button is disabled at it, because this method
        // can be called with the control directly.
        if ((int) ellipses.size() >= SxEllipseTool::maxEllipses)
            return;
        // The default ellipse arrives selected, so clearing the others first leaves it as the only
        // selected one. deselectAll releases the lock before addEllipse is called.
        deselectAll();
        ellipseTool->addEllipse(makeDefaultEllipse());
    }
    else
    {
        ellipseTool->removeSelectedEllipses(true);
    }
    updateButtons();
    showToolAfterEdit();
}

void EllipseAddon::buildToolControls(Layer& owner)
{
    if (! wantsControls())
        return;
    // A panel built again replaces the tool of the last one.
    deleteEllipseTool();

    auto* tool = new SxEllipseTool("ellipseTool", sxGetInterfaceArt("Ellipse_New_Toolbar"),
                                   sxGetInterfaceArt("Ellipse_New_Toolbar"),
                                   sxGetInterfaceArt("Ellipse_New_Toolbar_Active"));
    ellipseTool = tool;
    owner.addTool(tool, true);
    tool->setBounds(115, 0, 50, 27);
    tool->callback = this;
    tool->setTooltip("Show or hide the detail tool ellipse. Move and resize the ellipse to an area where fine "
                     "detail or focus is needed.");
    // The two buttons are created in here, so their enabled state can only be set afterwards.
    // Without a panel they stay null and updateButtons skips them.
    if (auto* panel = tool->getToolUIComponent())
        fillOptionPanel(*panel, owner);
    updateButtons();
}

void EllipseAddon::fillOptionPanel(SxComponent& panel, Layer& owner)
{
    ellipse_addon::addCaption(panel, "Add Detail", "Add Detail:", 0, 90);
    addButton = ellipse_addon::addImageButton(panel, owner, "addEllipseTool", "tool_ellipseadd",
                               "Add a detail tool ellipse or several. Move and resize each ellipse to the area where "
                               "fine detail or focus is needed.",
                               { 52, 0, 52, 27 });
    ellipse_addon::addCaption(panel, "Delete Detail", "Delete Detail:", 103, 99);
    deleteButton = ellipse_addon::addImageButton(panel, owner, "removeEllipseTool", "tool_ellipsedelete",
                                  "Use this to delete the detail tool ellipse(s).", { 167, 0, 50, 27 });

    auto* invert = new SxRoundRectangleButton("invertEllipseButton", "Invert", "Invert the strokes in the image.", 3,
                                              sxPackColour(255, 69, 69, 69), sxPackColour(255, 129, 129, 129),
                                              sxPackColour(255, 79, 195, 212), sxPackColour(255, 59, 59, 59));
    // This button also reports to the layer; its name is the one that controlChanged compares for
    // the inversion.
    invert->addListener(&owner);
    panel.addAndMakeVisible(invert);
    setBoundsFromExpression(invert, "220, 5, left + 65, top+20");

    auto* apply = new SxRoundRectangleButton(
        "applyButton", "Apply",
        "Apply your ellipse changes to the image. You can also see the changes by changing any other control in the "
        "adjust area.",
        3, sxPackColour(255, 79, 195, 212), sxPackColour(255, 79, 195, 212), sxPackColour(255, 81, 196, 212),
        sxPackColour(255, 61, 176, 192));
    apply->addListener(&owner);
    panel.addAndMakeVisible(apply);
    apply->setBounds(412, 6, 75, 18);
}

void EllipseAddon::deleteEllipseTool()
{
    // The pointer is taken before the members are cleared. It is null when the layer has already
    // deleted the tool or when this has run before, so repeated calls do nothing.
    SxEllipseTool* tool = ellipseTool.getComponent();
    ellipseTool = nullptr;
    addButton = nullptr;
    deleteButton = nullptr;
    if (tool == nullptr)
        return;
    // The callback is cut before deletion, so the tool cannot call back into the add-on while it
    // is being taken down.
    tool->callback = nullptr;
    deleteAddonTool(frame, getOwner(), tool);
}

void EllipseAddon::releaseControls() { deleteEllipseTool(); }

void EllipseAddon::sourceImageChanged(SxImageRgbaBytes*, bool)
{
    // Only the presence of ellipses matters here; the new image itself is not read.
    if (deleteButton != nullptr)
        deleteButton->setEnabled(! ellipses.empty());
}

//==============================================================================
void EllipseAddon::rescaleAll(const SxPoint& newSize, const SxPoint& oldSize)
{
    // The list itself is changed here, under one lock for all ellipses, so a render never copies a
    // half-scaled list. Saving works on copies instead.
    const std::lock_guard<std::mutex> guard(ellipsesLock);
    for (auto& e : ellipses)
    {
        e.updateCache();
        e.rescale(newSize, oldSize, SxFitMode::stretch);
        e.updateCache();
    }
}

void EllipseAddon::scaleToFullSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize)
{
    if (preview == nullptr || fullSize == nullptr)
        return;
    // The target size goes first and the present size second. scaleToPreviewSize passes the same
    // two the other way round.
    rescaleAll({ (float) fullSize->width, (float) fullSize->height, 1.0f },
               { (float) preview->width, (float) preview->height, 1.0f });
}

void EllipseAddon::scaleToPreviewSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize)
{
    if (preview == nullptr || fullSize == nullptr)
        return;
    rescaleAll({ (float) preview->width, (float) preview->height, 1.0f },
               { (float) fullSize->width, (float) fullSize->height, 1.0f });
}

void EllipseAddon::saveSettings(SxPropertySet& set, const bool&)
{
    if (ellipses.empty())
        return;
    const SxPoint stored(storedSpace, storedSpace, 1.0f);
    // With no working image the stored space is used for both sizes, so the coordinates are
    // treated as being in that space already. Loading makes the same substitution.
    SxPoint working = workingSize();
    if (working.x <= 0.0f)
        working = stored;

    // Written from copies: the list in memory is never rescaled and back.
    SxEllipseList copies;
    {
        const std::lock_guard<std::mutex> guard(ellipsesLock);
        copies = ellipses;
    }
    for (int i = 0; i < (int) copies.size(); ++i)
    {
        auto e = copies[(size_t) i];
        e.rescale(stored, working, SxFitMode::stretch);
        set.setFloat(ellipse_addon::keyFor(ellipse_addon::centreXKey, i), e.centre.x);
        set.setFloat(ellipse_addon::keyFor(ellipse_addon::centreYKey, i), e.centre.y);
        set.setFloat(ellipse_addon::keyFor(ellipse_addon::radiusXKey, i), e.radii.x);
        set.setFloat(ellipse_addon::keyFor(ellipse_addon::radiusYKey, i), e.radii.y);
        set.setFloat(ellipse_addon::keyFor(ellipse_addon::angleKey, i), (float) e.orientation);
        // The count is written once, with the first ellipse. Loading reads only that many, so keys
        // with higher numbers are never looked at.
        if (i == 0)
            set.setInt(ellipse_addon::countKey, (int) copies.size());
    }
}

void EllipseAddon::loadSettings(const SxPropertySet& set, const bool&)
{
    // A negative or oversized count is limited before it drives the loop: -2 reads nothing, and a
    // huge number reads no more than the tool's maximum.
    const int count = std::clamp(set.readInt(ellipse_addon::countKey, 0), 0, SxEllipseTool::maxEllipses);
    const SxPoint stored(storedSpace, storedSpace, 1.0f);
    SxPoint working = workingSize();
    if (working.x <= 0.0f)
        working = stored;

    SxEllipseList loaded;
    for (int i = 0; i < count; ++i)
    {
        SxEllipseShape e;
        e.centre = SxPoint((float) set.readNumber(ellipse_addon::keyFor(ellipse_addon::centreXKey, i), 0.0),
                           (float) set.readNumber(ellipse_addon::keyFor(ellipse_addon::centreYKey, i), 0.0), 1.0f);
        e.radii = SxPoint((float) set.readNumber(ellipse_addon::keyFor(ellipse_addon::radiusXKey, i), 0.0),
                          (float) set.readNumber(ellipse_addon::keyFor(ellipse_addon::radiusYKey, i), 0.0), 1.0f);
        e.orientation = set.readNumber(ellipse_addon::keyFor(ellipse_addon::angleKey, i), 0.0);
        // A value that is not a finite number drops its ellipse.
        if (! e.centre.isFinite() || ! e.radii.isFinite() || ! std::isfinite(e.orientation))
            continue;
        // The inner fraction and the selection are not stored. Loaded ellipses start with 0 and
        // unselected, where a newly added one has 0.4 and is selected.
        e.inner = 0.0;
        e.selected = false;
        e.rescale(working, stored, SxFitMode::stretch);
        e.updateCache();
        // Dropped ellipses leave no gap: if the second of three is bad, the third takes index 1
        // and is saved under that number next time.
        loaded.push_back(e);
    }

    // The list is built aside and swapped in at once, so the lock is held briefly and a render
    // sees either the old ellipses or the new ones. A count of 0 empties the list.
    const std::lock_guard<std::mutex> guard(ellipsesLock);
    ellipses = std::move(loaded);
}

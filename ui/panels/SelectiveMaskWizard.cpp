/*
 * Lets the user brush a selection on the canvas and recomputes the mask after each change. Dabs go
 * straight into the render for an immediate preview; a finished stroke is added to the record, and
 * a deferred call then renders on a worker thread. The worker writes the render's pictures, while
 * painting reads only those last taken by takeShownImages(). A session ends once, either applied,
 * which hands the owner a copy of the record, or dismissed, and both ways detach the wizard from
 * the canvas.
 */
#include "ui/panels/SelectiveMaskWizard.h"

#include "core/SxImageRgbaBytes.h"
#include "extras/wizards/SelectiveMaskWizardUI.h"
#include "extras/wizards/SxInfoWizardController.h"
#include "tools/SxBrushLineTool.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxBrushSizeSlider.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxSlideInComponent.h"
#include "ui/kit/SxToolCanvas.h"
#include "ui/panels/RepaintMaskCallback.h"
#include "ui/panels/SelectiveMaskRenderThread.h"
#include "ui/panels/SelectiveMaskTipsPages.h"
#include "ui/panels/SxOverlayCanvasFrame.h"

#include <cmath>

namespace
{
    constexpr float brushToolSoftness = 0.2f;

    void setFrameTool(SxTool* tool)
    {
        if (auto* frame = getRegisteredFrame())
            frame->setCurrentTool(tool);
    }

    // A NaN would pass through jlimit, as its comparisons are all false, so any size that is not
    // finite becomes the default of 30 first. Infinity therefore also gives 30, not the maximum.
    float clampedBrushSize(float size)
    {
        return juce::jlimit((float) SxSelectiveMaskRender::minimumBrushSize,
                            (float) SxSelectiveMaskRender::maximumBrushSize,
                            std::isfinite(size) ? size : SelectiveMaskWizard::defaultBrushSize);
    }

    juce::Array<juce::Image> decodeTipsPages()
    {
        juce::Array<juce::Image> pages;
        for (int i = 0; i < SelectiveMaskTipsPages::count; ++i)
        {
            const void* data = nullptr;
            int numBytes = 0;
            // A page that is missing or does not decode is skipped, so the result can be shorter
            // than count, or empty.
            if (! getTipsPageResource(SelectiveMaskTipsPages::getShownPageName(i), data, numBytes) || data == nullptr
                || numBytes <= 0)
                continue;
            const auto page = juce::ImageCache::getFromMemory(data, numBytes);
            if (page.isValid())
                pages.add(page);
        }
        return pages;
    }
}

SelectiveMaskWizard::SelectiveMaskWizard(SelectiveMaskWizardCallback* ownerToTell)
    : SxComponent(juce::String()), owner(ownerToTell)
{
    setWantsKeyboardFocus(true);
}

// The order matters: the worker uses the render and the record, so it must end first. Then the
// deferred calls are stopped, the canvas lets go of the wizard and its tools, and only then are
// the tools deleted.
SelectiveMaskWizard::~SelectiveMaskWizard()
{
    // Only a render's own modal loop can delete the wizard while it runs.
    if (activeRender != nullptr)
        activeRender->waitForRender();
    renderCall.stop();
    tipsCall.stop();
    // Compared with this, so that a callback someone else has set since stays in place.
    if (auto* overlay = getRegisteredOverlayCanvasFrame(); overlay != nullptr && overlay->getCanvasPaintCallback() == this)
        overlay->setCanvasPaintCallback(nullptr);
    auto* view = canvas();
    // The frame must not keep a pointer to a tool that is about to be deleted, so both the tool's
    // own state and the canvas's current tool are checked.
    for (auto* tool : { getKeepTool(), getRemoveTool() })
        if (tool != nullptr && (tool->isActive() || (view != nullptr && view->getCurrentTool() == tool)))
            setFrameTool(nullptr);
    // The tools go with the panel, while this wizard is still whole.
    delete panel;
}

SxToolCanvas* SelectiveMaskWizard::canvas() const
{
    auto* overlay = getRegisteredOverlayCanvasFrame();
    return overlay != nullptr ? overlay->getOverlayToolCanvas() : nullptr;
}

//==============================================================================
void SelectiveMaskWizard::open(juce::Component* sideColumn, SxImageRgbaBytes* source, const SelectMaskData& initialRecord)
{
    if (source != nullptr)
        source->retain();
    sourceImage.reset(source);
    render.setSource(sourceImage.get());
    // getRecord() returns a reference to this very record, so a caller may pass it back in; there
    // is nothing to copy then.
    if (&initialRecord != &record)
    {
        record.strokes = initialRecord.strokes;
        record.curves = initialRecord.curves;
    }

    // renderMask() builds seeds from the record only while this request is pending. The strokes of
    // an earlier session need it; strokes painted later have already reached the seeds as dabs.
    render.requestSeedRebuild();
    if (auto* overlay = getRegisteredOverlayCanvasFrame())
        overlay->setCanvasPaintCallback(this);
    const int columnWidth = sideColumn != nullptr ? sideColumn->getWidth() : 0;
    setBoundsFromExpression(this, "0, 0, " + juce::String(columnWidth) + ", parent.height");
    showPanel();

    auto* slideIn = new SxSlideInComponentDocumentActive("maskSlideinComponent", this);
    slideIn->openPanel("Selective Mask", this, "Apply", true);
    // Keys come here first (Escape); the rest go on up to the frame.
    if (isShowing())
        grabKeyboardFocus();

    runRender();
    if (render.hasSource())
        render.prepareSeeds(brushSize);
    // Taken again because prepareSeeds() runs after the render has handed over its pictures, and
    // because without a source no render hands over any.
    takeShownImages();
}

void SelectiveMaskWizard::showPanel()
{
    // The panel is made once and kept, while the brush tools are made anew on every call.
    if (panel == nullptr)
    {
        panel = new SelectiveMaskWizardUI();
        panel->uiCallback = this;
        addAndMakeVisible(panel);
    }
    setBoundsFromExpression(panel, "0,0, parent.width, parent.height");
    setBoundsFromExpression(panel->getMainTab(), "0,0, parent.width, parent.height");
    buildBrushTools();
    panel->updateComponent();
    tipsCall.start(tipsDelayMs);
}

void SelectiveMaskWizard::buildBrushTools()
{
    // The current tool may be one of the two about to be deleted, so the frame drops it first.
    setFrameTool(nullptr);
    deleteBrushTools();
    // The bounds read left, top, right, bottom: this tool spans 18 to 68 across and 10 to 37 down,
    // and the next starts at 76, which leaves a gap of 8.
    keepTool = makeBrushTool("brushOnTool", "icon_Mtab_brush-on", "icon_Mtab_brush-on_active", SxBrushMode::paint,
                             "18, 10, left + 50, top + 27");
    removeTool = makeBrushTool("brushOffTool", "icon_Mtab_eraser", "icon_Mtab_eraser_active", SxBrushMode::erase,
                               "76, 10, left + 50, top + 27");

    auto* slider = panel->getBrushSizeSlider();
    // The slider writes straight into brushSize, which is why resizeBrushes() clamps the member
    // afterwards.
    slider->setValuePointer(&brushSize);
    slider->updateComponent();
    // The keep brush is current after every rebuild, even if the remove brush was in use before a
    // style change.
    setFrameTool(getKeepTool());
}

SxBrushLineTool* SelectiveMaskWizard::makeBrushTool(const juce::String& name, const juce::String& normalArt,
                                                    const juce::String& downArt, SxBrushMode mode, const juce::String& bounds)
{
    const auto normal = sxGetInterfaceArt(normalArt);
    auto* tool = new SxBrushLineTool(name, normal, normal, sxGetInterfaceArt(downArt), mode);
    tool->zoomRelativeSize = false;
    tool->hideMaskOverlay = true;
    tool->setSoftness(brushToolSoftness);
    // Through this callback the tool's dabs reach drawLineSegment() and its finished strokes
    // strokeCompleted().
    tool->lineCallback = this;
    tool->setTooltip({});
    tool->setDocument(canvas());
    panel->getScrollingContent()->addAndMakeVisible(tool);
    setBoundsFromExpression(tool, bounds);
    return tool;
}

// Deleting a tool clears its SafePointer, so the getters return null until new tools are made.
// When there is no tool, the delete does nothing.
void SelectiveMaskWizard::deleteBrushTools()
{
    delete keepTool.getComponent();
    delete removeTool.getComponent();
}

//==============================================================================
void SelectiveMaskWizard::showTips(bool force)
{
    const auto pages = decodeTipsPages();
    if (pages.isEmpty())
        return;
    // It owns itself, and deletes itself when it is not to be shown.
    new SxInfoWizardController(pages, tipsName, force, tipsTitle, tipsWidth, tipsHeight, false);
}

void SelectiveMaskWizard::buildSeedMask() { render.buildSeedMask(record.strokes); }

// Called on the worker thread, so neither this nor an override of buildSeedMask() may touch
// components.
void SelectiveMaskWizard::renderMask()
{
    if (render.isSeedRebuildPending())
        buildSeedMask();
    render.renderMask(record);
}

void SelectiveMaskWizard::runRender()
{
    // The message loop keeps running while the overlay is up, so a deferred call can arrive here
    // during a render. It is put off by 100 ms instead of starting a second worker on the same
    // data.
    if (isRendering())
    {
        renderCall.start(busyRetryMs);
        return;
    }
    if (! render.hasSource())
        return;

    // The wizard can be deleted inside runWithOverlay(), so this pointer is checked before any
    // member is used again.
    juce::Component::SafePointer<SelectiveMaskWizard> self(this);
    SelectiveMaskRenderThread thread(*this);
    // Points to an object on the stack, so it must be cleared before this method returns. Until
    // then it marks the render as running and lets the destructor wait for it.
    activeRender = &thread;
    thread.runWithOverlay(SelectiveMaskRenderThread::priority);
    if (self == nullptr)
        return;
    activeRender = nullptr;
    ++renderCount;
    takeShownImages();
}

void SelectiveMaskWizard::takeShownImages()
{
    shownOverlay = render.getOverlayImage();
    shownSeedPreview = render.getSeedPreviewImage();
}

//==============================================================================
bool SelectiveMaskWizard::isSlidingOut() const
{
    auto* slideIn = findParentComponentOfClass<SxSlideInComponent>();
    return slideIn != nullptr && slideIn->isClosing();
}

void SelectiveMaskWizard::renderCallDue()
{
    // A panel on its way out renders once more when it was applied.
    if (isSlidingOut())
        renderWanted = true;
    else
        runRender();
}

void SelectiveMaskWizard::tipsCallDue()
{
    if (isSlidingOut())
        return;
    // Unlike a render, tips that come due while the panel slides out are simply dropped; during a
    // render they are put off by 100 ms.
    if (isRendering())
        tipsCall.start(busyRetryMs);
    else
        showTips(false);
}

void SelectiveMaskWizard::buttonClicked(juce::Button* button) { controlChanged(button); }
void SelectiveMaskWizard::uiControlChanged(juce::Component* control) { controlChanged(control); }

void SelectiveMaskWizard::controlChanged(juce::Component* control)
{
    if (control == nullptr)
        return;
    // Controls are told apart by component name alone, so these strings must match the names given
    // in the panel. Any other name is ignored.
    const auto name = control->getName();
    if (name == "randomizeButton")
    {
        randomiseMask();
        panel->updateComponent();
    }
    else if (name == "resetButton")
        resetMask();
    else if (name == "brushSizeSlider")
        resizeBrushes();
    else if (name == "maskStyleSegment")
    {
        // The tools are rebuilt at once, but the render waits 500 ms.
        renderCall.start(renderDelayAfterStyleChangeMs);
        buildBrushTools();
    }
    else if (name == "gridImageButton")
        panel->updateComponent();
    else if (name == "infoButton")
        showTips(true);
}

void SelectiveMaskWizard::resetMask()
{
    record.strokes.clear();
    // No render is started here: the pictures left by reset() are shown straight away.
    render.reset();
    takeShownImages();
    RepaintMaskCallback::postRepaint();
}

void SelectiveMaskWizard::randomiseMask()
{
    if (! render.hasSource())
        return;
    // Random seeds replace the painted ones, so the strokes go too. The new seeds show at once and
    // the mask follows with the render 100 ms later.
    record.strokes.clear();
    render.randomiseSeeds();
    takeShownImages();
    RepaintMaskCallback::postRepaint();
    painting = false;
    renderCall.start(renderDelayAfterStrokeMs);
}

void SelectiveMaskWizard::resizeBrushes()
{
    brushSize = clampedBrushSize(brushSize);
    render.rebuildBrushes(brushSize);
    for (auto* tool : { getKeepTool(), getRemoveTool() })
    {
        if (tool == nullptr)
            continue;
        tool->setBrushSize(brushSize);
        tool->updateCursor();
    }
}

//==============================================================================
void SelectiveMaskWizard::drawLineSegment(SxTool*, const SxPoint& newPoint, const SxPoint&, SxBrush*, bool erase)
{
    // While the worker runs, it is using the render, so dabs are dropped and not painted into it.
    if (! render.hasSource() || isRendering())
        return;
    // Remembered for strokeCompleted(), which is not told whether the stroke erases.
    erasing = erase;
    painting = true;
    brushSize = clampedBrushSize(brushSize);
    const auto dirty = render.paintDab(newPoint, erase, brushSize);
    shownSeedPreview = render.getSeedPreviewImage();
    repaintImageRect(dirty);
}

void SelectiveMaskWizard::strokeCompleted(SxTool*, const SxPointList& points)
{
    // Cleared before the checks, so that painting ends even when no stroke is recorded.
    painting = false;
    if (! render.hasSource() || points.empty())
        return;
    SxStroke stroke(points, SxStroke::opaqueWhite, 1.0f);
    stroke.diameter = clampedBrushSize(brushSize);
    stroke.softness = 1.0f;
    stroke.strokeStyle = erasing ? SxStroke::erasingStyle : 0;
    record.strokes.push_back(std::move(stroke));
    // The dabs have already marked the seeds, so they are only flagged as present and no rebuild
    // from the strokes is requested.
    render.setSeedsPresent(true);
    renderCall.start(renderDelayAfterStrokeMs);
}

void SelectiveMaskWizard::repaintImageRect(const juce::Rectangle<int>& imageRect)
{
    auto* view = canvas();
    if (view == nullptr || imageRect.isEmpty())
        return;
    const SxRect inView = view->imageToViewRect(SxRect((float) imageRect.getX(), (float) imageRect.getY(),
                                                       (float) imageRect.getRight(), (float) imageRect.getBottom()));
    // Rounded outwards and widened by a pixel so that soft edges are covered: a span of 10.4 to
    // 20.2 becomes 10 to 21, then 9 to 22.
    view->repaint(juce::Rectangle<float>::leftTopRightBottom(inView.left, inView.top, inView.right, inView.bottom)
                      .getSmallestIntegerContainer()
                      .expanded(1));
}

void SelectiveMaskWizard::paintOnDocument(GenericAppDocument*, juce::Graphics& g)
{
    auto* view = canvas();
    if (view == nullptr)
        return;
    auto drawOverImage = [&g, view](const juce::Image& picture)
    {
        if (! picture.isValid())
            return;
        // Both corners are mapped through the view, so the picture follows zoom and scrolling. Its
        // own size is taken as image pixels, so it must be as large as the image to cover it.
        const auto topLeft = view->imageToViewPoint(SxPoint(0.0f, 0.0f, 1.0f));
        const auto bottomRight = view->imageToViewPoint(SxPoint((float) picture.getWidth(), (float) picture.getHeight(), 1.0f));
        g.drawImage(picture, juce::Rectangle<float>::leftTopRightBottom(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y));
    };
    // The order puts the seed strokes on top of the tinted selection; a picture that does not
    // exist yet is skipped.
    drawOverImage(shownOverlay);
    drawOverImage(shownSeedPreview);

    if (sourceImage == nullptr)
        return;
    const auto imageArea = view->imageToViewRect(SxRect::forImage(sourceImage->width, sourceImage->height));
    for (auto* tool : { getKeepTool(), getRemoveTool() })
        if (tool != nullptr && tool->isActive())
            tool->drawBrushCursor(g, imageArea);
}

//==============================================================================
bool SelectiveMaskWizard::keyPressed(const juce::KeyPress& key)
{
    // Returning false lets other keys travel on to the parent components.
    if (key != juce::KeyPress::escapeKey)
        return false;
    // Dismissed as by a click outside, so that the owner hears of it and the
    // slide-in takes the wizard with it.
    if (auto* slideIn = findParentComponentOfClass<SxSlideInComponent>())
        slideIn->inputAttemptWhenModal();
    else
        slideInDismissed(nullptr);
    return true;
}

void SelectiveMaskWizard::slideInClosed(SxSlideInComponent*)
{
    if (ended)
        return;
    // A render still due is run now instead of later, so that the applied curves take in the last
    // strokes.
    if (renderWanted || renderCall.isPending())
    {
        renderWanted = false;
        renderCall.stop();
        runRender();
    }
    ended = true;
    leaveCanvas();
    // The owner gets a separate copy, which does not depend on the wizard's record.
    const SelectMaskData applied(record);
    if (owner != nullptr)
        owner->maskApplied(applied);
    RepaintMaskCallback::postRepaint();
}

void SelectiveMaskWizard::slideInDismissed(SxSlideInComponent*)
{
    if (ended)
        return;
    // Set before anything else, so that a second close or dismiss call returns early and the owner
    // hears of one outcome only.
    ended = true;
    leaveCanvas();
    RepaintMaskCallback::postRepaint();
    if (owner != nullptr)
        owner->maskCancelled();
}

void SelectiveMaskWizard::leaveCanvas()
{
    // A deferred call left pending could render or open the tips after the session has ended.
    renderCall.stop();
    tipsCall.stop();
    renderWanted = false;
    setFrameTool(nullptr);
    if (auto* overlay = getRegisteredOverlayCanvasFrame(); overlay != nullptr && overlay->getCanvasPaintCallback() == this)
        overlay->setCanvasPaintCallback(nullptr);
}

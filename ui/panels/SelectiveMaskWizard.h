#pragma once

#include "core/DeferredCall.h"
#include "core/SxSmartPtr.h"
#include "imaging/segmentation/SxSelectiveMaskRender.h"
#include "imaging/strokes/SelectMaskData.h"
#include "layers/LayerBrushMaker.h"
#include "layers/effect/SxBrushLineToolCallback.h"
#include "ui/kit/GenericAppDocumentPaintCallback.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxComponentCallbacks.h"
#include "ui/panels/SelectiveMaskWizardCallback.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

class SelectiveMaskRenderThread;
class SelectiveMaskWizardUI;
class SxBrushLineTool;
class SxImageRgbaBytes;
class SxToolCanvas;

// The slide-in "Selective Mask" wizard: a keep and a remove brush on the
// canvas mark what to select; 100 ms after each stroke the selection is
// computed again behind the busy overlay and shown tinted blue with the
// strokes over it. "Apply" hands copies of the strokes and the traced curves
// to the owner; a click outside, or Escape, cancels. Either way the canvas
// keeps no tool and no paint callback of the wizard, and the slide-in panel
// deletes the wizard once it has slid out.
//
// No render starts while one runs: a stroke's render, and the tips, wait for
// it to end.
class SelectiveMaskWizard : public SxComponent,
                            public juce::Button::Listener,
                            public SxControlChangedCallback,
                            public SegmentControllerCallback,
                            public SxUIComponentCallback,
                            public SxSlideInComponentCallback,
                            public GenericAppDocumentPaintCallback,
                            public SxBrushLineToolCallback
{
public:
    // The wizard's two deferred steps: a render after a stroke or a style
    // change, and the tips' offer after the panel opened.
    enum DeferredStep
    {
        renderTimer,
        tipsTimer
    };
    static constexpr int renderDelayAfterStrokeMs = 100;
    static constexpr int renderDelayAfterStyleChangeMs = 500;
    static constexpr int tipsDelayMs = 500;
    // How long a render or the tips wait before looking again while a render runs.
    static constexpr int busyRetryMs = 100;
    static constexpr float defaultBrushSize = 30.0f;
    static constexpr const char* tipsName = "SelectiveMaskTips";
    static constexpr const char* tipsTitle = "Selective Mask Tips";
    static constexpr int tipsWidth = 680;
    static constexpr int tipsHeight = 477;

    // The owner is not owned; it may be null.
    explicit SelectiveMaskWizard(SelectiveMaskWizardCallback* owner);
    ~SelectiveMaskWizard() override;

    // Slides the wizard in over the side column (the frame's effect control
    // area), as wide as the column, on the source (retained; null or empty
    // means nothing renders or paints) and a copy of the record's strokes
    // and curves, then renders once.
    void open(juce::Component* sideColumn, SxImageRgbaBytes* source, const SelectMaskData& initialRecord);
    // Creates the side panel when there is none and (re)builds the brush tools.
    void showPanel();

    // Offers the tips pages; the tips wizard decides whether it opens (always
    // when forced).
    virtual void showTips(bool force);
    // Rebuilds the seeds from the record's strokes.
    virtual void buildSeedMask();
    // One full render, on the render worker.
    void renderMask();

    bool keyPressed(const juce::KeyPress& key) override;
    void updateComponent() override {}

    void buttonClicked(juce::Button* button) override;
    void uiControlChanged(juce::Component* control) override;
    void controlChanged(juce::Component* control) override;
    void slideInClosed(SxSlideInComponent* panel) override;
    void slideInDismissed(SxSlideInComponent* panel) override;
    void paintOnDocument(GenericAppDocument* document, juce::Graphics& g) override;
    bool isTimerRunning(DeferredStep step) const noexcept { return callFor(step).isPending(); }
    // Runs the step now, as its turn would.
    void timerCallback(DeferredStep step) { callFor(step).runNow(); }

    void drawLineSegment(SxTool* tool, const SxPoint& newPoint, const SxPoint& previousPoint, SxBrush* brush,
                         bool erasing) override;
    void strokeCompleted(SxTool* tool, const SxPointList& points) override;

    const SelectMaskData& getRecord() const noexcept { return record; }
    SxSelectiveMaskRender& getRender() noexcept { return render; }
    SelectiveMaskWizardUI* getPanel() const noexcept { return panel; }
    SxBrushLineTool* getKeepTool() const noexcept { return keepTool.getComponent(); }
    SxBrushLineTool* getRemoveTool() const noexcept { return removeTool.getComponent(); }
    float getBrushSize() const noexcept { return brushSize; }
    bool isRendering() const noexcept { return activeRender != nullptr; }
    bool isPainting() const noexcept { return painting; }
    int getRenderCount() const noexcept { return renderCount; }

private:
    void buildBrushTools();
    SxBrushLineTool* makeBrushTool(const juce::String& name, const juce::String& normalArt,
                                   const juce::String& downArt, SxBrushMode mode, const juce::String& bounds);
    void deleteBrushTools();
    // Runs one render behind the busy overlay now, or again shortly when one
    // is running.
    void runRender();
    void resetMask();
    void randomiseMask();
    void resizeBrushes();
    // Takes the render's pictures for painting, on the message thread.
    void takeShownImages();
    void repaintImageRect(const juce::Rectangle<int>& imageRect);
    // Leaves the canvas with no tool and no paint callback of this wizard.
    void leaveCanvas();
    // True once the slide-in has started to slide out.
    bool isSlidingOut() const;
    SxToolCanvas* canvas() const;
    void renderCallDue();
    void tipsCallDue();
    const DeferredCall& callFor(DeferredStep step) const noexcept
    {
        return step == renderTimer ? renderCall : tipsCall;
    }
    DeferredCall& callFor(DeferredStep step) noexcept { return step == renderTimer ? renderCall : tipsCall; }

    SelectiveMaskWizardCallback* owner = nullptr;
    SelectiveMaskWizardUI* panel = nullptr;
    SelectMaskData record;
    SxOwned<SxImageRgbaBytes> sourceImage;
    SxSelectiveMaskRender render;
    // What the canvas paints: taken from the render on the message thread, so
    // that a repaint during a render never reads what the worker writes.
    juce::Image shownOverlay, shownSeedPreview;
    juce::Component::SafePointer<SxBrushLineTool> keepTool, removeTool;
    float brushSize = defaultBrushSize;
    bool painting = false;
    bool erasing = false;
    bool ended = false;
    // A stroke's render came due while the panel slid out; Apply runs it.
    bool renderWanted = false;
    int renderCount = 0;
    // The render running behind the overlay; null otherwise.
    SelectiveMaskRenderThread* activeRender = nullptr;

    DeferredCall renderCall { [this] { renderCallDue(); } };
    DeferredCall tipsCall { [this] { tipsCallDue(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SelectiveMaskWizard)
};

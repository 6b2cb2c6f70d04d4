#pragma once

#include "SxBrushLineToolCallback.h"
#include "TessarynRenderOperations.h"
#include "TessarynParameters.h"

#include "layers/Layer.h"
#include "layers/LayerBrushMaker.h"

struct TessarynProcessingValues;
class SxTool;
class SxLabelSegmentController;
class SxLabelSlider;
class SxMainTabComponent;
class SxSlider;

// The product's effect: turns the photo below into bright directional strokes
// with coloured edges. A render on the GPU keeps the stroke result and a
// colour-boosted copy of the photo, so that brush strokes, which only edit the
// process-wide brush mask, recompose a rectangle on the CPU. The render runs
// on the road the process chose (TessarynRenderOperations::real()).
//
// The eleven parameters are the fields of TessarynSettings, declared with
// their keys, ranges and controls in TessarynParameters.h. Every new instance
// starts with random settings. Stored settings are clamped into range when
// they are loaded; a missing key takes the start value.
class TessarynEffect : public Layer,
                       public SxBrushLineToolCallback,
                       public TessarynSettings
{
public:
    TessarynEffect();
    ~TessarynEffect() override;

    // Layer -------------------------------------------------------------------
    Layer* createInstance() override;
    void randomize() override;
    // Draws from the framework's shared generator.
    void randomizeSettings() override;
    // Draws the randomised parameters from the given source, in field order.
    void randomizeSettings(juce::Random& random);
    juce::String getEffectName() override;
    int getTabCount() override;
    void installBuiltInPresets() override;
    void saveSettings(SxPropertySet& set, const bool& childSetForm) override;
    void loadSettings(const SxPropertySet& set, const bool& childSetForm) override;
    void sourceImageChanged(SxImageRgbaBytes* image, bool freshImage) override;
    void releaseCachedImages() override;
    void scaleToFullSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize) override;
    void scaleToPreviewSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize) override;
    // The full render; lastRenderSucceeded tells how it went.
    void render(LayerRenderContext& context) override;
    // The output, rendered first when needed; outside a final render the
    // context's region is recomposed from the kept images. Null when the
    // render failed (the layer then stays dirty) or there is no image below.
    SxImageRgbaBytes* renderIfNeeded(LayerRenderContext& context) override;
    juce::String getClassKey() const override;

    // Own hooks: willRender is called at the start of every render.
    virtual void willRender();

    // SxBrushToolCallback -----------------------------------------------------
    SxImageAlphaByte* getMaskImage() override;
    // imageLock.
    const juce::CriticalSection& getMaskLock() override;

    // Panel (TessarynEffectPanel.cpp) -----------------------------------------
    // The "Adjust" page; the frame places tabPages after this call.
    void buildControls() override;
    // The restore and remove brushes with their option panels; the brush that
    // was active before the last release becomes current again (the remove
    // brush at the first build). Answers the tool-bar component.
    SxComponent* buildToolControls() override;
    // Deletes the pages and the brushes, remembering which brush was active.
    void releaseControls() override;
    // Controls re-read their values, the captions follow the stroke style and
    // the brushes and their sliders follow the brush state.
    void refreshControls() override;
    void controlChanged(juce::Component* control) override;
    void imageListItemChosen(GenericImageList* list, int index) override;
    // B and E choose a brush (never consumed); [ and ] change the brush size.
    bool keyPressed(const juce::KeyPress& key) override;

    // Whether the last render ran every step.
    bool lastRenderSucceeded = false;

    // The operations render calls; not owned. Defaults to the real ones.
    TessarynRenderOperations* renderOperations = &TessarynRenderOperations::real();

    // Fields ------------------------------------------------------------------
    SxOwned<SxImageRgbaBytes> brushSourceImage;  // kept by a preview render
    SxOwned<SxImageRgbaBytes> strokeResultImage; // the effect alone
    SxTool* restoreBrushTool = nullptr;             // owned (panel); a mask brush of the maker
    SxTool* removeBrushTool = nullptr;              // owned (panel)
    SxSlider* restoreSizeSlider = nullptr;          // not owned
    SxSlider* removeSizeSlider = nullptr;
    SxSlider* restoreOpacitySlider = nullptr;
    SxSlider* removeOpacitySlider = nullptr;

    // The eleven parameters: the TessarynSettings base.

    SxLabelSlider* lightenSlider = nullptr;          // not owned
    SxLabelSlider* brightenSlider = nullptr;

    // What a mask button does to the brush mask.
    enum class MaskEdit
    {
        fill,
        clear,
        invert
    };
    // The mask buttons of one brush's options; they belong to its panel and
    // read as null once it has deleted them.
    struct MaskButtons
    {
        juce::Component::SafePointer<juce::Component> fill, clear, invert;
    };
    MaskButtons restoreMaskButtons, removeMaskButtons;
    // The edit a control stands for; false for any other control.
    bool findMaskEdit(const juce::Component* control, MaskEdit& edit) const;

    // Held by every render for its whole sequence and by whatever reads or
    // changes an instance's kept images or the brush mask. It guards no GL
    // work: the GPU road takes gpuRenderLock for that, the CPU road no lock.
    static juce::CriticalSection imageLock;

    // Process-wide brush state, shared by every instance and never saved.
    // brushMask: 0 shows the effect, 255 the colour-boosted photo. It is
    // replaced and resized under imageLock, and renders read it under it.
    static SxOwned<SxImageAlphaByte> brushMask;
    // The preview-size mask while brushMask is a full-size copy of it
    // (scaleToFullSize), put back as it was by scaleToPreviewSize: a
    // resampling there and back would soften the strokes at every save.
    static SxOwned<SxImageAlphaByte> previewBrushMask;
    static float brushSize;
    static float restoreBrushOpacity;
    static float removeBrushOpacity;
    static bool restoreBrushWasActive;
    static bool removeBrushWasActive;

    // Writes the start values into every parameter.
    void setStartValues() noexcept;
    // Brings stored values into range: the floats into 0..1 (not finite: the
    // start value), the two indexes into their segments.
    void clampParameters() noexcept;

private:
    // Panel helpers (TessarynEffectPanel.cpp).
    LayerCallback* frameCallback() const;
    void buildAdjustRows(SxMainTabComponent& page);
    SxLabelSlider* addParameterSlider(const TessarynParameter& parameter);
    SxLabelSegmentController* addSegmentRow(SxMainTabComponent& page, const TessarynParameter& parameter);
    SxTool* makeBrushTool(const char* name, const char* artName, SxBrushMode mode, const char* bounds,
                          const char* tooltip);
    void fillBrushOptions(SxTool& tool, int suffix, SxSlider*& sizeSlider, SxSlider*& opacitySlider,
                          float* opacity, MaskButtons& maskButtons);
    void chooseCurrentBrush();
    void deleteBrushTools();
    void syncBrushes();

    bool renderSteps(LayerRenderContext& context);
    // The stroke result at the source's size, made when missing; false when
    // memory runs out.
    bool ensureStrokeResultImage(const SxImageRgbaBytes& source);
    // image kept when it has the source's size, else made afresh at it;
    // false (image null) when memory runs out.
    static bool ensureImageOfSize(SxOwned<SxImageRgbaBytes>& image, const SxImageRgbaBytes& source);
    // The stroke passes drawn over image in place.
    bool renderStrokePasses(SxImageRgbaBytes& image, const SxImageRgbaBytes& field,
                            const TessarynProcessingValues& values);
    bool finishBrushStep(const LayerRenderContext& context, const SxImageRgbaBytes& source,
                         const TessarynProcessingValues& values);
    void recomposeRegion(const LayerRenderContext& context);

    JUCE_DECLARE_NON_COPYABLE(TessarynEffect)
};

#pragma once

#include "LayerRenderContext.h"

#include "core/SxPlacement.h"
#include "core/SxSmartPtr.h"
#include "extras/wizards/GenericImageListCallback.h"

#include "ui/kit/SxComponentCallbacks.h"
#include "ui/kit/SxComboBoxCallback.h"
#include "ui/kit/SxTabPagesOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AddonCallback;
class GenericImageList;
class LayerCallback;
class LayerItem;
class LayerManager;
class SxComponent;
class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxMainTabComponent;
class SxPropertySet;
class SxTool;
class SxUpdateComponent;

// One entry of the layer stack: the base image layer at index 0 or an effect
// above it. A layer renders its output from the image below, keeps it until
// it is marked dirty, carries the stack entry's user-visible properties, owns
// the canvas tools and control pages of its panel while they are shown, hands
// its life-cycle calls to its add-ons, and may hold sub-layers (which it owns).
//
// The base class is usable on its own: it renders a cleared image of the size
// of the image below. Every subclass states its class key (getClassKey), the
// name under which saved data stores it.
//
// Button clicks, slider changes and control reports all reach controlChanged,
// which hands them to every add-on; segment and tab-page reports are ignored.
class Layer : public GenericImageListCallback,
              public SegmentControllerCallback,
              public juce::Button::Listener,
              public SxControlChangedCallback,
              public juce::Slider::Listener,
              public SxMainTabComponentCallback,
              public SxComboBoxCallback,
              public SxTabPagesOwner
{
public:
    Layer();
    ~Layer() override;

    // A list this layer is registered on reports its choice here; layers
    // answer it in imageListItemChosen.
    void imageChosen(GenericImageList* list, int index) final { imageListItemChosen(list, index); }
    virtual void imageListItemChosen(GenericImageList* list, int index);
    virtual void deleteTools();
    // A new layer of the same class with default settings; the caller owns it.
    virtual Layer* createInstance();
    // Takes over another layer's settings and sub-layers (through their text form).
    virtual void copyFrom(const Layer& other);
    virtual bool usesCompositeModeRow();
    void releaseControls() override;
    virtual bool showsOpacitySlider();
    virtual bool showsSourceImageButton();
    virtual void randomize();
    virtual void randomizeSettings();
    virtual void randomizeStyle();
    // The name users see; not the class key of saved data.
    virtual juce::String getEffectName();
    virtual juce::String getPresetFolderName();
    virtual juce::String getDisplayName();
    virtual void addTool(SxTool* tool, bool makeDefault);
    virtual void removeTool(SxTool* tool);
    virtual SxTool* getCurrentTool();
    virtual bool hasTools();
    virtual SxComponent* buildToolControls();
    virtual bool allowsToolChange(SxTool* tool);
    virtual void activateTool(SxTool* tool);
    virtual void addAddon(AddonCallback* addon);
    virtual void removeAddon(AddonCallback* addon);
    virtual void buildControls();
    virtual void buildTabs();
    virtual int getTabCount();
    virtual void refreshControls();
    virtual void pushUndoState();
    virtual juce::Array<SxMainTabComponent*> getTabPages();
    virtual SxTool* getDefaultTool();
    virtual bool hasUserPresets();
    virtual void installBuiltInPresets();
    virtual void saveSettings(SxPropertySet& set, const bool& childSetForm);
    virtual void loadSettings(const SxPropertySet& set, const bool& childSetForm);
    virtual void markDirty();
    virtual void sourceImageChanged(SxImageRgbaBytes* image, bool freshImage);
    virtual void releaseCachedImages();
    // The image the full-size render starts from; the frame deletes it
    // afterwards when it is not the source.
    virtual SxImageRgbaBytes* fullSizeSourceImage(SxImageRgbaBytes* source);
    virtual void scaleToFullSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize);
    virtual void scaleToPreviewSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize);
    // Marks this layer and the re-rendering layers above it dirty. Without a
    // region the stack renders at once; with one, that region is rendered.
    virtual void invalidateInManager(const SxRect* region);
    virtual bool staysAboveBase();
    virtual bool isSelected();
    virtual void setSelected(bool shouldBeSelected);
    // The tab last chosen on the layer's pages; the default tab before any.
    void rememberShownTab(int index) override;
    virtual int getShownTabIndex();
    virtual int getDefaultTabIndex();
    virtual bool isVisible();
    virtual void setVisible(bool shouldBeVisible);
    virtual bool isDirty();
    // Sets the flag on this layer and every sub-layer.
    virtual void setDirty(bool value);
    virtual void render(LayerRenderContext& context);
    // Copies the image below into destination within the context's region
    // (clipped to top; none: all of top), then blends top over it by
    // compositeMode: modes 0, 2, 7 and 8 within that region, the others over
    // the whole destination; 10 and unknown modes blend nothing. Null images
    // do nothing. (layers/LayerCompositing.cpp.)
    virtual void composite(const LayerRenderContext& context, SxImageRgbaBytes* top, SxImageRgbaBytes* destination);
    // The cached output unless the layer is dirty or the image below changed
    // size; the answer stays owned by the layer.
    virtual SxImageRgbaBytes* renderIfNeeded(LayerRenderContext& context);
    virtual void ensureOutputImage(const LayerRenderContext& context);
    virtual void releaseOutputImage();
    virtual bool isAlwaysRendered();
    virtual bool hasPostPass();
    virtual SxImageRgbaBytes* renderPostPass(LayerRenderContext& context);
    virtual void releaseSecondImage();
    virtual bool keyPressed(const juce::KeyPress& key);
    virtual bool keyStateChanged(bool isKeyDown);
    // A pen gesture reported by the frame's "Pen Gesture" command; layers
    // that take none leave it empty.
    virtual void penGesture() {}
    // Called before the layer leaves the stack for good: lets go of its
    // add-ons' controls and of the canvas's current tool when it is one of
    // this layer's (detachTools).
    virtual void aboutToBeRemoved();
    // The add-ons let go of their controls, and the frame's current tool is
    // cleared when it belongs to this layer; the tools themselves stay.
    virtual void detachTools();
    // The layer's own marks over the canvas while it is the one selected
    // layer: the image's rectangle on the canvas and the canvas's own
    // rectangle, both inclusive. Plain layers draw nothing.
    virtual void paintCanvasMarks(juce::Graphics& g, juce::Component& canvas, const SxRect& imageArea,
                                  const SxRect& canvasArea);
    virtual LayerRenderContext* getRenderContext();
    virtual void repaintRegion(const SxRect& rect, bool quick);
    virtual void repaintWholeLayer(bool quick);
    virtual void ensureThirdImage(const LayerRenderContext& context);
    // The layer owns its sub-layers from here on.
    virtual void addSubLayer(Layer* layer);
    // Inserts just after position index.
    virtual void insertSubLayer(Layer* layer, int index);
    // Removes the first occurrence and hands ownership back to the caller.
    virtual void removeSubLayer(Layer* layer);
    virtual void subLayersScaleToFullSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize);
    virtual void subLayersScaleToPreviewSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize);

    // The name saved data stores for this class ("Layer"); every subclass
    // answers its own plain class name.
    virtual juce::String getClassKey() const;

    SxImageRgbaBytes* getOutputImage() const noexcept { return outputImage.get(); }
    void ensureSecondImage(const LayerRenderContext& context);

    // Writes an effect preset (or its thumbnail) into the preset folder:
    // <application folder>/EffectPresets/<category, or getPresetFolderName()>/fileName.
    // The old file is replaced only once the new one is complete. False when the
    // name or category is not a plain folder entry, or anything fails.
    bool writePresetFile(const juce::String& fileName, const void* data, size_t size, const juce::String& category);

    // The folder writePresetFile and hasUserPresets use; File() without a frame.
    juce::File getPresetFolder(const juce::String& category);

    // SxControlChangedCallback, juce::Button::Listener, juce::Slider::Listener
    void controlChanged(juce::Component* control) override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    // SxComboBoxCallback: a combo-box change goes to controlChanged as well.
    void comboBoxChanged(juce::ComboBox* box) override;

    // Fields --------------------------------------------------------------------
    int compositeMode = 0;
    float layerOpacity = 1.0f;
    bool wantsOpacitySlider = false;       // answered by showsOpacitySlider()
    bool wantsSourceImageButton = false;   // answered by showsSourceImageButton()
    juce::String layerName;
    SxTool* currentTool = nullptr;                   // one of tools
    juce::Array<SxTool*> tools;                      // owned
    juce::Array<AddonCallback*> addons;              // owned
    juce::Array<SxMainTabComponent*> tabPages;       // owned while the controls are shown
    int shownTabIndex = -1;
    juce::Array<SxUpdateComponent*> updatableControls;  // not owned
    SxOwned<SxImageRgbaBytes> outputImage;
    SxOwned<SxImageRgbaBytes> secondImage;
    SxOwned<SxImageRgbaBytes> thirdImage;
    SxPlacement placement;                           // where the layer's content sits on the canvas
    LayerCallback* layerCallback = nullptr;          // not owned
    LayerManager* manager = nullptr;                 // not owned
    LayerRenderContext renderContext;
    bool selected = false;
    bool visible = true;
    bool dirty = true;
    bool rerenderWhenBelowChanges = true;
    bool includeInLayerPreset = true;
    // Carries the layer's tool buttons; owned until buildToolControls hands it
    // to the frame (whose holder then owns it). Held safely because the frame
    // may delete its holder's contents before the layer goes.
    juce::Component::SafePointer<SxComponent> toolBarComponent;
    bool showSubLayerRows = true;
    juce::Array<Layer*> subLayers;                   // bottom first; owned
    Layer* parent = nullptr;

protected:
    // Keeps image when it has the size of the image below, else replaces it by
    // a cleared one of that size (null when there is no image below).
    static void ensureImageOfBelowSize(SxOwned<SxImageRgbaBytes>& image, const LayerRenderContext& context);

private:
    void deleteOneTool(SxTool* tool);
    void deleteSubLayers();
    void forgetToolBarComponent();

    JUCE_DECLARE_NON_COPYABLE(Layer)
};

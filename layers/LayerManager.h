#pragma once

#include "LayerRenderContext.h"

#include <juce_core/juce_core.h>

#include <memory>

class Layer;
class LayerCallback;
class LayerManagerCallback;
class SxImageRgbaBytes;
class SxPropertySet;

// The ordered layer stack of a document: index 0 holds the base image layer,
// index 1 the first effect layer, further layers lie above. It owns its layers
// (registered prototypes excepted: they are detached, never deleted), keeps
// their selection, marks layers above a change dirty, renders the stack as a
// chain of layer outputs and asks its owner to render.
//
// Structure edits, selection and loading run on the message thread;
// renderStack runs on whichever thread the owner renders on, one at a time.
class LayerManager
{
public:
    LayerManager();
    virtual ~LayerManager();

    virtual void randomizeAll();
    virtual void randomizeAllSettings();
    virtual void randomizeAllStyles();
    virtual void scaleToFullSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize);
    virtual void scaleToPreviewSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize);
    // Inserts directly above the selected layer (above its parent for a
    // sub-layer), or at the top when nothing usable is selected.
    virtual void insertLayerAboveSelected(Layer* layer);
    virtual juce::Array<Layer*> getLayers();
    // The layer's position; getNumLayers() when absent, 0 for null.
    virtual int findLayer(const Layer* layer);
    virtual void selectLayer(Layer* layer, bool exclusive);
    virtual void deselectLayer(Layer* layer, bool othersInstead);
    // The first selected layer in the order layer 0, its sub-layers, layer 1, ...
    virtual Layer* getSelectedLayer();
    // The index of the first selected top-level layer; 0 when none.
    virtual int getSelectedIndex();
    virtual juce::Array<Layer*> getSelectedLayers();
    virtual Layer* findLayerStayingAboveBase();
    virtual void moveLayerStayingAboveBase();
    virtual bool hasVisibleLayerAbove(Layer* layer);
    virtual void markAllDirty();
    // Marks the layer and every re-rendering layer above it dirty.
    virtual void invalidateFrom(Layer* layer, bool renderNow);
    // Marks the re-rendering layers above the layer dirty; true when anything
    // above will render again.
    virtual bool invalidateAbove(Layer* layer, bool renderNow);
    virtual void requestRender(const SxRect* region);
    // A context for the next renderStack only.
    virtual void setRenderContext(const LayerRenderContext& context);
    // Renders the stack bottom to top and answers the result: owned by the
    // layer that made it (or the base image), or with takeResult owned by the
    // caller. Null for an empty stack.
    virtual SxImageRgbaBytes* renderStack(const SxRect* region, bool regionFlag, bool takeResult);

    // Structure ---------------------------------------------------------------
    // Every insertion sets the layer's manager. A null layer, or one already in
    // the stack, is not inserted again.
    void appendLayer(Layer* layer);
    void insertLayerAfterIndex(Layer* layer, int index);
    void insertLayerBefore(Layer* layer, Layer* existing);
    void replaceLayer(Layer* newLayer, Layer* oldLayer);
    void replaceEffectLayer(Layer* newLayer, bool deleteOld);
    void deleteLayer(Layer* layer);
    void detachLayer(Layer* layer);
    void clearLayers(bool includeBase, bool deleteThem);
    Layer* firstEffectLayer();

    int getNumLayers() const noexcept { return layers.size(); }
    Layer* getLayer(int index) const noexcept { return layers[index]; }

    void setCallback(LayerManagerCallback* newCallback) noexcept { callback = newCallback; }
    LayerManagerCallback* getCallback() const noexcept { return callback; }

    // Persistence -------------------------------------------------------------
    // Writes the stack keys; in the child-set form each layer's settings are
    // a child set, otherwise plist text.
    void saveToPropertySet(SxPropertySet& set, const bool& childSetForm);
    // Reloads only the layer named by "ActiveUndoLayer" when the stored stack
    // has this stack's shape; otherwise replaces every layer above the base.
    // False, with the stack unchanged, when the stored layers would exceed the
    // frame's layer limit.
    bool loadFromPropertySet(const SxPropertySet& set, LayerCallback* layerCallback,
                             const bool& childSetForm, bool renderAfter);
    // Writes the selected layers that are meant for presets, counted from 0.
    void saveLayerPreset(SxPropertySet& set);
    // Appends the preset's layers and selects the top one; false, with the
    // stack unchanged, when the result would exceed the frame's layer limit.
    bool loadLayerPreset(const SxPropertySet& set, LayerCallback* layerCallback);

    // Fields ------------------------------------------------------------------
    std::unique_ptr<LayerRenderContext> pendingContext;
    bool finalRender = false;

private:
    juce::Array<Layer*> layers;
    LayerManagerCallback* callback = nullptr;

    void insertAt(Layer* layer, int position);
    // Deletes the layer unless it is a registered prototype, which is only
    // let go of.
    void disposeOf(Layer* layer);
    void markRerenderingDirtyDownTo(int lowestIndex);
    // The undo fast path: reloads only the "ActiveUndoLayer" when the stored
    // stack has this stack's shape and selection.
    bool tryReloadSingleLayer(const SxPropertySet& set, int storedSelection, int storedCount,
                              const bool& childSetForm);

    JUCE_DECLARE_NON_COPYABLE(LayerManager)
};

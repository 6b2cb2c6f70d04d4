/*
 * Keeps a stack of layers, edits it and renders it as a chain in which a layer's output becomes
 * the image below for the next rendered one. Insertions pass through insertAt, which refuses
 * duplicates, and layers given up for good go to disposeOf, which spares registered prototypes.
 * Changes only mark layers dirty; the rendering itself starts when the owner, asked through the
 * callback, calls renderStack. That call uses up a pending context if one was set and otherwise
 * builds one from the callback's scale and the finalRender field.
 */
#include "LayerManager.h"

#include "Layer.h"
#include "LayerManagerCallback.h"
#include "LayerPrototypes.h"

#include "core/SxImageRgbaBytes.h"

LayerManager::LayerManager() = default;

LayerManager::~LayerManager()
{
    while (! layers.isEmpty())
    {
        // The pointer leaves the array before the layer is deleted, so the array never holds a
        // dangling entry.
        auto* layer = layers.getLast();
        layers.removeLast();
        disposeOf(layer);
    }
    pendingContext.reset();
}

void LayerManager::randomizeAll()
{
    for (auto* layer : layers)
        layer->randomize();
}

void LayerManager::randomizeAllSettings()
{
    for (auto* layer : layers)
        layer->randomizeSettings();
}

void LayerManager::randomizeAllStyles()
{
    for (auto* layer : layers)
        layer->randomizeStyle();
}

void LayerManager::scaleToFullSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize)
{
    for (auto* layer : layers)
        layer->scaleToFullSize(preview, fullSize);
}

void LayerManager::scaleToPreviewSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize)
{
    for (auto* layer : layers)
        layer->scaleToPreviewSize(preview, fullSize);
}

void LayerManager::insertLayerAboveSelected(Layer* layer)
{
    if (layer == nullptr)
        return;
    layer->manager = this;

    int anchorIndex = -1;
    if (auto* selectedLayer = getSelectedLayer())
    {
        auto* anchor = selectedLayer->parent != nullptr ? selectedLayer->parent : selectedLayer;
        anchorIndex = layers.indexOf(anchor);
    }

    insertAt(layer, anchorIndex >= 0 ? anchorIndex + 1 : layers.size());
}

juce::Array<Layer*> LayerManager::getLayers() { return layers; }

// Null and the base layer both give 0. An absent layer gives one past the last index, such as 3 in
// a stack of three, so compare the result with the size before indexing.
int LayerManager::findLayer(const Layer* layer)
{
    if (layer == nullptr)
        return 0;
    const int index = layers.indexOf(const_cast<Layer*>(layer));
    return index >= 0 ? index : layers.size();
}

// Clearing comes before setting, so the given layer ends up selected even if it was among those
// cleared. Null with exclusive leaves nothing in the stack selected. The callback is told even
// when the selection did not change.
void LayerManager::selectLayer(Layer* layer, bool exclusive)
{
    if (exclusive)
    {
        for (auto* each : layers)
        {
            each->setSelected(false);
            for (auto* subLayer : each->subLayers)
                subLayer->setSelected(false);
        }
    }

    if (layer != nullptr)
        layer->setSelected(true);

    if (callback != nullptr)
        callback->selectionChanged();
}

// Sends no selectionChanged, unlike selectLayer. With othersInstead only top-level layers are
// cleared; sub-layers keep their state.
void LayerManager::deselectLayer(Layer* layer, bool othersInstead)
{
    if (! othersInstead)
    {
        if (layer != nullptr)
            layer->setSelected(false);
        return;
    }

    for (auto* each : layers)
        if (each != layer)
            each->setSelected(false);
}

Layer* LayerManager::getSelectedLayer()
{
    for (auto* layer : layers)
    {
        if (layer->isSelected())
            return layer;
        for (auto* subLayer : layer->subLayers)
            if (subLayer->isSelected())
                return subLayer;
    }
    return nullptr;
}

// A result of 0 can mean that the base is selected, that nothing is, or that only a sub-layer is.
// Loading a stored stack therefore treats 0 as no usable selection.
int LayerManager::getSelectedIndex()
{
    for (int i = 0; i < layers.size(); ++i)
        if (layers.getUnchecked(i)->isSelected())
            return i;
    return 0;
}

juce::Array<Layer*> LayerManager::getSelectedLayers()
{
    juce::Array<Layer*> result;
    for (auto* layer : layers)
        if (layer->isSelected())
            result.add(layer);
    return result;
}

Layer* LayerManager::findLayerStayingAboveBase()
{
    for (int i = 1; i < layers.size(); ++i)
        if (layers.getUnchecked(i)->staysAboveBase())
            return layers.getUnchecked(i);
    return nullptr;
}

// Moves the first such layer found at index 2 or higher down to index 1, keeping the order of the
// rest: base, A, B, S becomes base, S, A, B. It marks nothing dirty and asks for no render.
void LayerManager::moveLayerStayingAboveBase()
{
    if (layers.size() < 2 || layers.getUnchecked(1)->staysAboveBase())
        return;

    for (int i = 2; i < layers.size(); ++i)
    {
        auto* layer = layers.getUnchecked(i);
        if (! layer->staysAboveBase())
            continue;
        // Changing the array inside the loop is harmless because the method returns right after.
        layers.remove(i);
        layers.insert(1, layer);
        layer->manager = this;
        return;
    }
}

bool LayerManager::hasVisibleLayerAbove(Layer* layer)
{
    if (layer == nullptr)
        return false;
    layer->manager = this;

    // A sub-layer has no index of its own in the stack, so its parent's position stands in for it.
    auto* topLevel = layer->parent != nullptr ? layer->parent : layer;
    const int index = layers.indexOf(topLevel);
    if (index < 0)
        return false;

    for (int i = index + 1; i < layers.size(); ++i)
        if (layers.getUnchecked(i)->isVisible())
            return true;
    return false;
}

void LayerManager::markAllDirty()
{
    for (auto* layer : layers)
        layer->setDirty(true);
}

// With four layers and the one at index 1 given, indices 3, 2 and 1 are visited; the layer itself
// is marked in any case, those above only if they re-render when something below changes.
void LayerManager::invalidateFrom(Layer* layer, bool renderNow)
{
    const int index = layers.indexOf(layer);
    if (index >= 0)
    {
        for (int i = layers.size() - 1; i >= index; --i)
        {
            auto* each = layers.getUnchecked(i);
            if (each->rerenderWhenBelowChanges || each == layer)
                each->setDirty(true);
        }
    }

    // Reaches a layer that is not in the array, such as a sub-layer, which the loop above skips.
    if (layer != nullptr)
        layer->setDirty(true);

    if (renderNow)
        requestRender(nullptr);
}

// Leaves the layer itself untouched. A layer above that was already dirty also makes the answer
// true, even if it does not depend on what lies below it. For a layer outside the stack nothing is
// marked and the answer is false.
bool LayerManager::invalidateAbove(Layer* layer, bool renderNow)
{
    bool rendersAgain = false;
    const int index = layers.indexOf(layer);
    if (index >= 0)
    {
        for (int i = layers.size() - 1; i > index; --i)
        {
            auto* each = layers.getUnchecked(i);
            if (each->rerenderWhenBelowChanges)
            {
                each->setDirty(true);
                rendersAgain = true;
            }
            else if (each->isDirty())
            {
                rendersAgain = true;
            }
        }
    }

    if (renderNow)
        requestRender(nullptr);
    return rendersAgain;
}

// Without a callback no render is asked for, but dirty marks stay set for the next renderStack.
void LayerManager::requestRender(const SxRect* region)
{
    if (callback != nullptr)
        callback->requestStackRender(true, region);
}

void LayerManager::setRenderContext(const LayerRenderContext& context)
{
    pendingContext = std::make_unique<LayerRenderContext>(context);
}

SxImageRgbaBytes* LayerManager::renderStack(const SxRect* region, bool regionFlag, bool takeResult)
{
    LayerRenderContext context;
    context.scale = callback != nullptr ? callback->getRenderScale() : 1.0f;
    context.finalRender = finalRender;
    context.regionFlag = regionFlag;

    // The pending context replaces the whole context built above, including finalRender and
    // regionFlag, and is dropped at once so that it serves a single render. A region passed as
    // argument still overrides its region.
    if (pendingContext != nullptr)
    {
        context = *pendingContext;
        pendingContext.reset();
    }

    if (region != nullptr)
    {
        context.region = *region;
    }
    else if (! layers.isEmpty())
    {
        // The base is rendered ahead of the loop because its size is needed to clip the region
        // before any layer receives the context.
        if (auto* base = layers.getUnchecked(0)->renderIfNeeded(context))
            context.region.intersect(SxRect::forImage(base->width, base->height));
    }

    bool anyPostPass = false;
    for (int i = 1; i < layers.size(); ++i)
        anyPostPass = layers.getUnchecked(i)->hasPostPass() || anyPostPass;

    // Caches are dropped only with at least two layers above the base. As i starts at 2 for the
    // release, the layer below has index 1 or more, so the base output is kept.
    const bool dropsCaches = context.finalRender && layers.size() > 2;
    int lastRendered = -1;

    for (int i = 0; i < layers.size(); ++i)
    {
        auto* layer = layers.getUnchecked(i);
        // Set before the visibility test, so hidden layers receive the context as well.
        layer->renderContext = context;

        // The base is rendered even when hidden, since the chain starts from it. A skipped layer
        // leaves imageBelow alone: with layer 1 hidden, layer 2 works on the output of layer 0.
        const bool rendered = i == 0 || layer->isVisible() || layer->isAlwaysRendered();
        if (rendered)
        {
            auto* out = layer->renderIfNeeded(context);
            context.imageBelow = out;
            if (i == 0)
                context.baseImage = out;
            lastRendered = i;
        }

        // In final renders the output below is not needed once this layer has its own.
        if (dropsCaches && i > 1 && rendered && layer->getOutputImage() != nullptr)
        {
            auto* below = layers.getUnchecked(i - 1);
            // An output that is still the current imageBelow must survive, as the next layer reads
            // it. One whose layer has a post pass is kept for the second loop.
            if (below->getOutputImage() != nullptr && below->getOutputImage() != context.imageBelow
                && ! below->hasPostPass())
                below->releaseOutputImage();
        }
    }

    // The second sweep starts with the finished result of the first as imageBelow and hands each
    // post-pass result upwards. A null result leaves the previous image in place.
    if (anyPostPass)
    {
        for (int i = 1; i < layers.size(); ++i)
        {
            auto* layer = layers.getUnchecked(i);
            const bool rendered = layer->isVisible() || layer->isAlwaysRendered();
            if (rendered && layer->hasPostPass())
                if (auto* postResult = layer->renderPostPass(context))
                    context.imageBelow = postResult;

            if (dropsCaches && i > 1 && rendered && layer->secondImage != nullptr)
            {
                auto* below = layers.getUnchecked(i - 1);
                if (below->secondImage != nullptr && below->secondImage.get() != context.imageBelow)
                    below->releaseSecondImage();
            }
        }

        // A clone is made here whichever layer holds the result, so the layers keep their images
        // and the caller owns a separate one.
        if (takeResult && context.imageBelow != nullptr)
            return context.imageBelow->clone();
        return context.imageBelow;
    }

    if (! takeResult || context.imageBelow == nullptr)
        return context.imageBelow;

    // Giving away the top layer's own output saves a copy. It is only possible when that layer
    // really owns the final image; a layer may have passed on an image it does not hold in
    // outputImage.
    if (lastRendered > 0)
    {
        auto* top = layers.getUnchecked(lastRendered);
        if (top->outputImage.get() == context.imageBelow)
        {
            // Handed over: the layer renders again next time.
            top->outputImage.release();
            return context.imageBelow;
        }
    }

    // The base image (or an image some layer keeps) stays where it is.
    return context.imageBelow->clone();
}

// Structure -----------------------------------------------------------------

void LayerManager::insertAt(Layer* layer, int position)
{
    if (layer == nullptr || layers.contains(layer))
        return;
    layer->manager = this;
    layers.insert(juce::jlimit(0, layers.size(), position), layer);
}

void LayerManager::appendLayer(Layer* layer)
{
    insertAt(layer, layers.size());
}

void LayerManager::insertLayerAfterIndex(Layer* layer, int index)
{
    insertAt(layer, index + 1);
}

// When existing is not in the stack nothing is inserted, and the layer remains with the caller.
void LayerManager::insertLayerBefore(Layer* layer, Layer* existing)
{
    const int index = layers.indexOf(existing);
    if (index >= 0)
        insertAt(layer, index);
}

void LayerManager::replaceLayer(Layer* newLayer, Layer* oldLayer)
{
    // Without this test insertAt would refuse the duplicate and deleteLayer would then dispose of
    // the very layer to be kept.
    if (newLayer == oldLayer)
        return;

    const int index = layers.indexOf(oldLayer);
    if (index >= 0 && newLayer != nullptr)
    {
        newLayer->manager = this;
        // The new layer takes the old one's index and pushes it up by one: with the old at 2, the
        // new sits at 2 and the old at 3 until it is deleted below.
        insertAt(newLayer, index);
    }
    deleteLayer(oldLayer);
}

void LayerManager::replaceEffectLayer(Layer* newLayer, bool deleteOld)
{
    if (layers.size() > 1)
    {
        auto* oldLayer = layers.getUnchecked(1);
        // Without deletion the old layer only leaves the array and passes to the caller. The same
        // path serves a newLayer that is already at index 1, so it can be appended again below.
        if (deleteOld && oldLayer != newLayer)
            deleteLayer(oldLayer);
        else
            layers.remove(1);
    }

    if (newLayer == nullptr)
        return;
    newLayer->manager = this;
    appendLayer(newLayer);
    newLayer->setDirty(true);
}

void LayerManager::deleteLayer(Layer* layer)
{
    const int index = layers.indexOf(layer);
    if (index < 0)
    {
        markRerenderingDirtyDownTo(0);
        return;
    }

    // Must run before the removal, since it looks the layer up by its index.
    invalidateFrom(layer, false);
    layers.remove(index);
    disposeOf(layer);
    // After the removal, index names the layer that lay directly above. If the top layer went,
    // index equals the size and nothing is marked.
    markRerenderingDirtyDownTo(index);
}

// Neither deletes the layer nor marks others dirty; from here on the caller is responsible for it.
void LayerManager::detachLayer(Layer* layer)
{
    layers.removeFirstMatchingValue(layer);
}

void LayerManager::clearLayers(bool includeBase, bool deleteThem)
{
    if (! includeBase)
    {
        while (layers.size() > 1)
        {
            auto* layer = layers.getLast();
            layers.removeLast();
            if (deleteThem)
                disposeOf(layer);
        }
        return;
    }

    if (deleteThem)
    {
        // Each call removes one entry, so the loop ends. Going through deleteLayer also marks the
        // remaining layers that depend on those below.
        while (! layers.isEmpty())
            deleteLayer(layers.getFirst());
        return;
    }

    layers.clear();
}

Layer* LayerManager::firstEffectLayer()
{
    return layers.size() >= 2 ? layers.getUnchecked(1) : nullptr;
}

// Callers take the layer out of the array first, because it may be gone when this returns.
void LayerManager::disposeOf(Layer* layer)
{
    if (layer == nullptr)
        return;

    // A registered prototype belongs to whoever registered it.
    if (isRegisteredLayerPrototype(layer))
    {
        // The prototype may meanwhile belong to another stack, whose manager link must not be
        // cleared.
        if (layer->manager == this)
            layer->manager = nullptr;
        return;
    }
    delete layer;
}

void LayerManager::markRerenderingDirtyDownTo(int lowestIndex)
{
    for (int i = layers.size() - 1; i >= lowestIndex; --i)
    {
        auto* layer = layers.getUnchecked(i);
        if (layer->rerenderWhenBelowChanges)
            layer->setDirty(true);
    }
}

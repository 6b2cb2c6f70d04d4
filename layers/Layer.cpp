/*
 * Implements the default behaviour of a stack entry: cached rendering, settings, tools, control
 * pages and sub-layers. A change marks the layer dirty; the next renderIfNeeded runs the add-ons
 * and the output step, and later calls return the cached image until the flag is set again or the
 * size below changes. Controls follow a cycle: buildControls creates the pages, refreshControls
 * updates them and releaseControls deletes them, which has to happen before the next build. The
 * lists hold raw pointers, so the teardown code takes entries out of them before deleting the
 * objects.
 */
#include "Layer.h"

#include "AddonCallback.h"
#include "LayerCallback.h"
#include "LayerFrame.h"
#include "LayerManager.h"
#include "LayerPersistence.h"
#include "LayerPrototypes.h"

#include "core/SxApplicationFolder.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "core/SxStoredNumber.h"
#include "platform/AtomicFileWriter.h"
#include "ui/kit/SxTool.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxMainTabComponent.h"

#include <algorithm>

namespace
{
    const char* const layerNameKey = "layerName";
    const char* const layerOpacityKey = "layerOpacity";
    const char* const visibleKey = "visible";
    const char* const compositeModeKey = "compositeMode";

    // The two literals join before the number is added, so j = 2 gives SubLayerClassNameSub2.
    // copyFrom writes and reads these keys in its own temporary set.
    juce::String copiedSubLayerClassKey(int j) { return "SubLayerClassName" "Sub" + juce::String(j); }
    juce::String copiedSubLayerSettingsKey(int j) { return "SubLayerEffectDictionary" "Sub" + juce::String(j); }

    bool sameSize(const SxImageRgbaBytes* a, const SxImageRgbaBytes* b)
    {
        // Null on either side counts as different, so a missing cached image always leads to a new
        // render or allocation.
        return a != nullptr && b != nullptr && a->width == b->width && a->height == b->height;
    }

    // A file or folder name that stays inside the folder it is joined to.
    bool isSafeFolderEntry(const juce::String& name)
    {
        // The test for two dots refuses them anywhere in the name, so a..b fails as well as a
        // plain parent reference.
        return isPlainFileName(name) && ! name.contains("..");
    }

    // Registered prototypes belong to the registry's owner, never to a parent.
    void disposeOfSubLayer(Layer* layer)
    {
        if (layer == nullptr)
            return;
        if (isRegisteredLayerPrototype(layer))
            layer->parent = nullptr;
        else
            delete layer;
    }
}

Layer::Layer()
{
    toolBarComponent = new SxComponent(juce::String());
}

Layer::~Layer()
{
    outputImage.reset();
    secondImage.reset();
    thirdImage.reset();

    // The listed tools go first: add-ons that made them then find them gone
    // and delete only the ones they never listed.
    deleteTools();

    while (! addons.isEmpty())
    {
        // The entry leaves the list first, and forgetOwner then keeps the add-on's destructor from
        // calling removeAddon on this half-destroyed layer.
        auto* addon = addons.getLast();
        addons.removeLast();
        addon->forgetOwner();
        delete addon;
    }

    forgetToolBarComponent();
    deleteSubLayers();
}

void Layer::imageListItemChosen(GenericImageList* list, int index)
{
    (void) list;
    (void) index;
}

void Layer::deleteTools()
{
    // A tool listed twice is deleted once.
    juce::Array<SxTool*> unique;
    for (auto* tool : tools)
        unique.addIfNotAlreadyThere(tool);

    // The list and the current tool are emptied before the first delete, so a callback into this
    // layer during the deletions finds no pointer to a tool that is already gone.
    tools.clear();
    currentTool = nullptr;

    for (auto* tool : unique)
        deleteOneTool(tool);
}

void Layer::deleteOneTool(SxTool* tool)
{
    if (tool == nullptr)
        return;

    // The frame and the canvas must not keep a tool that is about to go.
    if (tool->isActive() && layerCallback != nullptr)
        layerCallback->setCurrentTool(nullptr);

    delete tool;
}

Layer* Layer::createInstance()
{
    return new Layer();
}

void Layer::copyFrom(const Layer& other)
{
    // saveSettings is not const, so the source has to be cast to be asked for its settings.
    auto& source = const_cast<Layer&>(other);

    // The settings travel through a property set, so whatever a subclass or add-on saves and loads
    // is copied without code here. State that is not saved, such as the cached images, is not
    // carried over.
    SxPropertySet settings;
    source.saveSettings(settings, false);

    const int sourceSubLayerCount = source.subLayers.size();
    settings.setInt("SubLayerCount", sourceSubLayerCount);
    for (int j = 0; j < sourceSubLayerCount; ++j)
    {
        auto* subLayer = source.subLayers.getUnchecked(j);
        SxPropertySet subSettings;
        subLayer->saveSettings(subSettings, false);
        settings.setString(copiedSubLayerClassKey(j), getLayerClassKey(*subLayer));
        writeChildSetAsText(subSettings, settings, copiedSubLayerSettingsKey(j));
    }

    selected = false;
    setDirty(true);
    includeInLayerPreset = source.includeInLayerPreset;
    // The manager and callback are in place before loadSettings runs, so an override or add-on
    // that needs them there finds the source's ones.
    manager = source.manager;
    layerCallback = source.layerCallback;

    loadSettings(settings, false);

    // The copy takes over the other layer's sub-layers in place of its own.
    deleteSubLayers();

    for (int j = 0; j < sourceSubLayerCount; ++j)
    {
        // A class name that cannot be created is skipped, so the copy can end up with fewer
        // sub-layers than the source.
        auto* subLayer = createLayerByClassName(settings.getValue(copiedSubLayerClassKey(j)));
        if (subLayer == nullptr)
            continue;

        subLayer->parent = this;
        const auto textKey = copiedSubLayerSettingsKey(j);
        // Without stored settings the new sub-layer is dropped rather than kept with its defaults.
        if (! settings.containsKey(textKey))
        {
            delete subLayer;
            continue;
        }

        subLayer->loadSettings(readChildSetFromText(settings, textKey), false);
        subLayer->manager = manager;
        subLayer->selected = false;
        subLayer->setDirty(true);
        subLayers.add(subLayer);
    }
}

bool Layer::usesCompositeModeRow() { return false; }

void Layer::releaseControls()
{
    for (auto* addon : addons)
        addon->releaseControls();

    // Only a frame that uses the tool tab bar has its current tool cleared here; detachTools
    // clears it whichever frame is registered.
    auto* frame = getRegisteredLayerFrame();
    if (frame != nullptr && frame->usesToolTabBar() && layerCallback != nullptr)
        for (auto* tool : tools)
            if (tool != nullptr && tool->isActive())
                layerCallback->setCurrentTool(nullptr);

    for (auto* page : tabPages)
    {
        if (auto* parent = page->getParentComponent())
            parent->removeChildComponent(page);
        delete page;
    }
    tabPages.clear();

    // These pointers are not owned and may name controls that went with the pages, so they must
    // not outlive them.
    updatableControls.clear();

    forgetToolBarComponent();
}

void Layer::forgetToolBarComponent()
{
    // The safe pointer also reads null when the frame has already deleted the component.
    if (toolBarComponent == nullptr)
        return;

    // Once placed in the frame's holder the holder owns it; an unplaced one is
    // still ours. Our tools are taken out first so that they are not deleted with it.
    if (toolBarComponent->getParentComponent() == nullptr)
    {
        for (auto* tool : tools)
            if (tool != nullptr && tool->getParentComponent() == toolBarComponent)
                toolBarComponent->removeChildComponent(tool);
        delete toolBarComponent;
    }
    toolBarComponent = nullptr;
}

bool Layer::showsOpacitySlider() { return wantsOpacitySlider; }
bool Layer::showsSourceImageButton() { return wantsSourceImageButton; }
void Layer::randomize() {}
void Layer::randomizeSettings() {}
void Layer::randomizeStyle() { randomizeSettings(); }
juce::String Layer::getEffectName() { return "Layer"; }
juce::String Layer::getPresetFolderName() { return getEffectName(); }
juce::String Layer::getDisplayName() { return layerName.isNotEmpty() ? layerName : getEffectName(); }

void Layer::addTool(SxTool* tool, bool makeDefault)
{
    tools.add(tool);
    if (makeDefault)
        currentTool = tools.getFirst();
}

void Layer::removeTool(SxTool* tool)
{
    // The tool is only taken off the list, not deleted; from here on this layer no longer frees
    // it.
    tools.removeAllInstancesOf(tool);
    currentTool = tools.isEmpty() ? nullptr : tools.getFirst();
}

SxTool* Layer::getCurrentTool() { return currentTool; }
bool Layer::hasTools() { return ! tools.isEmpty(); }

SxComponent* Layer::buildToolControls()
{
    for (auto* addon : addons)
        addon->buildToolControls(*this);
    return nullptr;
}

bool Layer::allowsToolChange(SxTool* tool)
{
    (void) tool;
    return true;
}

void Layer::activateTool(SxTool* tool)
{
    // A tool that is already active is only recorded, without a second call to setCurrentTool. A
    // null tool takes the path below and clears the current tool in both places.
    if (tool != nullptr && tool->isActive())
    {
        currentTool = tool;
        return;
    }

    if (layerCallback != nullptr)
        layerCallback->setCurrentTool(tool);
    currentTool = tool;
}

void Layer::addAddon(AddonCallback* addon)
{
    // This runs from the AddonCallback constructor, before the derived part of the add-on exists.
    // Only the pointer may be stored here; a call to one of its virtual methods would not reach
    // the derived class.
    if (addon != nullptr)
        addons.add(addon);
}

void Layer::removeAddon(AddonCallback* addon)
{
    // The AddonCallback destructor calls this when the derived part is already gone, so the
    // pointer is only compared. An add-on that is not listed changes nothing.
    addons.removeFirstMatchingValue(addon);
}

void Layer::buildControls()
{
    tools.clear();
    currentTool = nullptr;

    // The previous tool bar went to the frame with the last buildToolControls.
    if (toolBarComponent == nullptr)
        toolBarComponent = new SxComponent(juce::String());

    buildTabs();
}

void Layer::buildTabs()
{
    // There is at least one page, even with the default tab count of 0. A count of 3 gives pages
    // named 0, 1 and 2, with only page 0 visible. Pages are appended, so building twice without
    // releaseControls would leave the old ones in the list.
    const int count = std::max(1, getTabCount());
    for (int i = 0; i < count; ++i)
    {
        auto* page = new SxMainTabComponent(false, true);
        page->setName(juce::String(i));
        page->setBounds(0, 0, 256, 1000);
        page->setVisible(i == 0);
        tabPages.add(page);
    }
}

int Layer::getTabCount() { return 0; }

void Layer::refreshControls()
{
    for (auto* page : tabPages)
        page->updateComponent();
    for (auto* control : updatableControls)
        if (control != nullptr)
            control->updateComponent();
    for (auto* addon : addons)
        addon->refreshControls();
}

void Layer::pushUndoState()
{
    if (layerCallback != nullptr)
        layerCallback->pushUndoState();
}

juce::Array<SxMainTabComponent*> Layer::getTabPages() { return tabPages; }

SxTool* Layer::getDefaultTool()
{
    // The pan button stays the frame's; it is not added to this layer's tools and so is not
    // deleted with them.
    auto* frame = getRegisteredFrame();
    return frame != nullptr ? frame->getPanButton() : nullptr;
}

juce::File Layer::getPresetFolder(const juce::String& category)
{
    // An empty category falls back to getPresetFolderName, which itself falls back to the effect
    // name. For the base class the result is EffectPresets/Layer inside the application folder.
    const auto folderName = category.isNotEmpty() ? category : getPresetFolderName();
    if (! isSafeFolderEntry(folderName))
        return {};

    const auto applicationFolder = getApplicationFolder();
    if (applicationFolder == juce::File())
        return {};
    return applicationFolder.getChildFile("EffectPresets").getChildFile(folderName);
}

bool Layer::hasUserPresets()
{
    const auto folder = getPresetFolder({});
    if (folder == juce::File() || ! folder.isDirectory())
        return false;

    const int files = folder.getNumberOfChildFiles(juce::File::findFiles | juce::File::ignoreHiddenFiles, "*");
    // A single visible file still answers false; two or more are needed.
    return files > 1;
}

bool Layer::writePresetFile(const juce::String& fileName, const void* data, size_t size, const juce::String& category)
{
    // The name is checked before the folder is created, so a refused name leaves nothing on disk.
    // Null data passes only with a size of 0.
    if (! isSafeFolderEntry(fileName) || (data == nullptr && size > 0))
        return false;

    const auto folder = getPresetFolder(category);
    if (folder == juce::File() || ! folder.createDirectory())
        return false;

    const auto target = folder.getChildFile(fileName);
    if (target.isDirectory())
        return false;

    // The old file stays until the new one is complete.
    return AtomicFileWriter::writeData(target, data, size);
}

void Layer::installBuiltInPresets() {}

void Layer::saveSettings(SxPropertySet& set, const bool& childSetForm)
{
    for (auto* addon : addons)
        addon->saveSettings(set, childSetForm);

    set.setString(layerNameKey, layerName);
    set.setFloat(layerOpacityKey, layerOpacity);
    set.setBool(visibleKey, visible);
    set.setInt(compositeModeKey, compositeMode);
}

void Layer::loadSettings(const SxPropertySet& set, const bool& childSetForm)
{
    thirdImage.reset();

    for (auto* addon : addons)
        addon->loadSettings(set, childSetForm);

    // Missing keys give the same values as a new layer: no name, opacity 1, visible and mode 0.
    // With an empty name getDisplayName shows the effect name. Any stored visible value other than
    // 0 counts as visible.
    layerName = set.getValue(layerNameKey, {});
    layerOpacity = readStoredFloatOr(set, layerOpacityKey, 1.0f);
    visible = set.readInt(visibleKey, 1) != 0;
    compositeMode = set.readInt(compositeModeKey, 0);

    setDirty(true);
}

void Layer::markDirty() { setDirty(true); }

void Layer::sourceImageChanged(SxImageRgbaBytes* image, bool freshImage)
{
    thirdImage.reset();
    for (auto* addon : addons)
        addon->sourceImageChanged(image, freshImage);
    // Dropping the output is enough to force a render: renderIfNeeded finds no image of the right
    // size even when the dirty flag is clear.
    releaseOutputImage();
}

void Layer::releaseCachedImages()
{
    thirdImage.reset();
    releaseOutputImage();
}

SxImageRgbaBytes* Layer::fullSizeSourceImage(SxImageRgbaBytes* source) { return source; }

void Layer::scaleToFullSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize)
{
    // Sub-layers are not reached from here; subLayersScaleToFullSize has to be called for them.
    for (auto* addon : addons)
        addon->scaleToFullSize(preview, fullSize);
}

void Layer::scaleToPreviewSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize)
{
    for (auto* addon : addons)
        addon->scaleToPreviewSize(preview, fullSize);
}

void Layer::invalidateInManager(const SxRect* region)
{
    // Without a manager nothing happens, not even a change of the dirty flag; markDirty sets that
    // directly.
    if (manager == nullptr)
        return;

    if (region == nullptr)
    {
        manager->invalidateFrom(this, true);
        return;
    }

    // The marking comes before the request, since a render begun earlier could get the cached
    // output back from renderIfNeeded.
    manager->invalidateFrom(this, false);
    manager->requestRender(region);
}

bool Layer::staysAboveBase() { return false; }
bool Layer::isSelected() { return selected; }
void Layer::setSelected(bool shouldBeSelected) { selected = shouldBeSelected; }
void Layer::rememberShownTab(int index) { shownTabIndex = index; }

// The value -1 means that no tab has been chosen, so an overridden default still applies until
// rememberShownTab stores an index.
int Layer::getShownTabIndex() { return shownTabIndex == -1 ? getDefaultTabIndex() : shownTabIndex; }
int Layer::getDefaultTabIndex() { return 0; }
bool Layer::isVisible() { return visible; }
void Layer::setVisible(bool shouldBeVisible) { visible = shouldBeVisible; }
bool Layer::isDirty() { return dirty; }

void Layer::setDirty(bool value)
{
    dirty = value;
    // Each sub-layer passes the value on to its own sub-layers, so the whole tree below this layer
    // gets it.
    for (auto* subLayer : subLayers)
        subLayer->setDirty(value);
}

void Layer::render(LayerRenderContext& context)
{
    for (auto* addon : addons)
        addon->render(context);
    ensureOutputImage(context);
}

SxImageRgbaBytes* Layer::renderIfNeeded(LayerRenderContext& context)
{
    // A clean layer with an 800 by 600 output returns it while the image below is 800 by 600 and
    // renders again when that becomes 400 by 300. With no image below, the sizes never match, so
    // each call renders.
    if (! dirty && sameSize(outputImage.get(), context.imageBelow))
        return outputImage.get();

    render(context);
    // Only this layer's flag is cleared; setDirty(false) would clear the sub-layers' flags too,
    // whether or not they were rendered.
    dirty = false;
    return outputImage.get();
}

void Layer::ensureOutputImage(const LayerRenderContext& context) { ensureImageOfBelowSize(outputImage, context); }
void Layer::releaseOutputImage() { outputImage.reset(); }
bool Layer::isAlwaysRendered() { return false; }
bool Layer::hasPostPass() { return false; }

SxImageRgbaBytes* Layer::renderPostPass(LayerRenderContext& context)
{
    (void) context;
    return nullptr;
}

void Layer::releaseSecondImage() { secondImage.reset(); }

bool Layer::keyPressed(const juce::KeyPress& key)
{
    (void) key;
    return false;
}

bool Layer::keyStateChanged(bool isKeyDown)
{
    (void) isKeyDown;
    return false;
}

LayerRenderContext* Layer::getRenderContext() { return &renderContext; }

void Layer::repaintRegion(const SxRect& rect, bool quick)
{
    if (auto* frame = getRegisteredLayerFrame())
        frame->renderRegion(rect, quick);
}

void Layer::repaintWholeLayer(bool quick)
{
    // The image only supplies the size of the area to repaint, so the working image can stand in
    // before the first render.
    const SxImageRgbaBytes* image = outputImage.get();
    if (image == nullptr && layerCallback != nullptr)
        image = layerCallback->getWorkingImage();
    if (image == nullptr)
        return;

    repaintRegion(SxRect::forImage(image->width, image->height), quick);
}

void Layer::ensureThirdImage(const LayerRenderContext& context) { ensureImageOfBelowSize(thirdImage, context); }
void Layer::ensureSecondImage(const LayerRenderContext& context) { ensureImageOfBelowSize(secondImage, context); }

void Layer::addSubLayer(Layer* layer)
{
    if (layer != nullptr)
        subLayers.add(layer);
}

void Layer::insertSubLayer(Layer* layer, int index)
{
    // The position is index + 1, held within the list. With 3 sub-layers, index 0 inserts at 1,
    // index -1 at the bottom, and index 7 gives 8, which is cut to 3, the top. The parent pointer
    // is left as it is.
    if (layer != nullptr)
        subLayers.insert(juce::jlimit(0, subLayers.size(), index + 1), layer);
}

void Layer::removeSubLayer(Layer* layer)
{
    const int index = subLayers.indexOf(layer);
    if (index < 0)
        return;
    subLayers.remove(index);
    // The parent is cleared only when it names this layer, so a link to another parent survives.
    if (layer->parent == this)
        layer->parent = nullptr;
}

void Layer::subLayersScaleToFullSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize)
{
    for (auto* subLayer : subLayers)
        subLayer->scaleToFullSize(preview, fullSize);
}

void Layer::subLayersScaleToPreviewSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize)
{
    for (auto* subLayer : subLayers)
        subLayer->scaleToPreviewSize(preview, fullSize);
}

juce::String Layer::getClassKey() const { return "Layer"; }

void Layer::aboutToBeRemoved() { detachTools(); }

void Layer::detachTools()
{
    for (auto* addon : addons)
        addon->releaseControls();

    if (layerCallback == nullptr)
        return;
    for (auto* tool : tools)
        if (tool != nullptr && tool->isActive())
        {
            layerCallback->setCurrentTool(nullptr);
            // One call clears the frame's current tool, so the remaining tools need no check.
            return;
        }
}

void Layer::paintCanvasMarks(juce::Graphics& g, juce::Component& canvas, const SxRect& imageArea,
                             const SxRect& canvasArea)
{
    juce::ignoreUnused(g, canvas, imageArea, canvasArea);
}

void Layer::controlChanged(juce::Component* control)
{
    // The loop walks the list itself, so an add-on must not add or delete add-ons of this layer
    // while it handles the change.
    for (auto* addon : addons)
        addon->controlChanged(control);
}

void Layer::buttonClicked(juce::Button* button) { controlChanged(button); }
void Layer::sliderValueChanged(juce::Slider* slider) { controlChanged(slider); }
void Layer::comboBoxChanged(juce::ComboBox* box) { controlChanged(box); }

void Layer::deleteSubLayers()
{
    while (! subLayers.isEmpty())
    {
        // The sub-layer leaves the list before it is disposed of, so the list never holds a
        // deleted layer.
        auto* subLayer = subLayers.getLast();
        subLayers.removeLast();
        disposeOfSubLayer(subLayer);
    }
}

void Layer::ensureImageOfBelowSize(SxOwned<SxImageRgbaBytes>& image, const LayerRenderContext& context)
{
    const auto* below = context.imageBelow;
    if (below == nullptr)
    {
        image.reset();
        return;
    }
    // An image that is kept still holds its old pixels; a render that needs a blank start has to
    // clear it.
    if (sameSize(image.get(), below))
        return;

    // The old image is freed before the new one is allocated, so both never take up memory
    // together. If the new image is not valid the result stays null, and callers must expect that.
    image.reset();
    SxOwned<SxImageRgbaBytes> fresh(new SxImageRgbaBytes(below->width, below->height));
    if (fresh->isValid())
        image = std::move(fresh);
}

#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "core/SxSettingsFile.h"
#include "app/SxUndo.h"
#include "app/DeferredCall.h"
#include "app/FrameCommands.h"
#include "app/FrameCrop.h"
#include "app/FrameHandOff.h"
#include "app/FrameLayout.h"
#include "app/FramePhotoWorkflow.h"
#include "app/FramePresets.h"
#include "app/FrameProfile.h"
#include "app/FrameProjects.h"
#include "layers/LayerCallback.h"
#include "layers/LayerFrame.h"
#include "layers/LayerManagerCallback.h"
#include "online/SxAdvertisementCallback.h"
#include "ui/kit/ColorHistoryAddon.h"
#include "ui/kit/SxActivityContainer.h"
#include "ui/kit/SxComponentCallbacks.h"
#include "ui/panels/LayerControllerDelegate.h"
#include "ui/panels/SxOverlayCanvasFrame.h"
#include "ui/panels/SxPresetFrame.h"
#include "ui/panels/PresetManagerCallback.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Layer;
class LayerManager;
class SxImageRgbaBytes;
class SxMainLookAndFeel;
class SxNamingDialog;
class SxNotifyButton;
struct SxRect;

// The application frame: one per process, published by its constructor.
// The kit, the panels, the layers and the tools reach it through the
// interfaces it registers (SxFrame, SxPresetFrame, SxOverlayCanvasFrame, LayerFrame); the program's
// own parts through getGenericAppComponent().
//
// The main window creates it and then calls initialise, buildUserInterface
// and setupTooltips; postInitialise follows once the message loop runs.
// Deferred work runs as DeferredCalls that each area of the frame owns; each
// is stopped before its handler runs, so it runs once unless the handler or
// somebody else starts it again, and none outlives the frame.
class GenericAppComponent : public juce::ImageComponent,
                            public LayerManagerCallback,
                            public LayerCallback,
                            public PresetManagerCallback,
                            public juce::Button::Listener,
                            public juce::FileDragAndDropTarget,
                            public FrameCommandIds,
                            public LayerControllerDelegate,
                            public SegmentControllerCallback,
                            public SxControlChangedCallback,
                            public SxModelInputCallback,
                            public juce::ComponentListener,
                            public SxPresetFrame,
                            public SxOverlayCanvasFrame,
                            public LayerFrame,
                            public SxAdvertisementCallback
{
public:
    // The version written as "lastVersionNumber": 1.1.20 as
    // major << 16 | minor << 8 | patch.
    static constexpr int programVersionNumber = (1 << 16) | (1 << 8) | 20;

    GenericAppComponent();
    ~GenericAppComponent() override;

    // --- Frame hooks, in slot order ---
    virtual void prepareForShutdown();
    juce::String getHashTag() const { return profile.hashTag; }
    int getPresetReinstallVersion() const { return profile.presetReinstallVersion; }
    int getDataResetVersion() const { return profile.dataResetVersion; }
    bool isEffectPanelFullHeight() const { return profile.effectPanelFullHeight; }
    virtual juce::String getArchiveName() const;
    juce::StringArray getArchivePresetGroups() const { return profile.archivePresetGroups; }
    // The file read as property-set XML; an empty set when it is not XML.
    virtual SxPropertySet loadPropertySetFile(const juce::File& file);
    // The lines of a text file; an empty list for an XML file or empty text.
    virtual juce::StringArray loadTextFileLines(const juce::File& file);
    // A uniformly random index into the current group's effects; 0 when the
    // group has none.
    virtual int randomEffectIndex();
    virtual void randomStyle();
    virtual void pickRandomArchivePreset() { presets.pickRandomArchivePreset(); }
    bool allowsStyleRandomizeWithLayers() const { return profile.allowsStyleRandomizeWithLayers; }
    // The "-r" batch.
    virtual void runRandomRender() { photoWorkflow.runRandomRender(); }
    virtual void defineCurrentSettingsAsDefaults() { presets.defineCurrentSettingsAsDefaults(); }
    // Host detection, settings files, layer stack, effects, canvas, built-in
    // presets and the hand-off paths.
    virtual void initialise();
    virtual void applicationNotified();
    virtual void applicationResumed();
    bool detectsHost() const { return profile.detectsHost; }
    virtual void buildHandOffPaths() { handOff.buildHandOffPaths(); }
    virtual void readHandOffHeader() { handOff.readHandOffHeader(); }
    virtual void postInitialise();
    virtual void readHandOffImage() { handOff.readHandOffImage(); }
    // Asked before the program quits: standalone it removes the raw copy of
    // the opened photo and answers true; with a host it shows the quit alert
    // and answers false.
    virtual bool requestQuit();
    // anyHost asks whether any host is served, touch for the touch kinds;
    // other kinds compare.
    bool isHost(HostKind kind) const override { return handOff.isHost(kind); }
    bool servesTouchHost() const override { return isHost(HostKind::touch); }
    LayerCallback* getFrameLayerCallback() override { return this; }
    virtual void createEffects();
    bool usesLayersPanel() const override { return profile.usesLayersPanel; }
    bool randomizesRandomPreset() const { return profile.randomizesRandomPreset; }
    bool offersDefaultSettingsCommands() const { return profile.offersDefaultSettingsCommands; }
    bool supportsProjects() const { return profile.supportsProjects; }
    bool supportsNewProject() const { return profile.supportsNewProject; }
    virtual void installDefaultLayerPresets(bool force);
    bool usesPresetCategories() const { return profile.usesPresetCategories; }
    bool showsProjectsCategory() const override { return profile.showsProjectsCategory; }
    // The largest number of layers above the base a layer preset may make;
    // -1 for no limit.
    int getMaxLayerCount() const override { return profile.maxLayerCount; }
    bool hasCropButton() const { return profile.hasCropButton; }
    virtual void beforeSave();
    virtual bool isReady() const;
    // Names the program's folder under the user's application data.
    juce::String getProductName() const { return profile.productName; }
    juce::String getMakerName() const { return profile.makerName; }
    juce::String getProductIdentifier() const override { return profile.productIdentifier; }
    bool offersRevealPresetFolder() const { return profile.offersRevealPresetFolder; }
    virtual bool usesLayersPanelForTools() const;
    bool drawsCanvasBackground() const { return profile.drawsCanvasBackground; }
    juce::String getProjectExtension() const override { return profile.projectExtension; }
    // True, unless the next render was asked to show no busy overlay: then
    // the request is used up and the answer is false once.
    virtual bool consumeFirstRenderFlag();
    bool showsBusyAfterUndoLoad() const { return profile.showsBusyAfterUndoLoad; }
    bool rendersPresetThumbnails() const { return profile.rendersPresetThumbnails; }
    bool supportsManualRedraw() const { return profile.supportsManualRedraw; }
    virtual void requestRender();
    virtual void renderPreview() { photoWorkflow.renderPreview(); }
    void renderRegion(const SxRect& rect, bool quick) override { photoWorkflow.renderRegion(rect, quick); }
    virtual void renderComplete() { photoWorkflow.renderComplete(); }
    virtual void choosePhoto() { photoWorkflow.choosePhoto(); }
    virtual void setUpPhotosMode() { photoWorkflow.setUpPhotosMode(); }
    virtual void openFiles(const juce::StringArray&) {}
    bool limitsSourceImageSize() const { return profile.limitsSourceImageSize; }
    // Twice the GPU's largest texture side.
    virtual int getLargestImageSide() const;
    int getMaxRenderSize() const { return profile.maxRenderSize; }
    virtual bool openImageFile(const juce::File& file, bool refit) { return photoWorkflow.openImageFile(file, refit); }
    // The box the working image is fitted into.
    juce::Rectangle<int> getPreviewSize() const { return profile.previewSize; }
    bool boxAveragesWorkingImage() const { return profile.boxAveragesWorkingImage; }
    bool softensWorkingImage() const { return profile.softensWorkingImage; }
    virtual void resetEffect();
    virtual bool isRunningForHost() const { return isHost(HostKind::anyHost); }
    virtual void hostProfileToSrgb(SxImageRgbaBytes* image) { handOff.hostProfileToSrgb(image); }
    virtual void srgbToHostProfile(SxImageRgbaBytes* image) { handOff.srgbToHostProfile(image); }
    virtual void resetForNewImage(bool fresh) { photoWorkflow.resetForNewImage(fresh); }
    virtual void saveImage() { photoWorkflow.saveImage(); }
    virtual void afterImageShown() { photoWorkflow.afterImageShown(); }
    virtual void showImageOnCanvas(SxImageRgbaBytes* image) { photoWorkflow.showImageOnCanvas(image); }
    virtual void undo();
    virtual void redo();
    virtual void startNoticesCheck();
    virtual void startNews();
    bool hasOriginalButton() const { return profile.hasOriginalButton; }
    bool usesToolTabBar() const override { return profile.usesToolTabBar; }
    // The pan tool, the tool a layer falls back to; null before the UI exists.
    SxTool* getPanButton() override;
    void hideTooltips() override { frameLayout.hideTooltips(); }
    void showTooltips() override { frameLayout.showTooltips(); }
    virtual void enableControls() { frameLayout.enableControls(); }
    virtual void disableControls() { frameLayout.disableControls(); }
    virtual void showOriginal(bool shouldShow) { frameLayout.showOriginal(shouldShow); }
    virtual bool isShowingOriginal() const { return frameLayout.isShowingOriginal(); }
    // Asks the running application to quit (it asks requestQuit first).
    virtual void quitApplication();
    virtual void buildUserInterface() { frameLayout.buildUserInterface(); }
    virtual void setupTooltips();
    void enterPanelModalState(juce::Component* component, bool panelModal) override
    {
        frameLayout.enterPanelModalState(component, panelModal);
    }
    void exitPanelModalState(juce::Component* component) override { frameLayout.exitPanelModalState(component); }
    virtual void beginModalTool(juce::Component*) { frameLayout.beginModalTool(); }
    virtual void endModalTool() { frameLayout.endModalTool(); }
    virtual void openPublisherProductsPage();
    virtual void openProductInfoPage();
    juce::String getProductInfoUrl() const { return profile.productInfoUrl; }
    bool hasProductTips() const { return profile.hasProductTips; }
    virtual void showProductTips();
    bool offersSecondProductTips() const { return profile.offersSecondProductTips; }
    virtual void showSecondProductTips();
    void showSavePresetDialog() override { presets.showSavePresetDialog(); }
    virtual bool savePreset(const juce::String& name, int kind) { return presets.savePreset(name, kind); }
    void rebuildDefaultPresets() override { presets.rebuildDefaultPresets(); }
    // Empties the program's folder under the application data; refused
    // (false) when the product name does not name a plain sub-folder. Links
    // inside are removed, never followed.
    virtual bool clearApplicationData();
    virtual void showPreferences();
    virtual void selectAll();
    virtual void discardTextList();
    virtual juce::StringArray getTextList();
    virtual juce::String getCurrentGroupName();
    virtual juce::Image getCurrentGroupIcon();
    int getCurrentGroupIndex() override;
    const juce::OwnedArray<SxEffectGroup>& getPresetCategories() override;
    virtual void setEffectLayer(Layer* effect, bool notify);
    virtual void switchEffect(int index, bool notify);
    virtual void blendResultWithHostMask() { photoWorkflow.blendResultWithHostMask(); }
    virtual void blendResultWithHostMask(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                         const SxImageAlphaByte& mask)
    {
        handOff.blendResultWithHostMask(result, source, mask);
    }
    virtual void applyHostImage() { handOff.applyHostImage(); }
    bool loadHostImage(const juce::String& path, bool headerOnly) { return handOff.loadHostImage(path, headerOnly); }
    bool convertResultForHost(SxImageRgbaBytes& result) { return handOff.convertResultForHost(result); }
    virtual void endProcessForHost(int exitCode) { FrameHandOff::endProcessForHost(exitCode); }
    virtual SxImageRgbaBytes* renderFullResolution() { return photoWorkflow.renderFullResolution(); }
    bool restoresPreviewAfterFullRender() const { return profile.restoresPreviewAfterFullRender; }
    // --- Projects (FrameProjects) ---
    virtual bool writeOriginalToProject(SxPropertySet& set) { return projects.writeOriginalToProject(set); }
    virtual bool readOriginalFromProject(const SxPropertySet& set) { return projects.readOriginalFromProject(set); }
    bool writeProjectFile(const juce::File& file) override { return projects.writeProjectFile(file); }
    bool openProjectFile(const juce::File& file) override { return projects.openProjectFile(file); }
    virtual bool readProjectFile(const juce::File& file) { return projects.readProjectFile(file); }
    virtual void chooseProjectToOpen() { projects.chooseProjectToOpen(); }
    virtual void saveProject() { projects.saveProject(); }
    virtual void newProject() { projects.newProject(); }
    juce::String getLastProjectFailure() const override { return projects.getLastProjectFailure(); }
    FrameProjects& getProjects() noexcept { return projects; }
    virtual juce::ApplicationCommandManager* getCommandManager() { return &frameCommands.getManager(); }

    // --- Operations the widget kit uses ---
    // The canvas: busy overlays are added to it, call-out boxes may let its
    // mouse events through. Null before the frame has made it.
    juce::Component* getCanvasComponent() override;
    // The effect control area (the child named "effectControlComponent");
    // slide-in panels are added to it and take its width.
    juce::Component* getEffectControlComponent() override;
    // The component over which the naming dialogs are shown.
    virtual juce::Component* getDialogHostComponent();
    // The main settings file; null while it cannot be opened.
    SxSettingsFile* getMainSettings() override;
    // The canvas's current zoom (1.0 at start); previews of brush sizes
    // scale with it.
    float getCanvasZoom() const override;
    void controlChanged(juce::Component* control) override { frameLayout.controlChanged(control); }

    // --- Callback operations ---
    void requestStackRender(bool showBusy, const SxRect* region) override
    {
        photoWorkflow.requestStackRender(showBusy, region);
    }
    void stackChanged(bool showBusy, const SxRect* region) override;
    float getRenderScale() override { return photoWorkflow.getRenderScale(); }
    void buttonClicked(juce::Button* button) override;
    void segmentChanged(int index, SegmentController* controller) override;
    void paint(juce::Graphics& g) override;

    // Pop-up notices and the news list open their pages through these; only
    // http and https addresses are opened. True when the browser was asked.
    bool openNoticePage(const juce::String& address) override;
    virtual bool openNewsPage(const juce::String& address);
    // Shows the news button while there are news items and badges it with
    // the unread count.
    virtual void newsCountChanged(int total, int unread);

    // The busy overlay over the canvas. The first call makes it; with show
    // false nothing more happens. With show true it is added to the canvas
    // (on top), centred and titled, spinning or still.
    void showActivityIndicator(const juce::String& text, bool spin, bool show) override;
    void hideActivityIndicator() override;
    SxActivityContainer* getActivityIndicator() const noexcept { return activityOverlay.get(); }

    bool isPanelModal() const noexcept override { return frameLayout.isPanelModal(); }
    // Set when a quit has been asked for; call-out boxes then ignore outside
    // clicks.
    bool isQuitRequested() const noexcept override { return quitRequested; }
    // Mirrors the "useImageLocation" setting.
    bool usesImageLocation() const noexcept { return useImageLocation; }
    void setUsesImageLocation(bool shouldUse) noexcept override { useImageLocation = shouldUse; }
    // The frame's look, also the framework's default look.
    SxMainLookAndFeel& getMainLookAndFeel() const noexcept { return *mainLook; }

    // --- Canvas ---
    // The canvas as the document view; null before the frame made one (or
    // while its canvas is some other component).
    class GenericAppDocument* getDocument() const;
    SxCanvasView* getCanvasView() const override;
    juce::Component& getPopupParent() override { return *this; }
    juce::Image readPresetContainerThumbnail(const juce::File& file) override
    {
        return presets.readPresetContainerThumbnail(file);
    }
    // The latest canvas made, as panels that draw over it see it
    // (GenericAppComponentCanvasOverlay.cpp).
    SxToolCanvas* getOverlayToolCanvas() override;
    GenericAppDocumentPaintCallback* getCanvasPaintCallback() const override;
    void setCanvasPaintCallback(GenericAppDocumentPaintCallback* callback) override;
    void repaintOverlaidCanvas() override;
    void repaintOverlaidCanvasLater() override;
    juce::AffineTransform getCanvasPlacementToView(const SxPlacement& placement,
                                                   const SxImageRgbaBytes& image) const override;

    // --- Tool strip ---
    // The canvas tools the frame owns, in the order it made them; the tool
    // strip shows them before the selected layer's. The pan tool when there
    // is one.
    juce::Array<SxTool*> getFrameTools() override
    {
        juce::Array<SxTool*> frameTools;
        if (auto* pan = getPanButton())
            frameTools.add(pan);
        return frameTools;
    }

    // --- Opening, rendering and saving images ---
    // The photo's state and roads are the photo workflow's.
    FramePhotoWorkflow& getPhotoWorkflow() noexcept { return photoWorkflow; }
    SxImageRgbaBytes* getWorkingImage() override { return photoWorkflow.workingImage.get(); }
    SxImageRgbaBytes* getSourceImage() override { return photoWorkflow.sourceImage.get(); }
    void repaintCanvas() override { photoWorkflow.repaintCanvas(); }
    bool isPreviewRendering() const noexcept { return photoWorkflow.previewRendering; }
    virtual juce::File chooseImageFileToOpen() { return photoWorkflow.chooseImageFileToOpen(); }
    virtual juce::File chooseImageFileToSave(const juce::File& suggested)
    {
        return photoWorkflow.chooseImageFileToSave(suggested);
    }
    virtual void showImageFileProblem(const juce::String& title, const juce::String& message)
    {
        photoWorkflow.showImageFileProblem(title, message);
    }
    virtual bool isInterestedInImageDrop(const juce::StringArray& paths)
    {
        return photoWorkflow.isInterestedInImageDrop(paths);
    }
    virtual void imageFilesDropped(const juce::StringArray& paths) { photoWorkflow.imageFilesDropped(paths); }
    SxImageRgbaBytes* getSourceImage() const noexcept { return photoWorkflow.sourceImage.get(); }
    // The host kind, the exchange files, the result hand-back and the replay.
    FrameHandOff& getHandOff() noexcept { return handOff; }

    // --- Undo history ---
    // Takes a snapshot of the current state and stores it as the newest;
    // nothing happens without a working image.
    void pushUndoState() override;
    // Starts the history again (five empty states) and takes its first
    // snapshot of the current state.
    virtual void resetUndoHistory();
    SxUndo& getUndoHistory() noexcept { return undoHistory; }

    // --- Effect groups and layout ---
    // The record of the current group; null when there is none.
    SxEffectGroup* getCurrentPresetCategory();
    juce::Array<juce::Image> getGroupIcons();
    juce::StringArray getGroupNames();
    // Clamps the group index into range, stores it as "LastCategory" and
    // switches to the effect of that group.
    virtual void selectGroup(int groupIndex, int effectIndex, bool notify);
    // The first group of that name (ignoring case), else group 0.
    virtual void selectGroupByName(const juce::String& name, int effectIndex, bool notify);
    virtual void presetCategoryChanged();

    void setCurrentTool(SxTool* tool) override;
    SxTool* getCurrentTool() const noexcept { return currentTool; }
    // The stack's selected layer in layers mode, else the effect layer.
    Layer* getActiveLayer() const;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void resized() override
    {
        juce::ImageComponent::resized();
        frameLayout.resized();
    }
    void componentMovedOrResized(juce::Component& component, bool, bool wasResized) override
    {
        frameLayout.componentMovedOrResized(component, wasResized);
    }
    // The top bar, the effect panel, the splitter and the tool strip.
    FrameLayout& getLayout() noexcept { return frameLayout; }
    using juce::ComponentListener::componentMovedOrResized;
    SxToolTabController* getToolTabStrip() const noexcept { return frameLayout.toolTabStrip; }
    EaseComponentAnimator* getPanelAnimator() const noexcept { return frameLayout.panelAnimator.get(); }
    void setPreferencesPanel(juce::Component* panel) { frameLayout.setPreferencesPanel(panel); }
    juce::Component* getPreferencesPanel() const noexcept { return frameLayout.preferencesPanel.get(); }
    static juce::String getPublisherProductsAddress() { return FrameLayout::getPublisherProductsAddress(); }

    // --- Presets ---
    // The naming dialogs, the writes, the pending load, the strip and its
    // thumbnail renderer are the presets part's.
    FramePresets& getPresets() noexcept { return presets; }
    virtual void openSaveLayerPresetDialog() { presets.openSaveLayerPresetDialog(); }
    virtual void nameChosen(const juce::String& name, SxNamingDialog* dialog) { presets.nameChosen(name, dialog); }
    virtual void presetChosen(const juce::File& file) { presets.presetChosen(file); }
    bool isOverlaySuppressedOnce() const noexcept { return suppressOverlayOnce; }
    virtual juce::File getEffectPresetFolder(Layer* effect) { return presets.getEffectPresetFolder(effect); }
    virtual juce::File getLayerPresetFolder() { return presets.getLayerPresetFolder(); }
    // The strip's side of a write and of the thumbnail renderer.
    virtual void refreshPresetStrip() { presets.getStrip().refresh(); }
    virtual void forgetRenderedPreview(const juce::File& file) { presets.getStrip().forgetRenderedPreview(file); }
    virtual juce::Array<juce::File> listAllPresetFiles() { return presets.getStrip().listAllPresetFiles(); }
    virtual juce::Array<juce::File> listRenderedPreviewFiles() { return presets.getStrip().listRenderedPreviewFiles(); }
    virtual void setPresetThumbnail(const juce::File& file, SxImageRgbaBytes* image)
    {
        presets.getStrip().setThumbnail(file, image);
    }

    // --- Commands and menus ---
    // The command target and the window's menu model.
    FrameCommands& getCommands() noexcept { return frameCommands; }

    // juce::FileDragAndDropTarget.
    bool isInterestedInFileDrag(const juce::StringArray& files) override
    {
        return photoWorkflow.isInterestedInFileDrag(files);
    }
    void filesDropped(const juce::StringArray& files, int, int) override { photoWorkflow.filesDropped(files); }

    // "Hide Panels": shows both the preset strip and the effect panel when
    // neither is shown, otherwise hides whichever is shown.
    virtual void toggleHidePanels();
    // The first descendant (depth first) with that component name.
    static juce::Component* findChildByName(juce::Component& parent, const juce::String& name);
    // "Pen Gesture": the stack's selected layer gets it; nothing without one.
    virtual void passPenGestureToSelectedLayer();
    // "Reveal Preset Folder": the preset root in the file browser; nothing
    // when the folder is missing.
    virtual bool revealPresetFolder();
    // The preset root: <application data>/<product name>/EffectPresets.
    virtual juce::File getPresetRootFolder();
    // "Reset Default Settings": "startupLayerSettings" leaves both settings
    // files, and the defaults file is written.
    virtual void resetDefaultSettings();
    // The about box "aboutBox" over the canvas area; it goes at the first
    // click outside it.
    virtual void showAboutBox();

    // Hands a program-made mailto: link to the mail program; true when the
    // desktop's opener was started.
    virtual bool openMailLink(const juce::String& link);

    // LayerControllerDelegate (the layers panel of layers-mode frames).
    Layer* createLayerFromPrototype(Layer* prototype) override;
    void showLayerControls(Layer* layer) override;
    void fillAddLayerPopover(SxPopoverComboBox* popover) override;
    void addLayerOfStyle(SxPopoverComboBox* popover, int index) override;

    // --- Preset strip ---
    class PresetManager* getPresetManager() const { return presets.getPresetManager(); }
    // PresetManagerCallback (presetChosen is with the presets, the group
    // operations with the effect groups).
    void presetDeleted(const juce::File&) override { presets.presetDeleted(); }
    void randomizeEffect() override { presets.randomizeEffect(); }
    void effectChosen(int effectIndex) override { presets.effectChosen(effectIndex); }
    void updateCurrentToolCursor() override { presets.updateCurrentToolCursor(); }

    // --- Deferred work, by the area that owns it ---
    using LayoutCalls = FrameLayout::Calls;
    using PresetCalls = FramePresets::Calls;
    LayoutCalls& getLayoutCalls() noexcept { return frameLayout.getCalls(); }
    PresetCalls& getPresetCalls() noexcept { return presets.getCalls(); }
    FramePhotoWorkflow::Calls& getImageCalls() noexcept { return photoWorkflow.getCalls(); }

    // The product's constant answers, which the hooks above read.
    const FrameProfile& getProfile() const noexcept { return profile; }

    // --- Start-up state ---
    int getStoredVersion() const noexcept { return storedVersion; }
    LayerManager* getLayerStack() const noexcept override { return layerStack.get(); }
    // The recently used colours, loaded at initialise; the colour controls keep a pointer to it.
    ColorHistoryAddon& getColorHistory() noexcept { return colourHistory; }
    SxSettingsFile* getDefaultLayerSettings() const noexcept { return defaultLayerSettings.get(); }
    // The files the settings are kept in.
    juce::File getMainSettingsFile() const;
    juce::File getDefaultLayerSettingsFile() const;

    // The "-r" batch: set before postInitialise runs it.
    void requestBatch(const juce::String& inputPath, const juce::String& outputPath);
    bool isBatchRequested() const noexcept { return batchRequested; }
    juce::String getBatchInputPath() const { return batchInputPath; }
    juce::String getBatchOutputPath() const { return batchOutputPath; }

    // Asks that the next render shows no busy overlay.
    void suppressNextBusyOverlay() noexcept { suppressOverlayOnce = true; }

    SxNotifyButton* getNewsButton() const noexcept { return newsButton; }
    // The publisher notices' holder; null before the interface is built.
    class SxAdvertisementClass* getNoticesHolder() const noexcept { return noticesHolder.get(); }

    // --- Crop (FrameCrop) ---
    virtual bool openCropPane() { return crop.openCropPane(); }
    FrameCrop& getCrop() noexcept { return crop; }

protected:
    friend class FrameCrop;
    FrameCrop crop { *this };

protected:
    // Filled once by the product frame's constructor; test frames set fields.
    FrameProfile profile;
    // Adds an effect group of the given effects.
    void addEffectGroup(const juce::String& name, const juce::Image& icon, const juce::Array<Layer*>& effects);

    int storedVersion = 0;
    int currentVersion = 0;
    bool quitRequested = false;
    bool useImageLocation = false;
    bool batchRequested = false;
    juce::String batchInputPath, batchOutputPath;
    bool ready = true;
    bool suppressOverlayOnce = false;
    juce::Component* canvas = nullptr;
    SxNotifyButton* newsButton = nullptr;
    // The news list; made by buildUserInterface.
    std::unique_ptr<class FrameNews> news;
    juce::OwnedArray<SxEffectGroup> effectGroups;
    int currentGroup = 0;
    std::unique_ptr<LayerManager> layerStack;
    ColorHistoryAddon colourHistory;
    std::unique_ptr<SxSettingsFile> mainSettings;
    std::unique_ptr<SxSettingsFile> defaultLayerSettings;
    // The commands and menus, with the command manager that the key
    // mappings and the menu bar use.
    friend class FrameCommands;
    FrameCommands frameCommands { *this };

    // --- Opening, rendering and saving images ---
    friend class FramePhotoWorkflow;
    FramePhotoWorkflow photoWorkflow { *this };
    class StaticImageLayer* findBaseLayer() const { return photoWorkflow.findBaseLayer(); }
    std::unique_ptr<juce::TextButton> savePhotoButton;

    // --- Undo history (state) ---
    SxUndo undoHistory;
    // Restores a snapshot into the document; an empty one restores nothing.
    void restoreUndoSnapshot(const SxPropertySet& snapshot);

    // --- Effect groups and layout (state) ---
    // Components the frame itself holds; their own children belong to them.
    // The frame's own canvas tools (the pan tool), as components.
    juce::OwnedArray<juce::Component> ownedFrameTools;
    SxTool* currentTool = nullptr;
    SxTool* panTool = nullptr;
    SxTool* toolBeforeSpaceBar = nullptr;
    bool spaceBarSwitched = false;
    // Tab as the last key-state change saw it: a press toggles the panels on
    // its way down only, not again with its repeats or other keys held with it.
    bool tabKeyHeld = false;
    // A key's change reaches the active layer first, then the current tool.
    void passKeyStateToLayerAndTool(bool isKeyDown);
    // --- Host hand-off (state) ---
    friend class FrameHandOff;
    FrameHandOff handOff { *this };
    // --- Layout ---
    friend class FrameLayout;
    FrameLayout frameLayout { *this };
    // The layout's flags, by the names the key handling reads.
    const bool& controlsEnabled { frameLayout.controlsEnabled };
    const bool& modalToolOpen { frameLayout.modalToolOpen };
    // Layers mode: the layers panel, what it asks of the frame beyond its
    // delegate, and its refresh after the stack was replaced (with the
    // selected row scrolled into view when asked).
    class LayerController* layersPanel = nullptr;
    std::unique_ptr<class LayerPanelFrame> layersPanelFrame;
    void refreshLayersPanel(bool scrollToSelection);
    // Before the stack is replaced in layers mode: the effect panel drops the
    // shown layer's pages and every layer above the base detaches its tools.
    void detachLayersBeforeReload();
    void buildNoticesHolder();
    void buildPanTool();
    void rebuildEffectPanelFor(Layer* layer);
    // Drops the effect panel's pages before the effects go.
    void detachEffectPages();

    // --- Presets (state) ---
    friend class FramePresets;
    FramePresets presets { *this };

    // --- Projects (state) ---
    friend class FrameProjects;
    FrameProjects projects { *this };
    // Writes the chosen file; the product frame defers this to its timer.
    virtual void writeChosenProject(const juce::File& target) { projects.writeProjectBehindOverlayTo(target); }

private:
    std::unique_ptr<SxSettingsFile> openSettingsFile(const juce::File& file, bool asXml) const;
    void createCanvas();

    SxMainLookAndFeel* mainLook = nullptr;
    std::unique_ptr<juce::Component> ownedCanvas;
    std::unique_ptr<SxNotifyButton> ownedNewsButton;
    std::unique_ptr<class SxAdvertisementClass> noticesHolder;
    std::unique_ptr<SxActivityContainer> activityOverlay;
};

// The frame of this process; null before one exists.
GenericAppComponent* getGenericAppComponent() noexcept;

// Opens the address in the default browser when it is an http or https
// address with a host; false for anything else.
bool openWebAddressInBrowser(const juce::String& address);

/*
 * Joins the frame's parts into one object that the widget kit, the panels, the layers and the
 * tools can call through their own interfaces. Most functions are a single forward to the part
 * that owns the matter, and each part is built with a reference to the frame, through which it can
 * reach the others. The frame itself keeps little: the profile, the layer stack, a few flags and
 * the look. The order in which the parts are declared matters, since it fixes the order of their
 * construction and destruction.
 */
#pragma once

#include "core/SxPropertySet.h"
#include "app/FrameCanvas.h"
#include "app/FrameCommands.h"
#include "app/FrameCrop.h"
#include "app/FrameEffectGroups.h"
#include "app/FrameDialogs.h"
#include "app/FrameHandOff.h"
#include "app/FrameLayersPanel.h"
#include "app/FrameLayout.h"
#include "app/FrameNews.h"
#include "app/FramePhotoWorkflow.h"
#include "app/FramePresets.h"
#include "app/FrameProfile.h"
#include "app/FrameProjects.h"
#include "app/FrameUndo.h"
#include "app/FrameUnsavedWork.h"
#include "app/FrameSettings.h"
#include "app/FrameTools.h"
#include "layers/LayerCallback.h"
#include "layers/LayerFrame.h"
#include "layers/LayerManagerCallback.h"
#include "online/SxAdvertisementCallback.h"
#include "ui/kit/SxComponentCallbacks.h"
#include "ui/panels/LayerControllerDelegate.h"
#include "ui/panels/SxOverlayCanvasFrame.h"
#include "ui/panels/SxPresetFrame.h"
#include "ui/panels/PresetManagerCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Declared only, to keep the layer headers out of here. A unique_ptr can delete a LayerManager
// only where its full type is known, which is why the destructor is defined in the source file
// that includes it.
class Layer;
class LayerManager;
class SxImageRgbaBytes;
class SxMainLookAndFeel;
class SxSettingsFile;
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
    GenericAppComponent();
    ~GenericAppComponent() override;

    // --- Frame hooks, in slot order ---
    // The constant answers (names, sizes, switches) are the profile's fields.
    virtual void prepareForShutdown();
    virtual juce::String getArchiveName() const;
    virtual SxPropertySet loadPropertySetFile(const juce::File& file);
    virtual juce::StringArray loadTextFileLines(const juce::File& file);
    // Like many functions below, virtual although it just forwards, so that a product frame can
    // replace the step. Code that calls the part directly goes past such an override; call through
    // the frame where the override has to count.
    virtual int randomEffectIndex() { return effectGroups.randomEffectIndex(); }
    virtual void randomStyle() { effectGroups.randomStyle(); }
    virtual void pickRandomArchivePreset() { presets.pickRandomArchivePreset(); }
    // In a batch, postInitialise reads batchFailed and quits as soon as this returns, so an
    // override has to finish the render and set the result before returning.
    virtual void runRandomRender() { photoWorkflow.runRandomRender(); }
    virtual void defineCurrentSettingsAsDefaults() { presets.defineCurrentSettingsAsDefaults(); }
    // Kept apart from the constructor because it calls createEffects and other virtual functions:
    // during the base constructor those would not reach the product frame's overrides, and the
    // profile would not be filled yet.
    virtual void initialise();
    virtual void applicationNotified();
    virtual void applicationResumed();
    // Called near the end of initialise, directly before readHandOffHeader, once settings, stack
    // and canvas exist.
    virtual void buildHandOffPaths() { handOff.buildHandOffPaths(); }
    virtual void readHandOffHeader() { handOff.readHandOffHeader(); }
    virtual void postInitialise();
    virtual void readHandOffImage() { handOff.readHandOffImage(); }
    // True lets the program close now. False means it stays open for the moment: standalone
    // because the user is being asked about unsaved work, in which case the quit is requested anew
    // after Save or Don't Save, and under a host because the hand-off decided so.
    virtual bool requestQuit();
    // The one place the frame asks about its host: requestQuit, servesTouchHost and
    // isRunningForHost all come through here, so an override changes their answers together. A
    // false for anyHost means a standalone run.
    bool isHost(HostKind kind) const override { return handOff.isHost(kind); }
    bool servesTouchHost() const override { return isHost(HostKind::touch); }
    LayerCallback* getFrameLayerCallback() override { return this; }
    virtual void createEffects();
    // Also decides in initialise which presets are installed: the layer presets when true, the
    // missing built-in ones when false.
    bool usesLayersPanel() const override { return profile.usesLayersPanel; }
    // With force true the presets are to be installed again over an earlier version's; initialise
    // works out the value from the stored version.
    virtual void installDefaultLayerPresets(bool force);
    bool showsProjectsCategory() const override { return profile.showsProjectsCategory; }
    int getMaxLayerCount() const override { return profile.maxLayerCount; }
    virtual void beforeSave();
    // Guards nothing by itself; callers have to ask.
    virtual bool isReady() const;
    juce::String getProductIdentifier() const override { return profile.productIdentifier; }
    // Follows usesLayersPanel unless overridden, so a product can answer differently for its tools
    // without changing the panel or the presets installed.
    virtual bool usesLayersPanelForTools() const;
    juce::String getProjectExtension() const override { return profile.projectExtension; }
    // Not a plain query: a false answer clears the suppression, so a second caller gets true. Use
    // isOverlaySuppressedOnce to look without using it up.
    virtual bool consumeFirstRenderFlag();
    virtual void requestRender();
    virtual void renderPreview() { photoWorkflow.renderPreview(); }
    void renderRegion(const SxRect& rect, bool quick) override { photoWorkflow.renderRegion(rect, quick); }
    virtual void renderComplete() { photoWorkflow.renderComplete(); }
    virtual void choosePhoto() { photoWorkflow.choosePhoto(); }
    virtual void setUpPhotosMode() { photoWorkflow.setUpPhotosMode(); }
    virtual void openFiles(const juce::StringArray&) {}
    // Zero stands for an unknown limit, so test for it before comparing an image side with the
    // result.
    virtual int getLargestImageSide() const;
    virtual bool openImageFile(const juce::File& file, bool refit) { return photoWorkflow.openImageFile(file, refit); }
    virtual void resetEffect() { effectGroups.resetEffect(); }
    virtual bool isRunningForHost() const { return isHost(HostKind::anyHost); }
    virtual void hostProfileToSrgb(SxImageRgbaBytes* image) { handOff.hostProfileToSrgb(image); }
    virtual void srgbToHostProfile(SxImageRgbaBytes* image) { handOff.srgbToHostProfile(image); }
    virtual void resetForNewImage(bool fresh) { photoWorkflow.resetForNewImage(fresh); }
    virtual void saveImage() { photoWorkflow.saveImage(); }
    virtual void afterImageShown() { photoWorkflow.afterImageShown(); }
    virtual void showImageOnCanvas(SxImageRgbaBytes* image) { photoWorkflow.showImageOnCanvas(image); }
    virtual void undo() { frameUndo.undo(); }
    virtual void redo() { frameUndo.redo(); }
    virtual void startNoticesCheck() { news.startNoticesCheck(); }
    virtual void startNews() { news.startNews(); }
    bool usesToolTabBar() const override { return profile.usesToolTabBar; }
    SxTool* getPanButton() override { return frameTools.getPanButton(); }
    void hideTooltips() override { frameLayout.hideTooltips(); }
    void showTooltips() override { frameLayout.showTooltips(); }
    virtual void enableControls() { frameLayout.enableControls(); }
    virtual void disableControls() { frameLayout.disableControls(); }
    virtual void showOriginal(bool shouldShow) { frameLayout.showOriginal(shouldShow); }
    virtual bool isShowingOriginal() const { return frameLayout.isShowingOriginal(); }
    // Sends the request through the application, which can come back to requestQuit; do not count
    // on the program ending after the call.
    virtual void quitApplication();
    virtual void buildUserInterface() { frameLayout.buildUserInterface(); }
    virtual void setupTooltips();
    void enterPanelModalState(juce::Component* component, bool panelModal) override;
    void exitPanelModalState(juce::Component* component) override { frameLayout.exitPanelModalState(component); }
    // The component is not passed on, so the layout learns that a modal tool began but not which
    // one.
    virtual void beginModalTool(juce::Component*) { frameLayout.beginModalTool(); }
    virtual void endModalTool() { frameLayout.endModalTool(); }
    virtual void openPublisherProductsPage() { frameCommands.openPublisherProductsPage(); }
    void openProductInfoPage() override;
    virtual void showProductTips();
    virtual void showSecondProductTips();
    void showSavePresetDialog() override { presets.showSavePresetDialog(); }
    virtual bool savePreset(const juce::String& name, PresetKind kind) { return presets.savePreset(name, kind); }
    void rebuildDefaultPresets() override { presets.rebuildDefaultPresets(); }
    // Called by initialise too, when the stored version is below the profile's reset version; the
    // result is ignored there, so start-up goes on even after a false.
    virtual bool clearApplicationData() { return frameSettings.clearApplicationData(); }
    virtual void showPreferences() { frameDialogs.showPreferences(); }
    virtual void selectAll() { frameCommands.selectAll(); }
    virtual void discardTextList() { frameCommands.discardTextList(); }
    virtual juce::StringArray getTextList() { return FrameCommands::getTextList(); }
    virtual juce::String getCurrentGroupName() { return effectGroups.getCurrentGroupName(); }
    virtual juce::Image getCurrentGroupIcon() { return effectGroups.getCurrentGroupIcon(); }
    int getCurrentGroupIndex() override { return effectGroups.getCurrentGroupIndex(); }
    const juce::OwnedArray<SxEffectGroup>& getPresetCategories() override { return effectGroups.getPresetCategories(); }
    virtual void setEffectLayer(Layer* effect, bool notify) { effectGroups.setEffectLayer(effect, notify); }
    virtual void switchEffect(int index, bool notify) { effectGroups.switchEffect(index, notify); }
    virtual void blendResultWithHostMask() { photoWorkflow.blendResultWithHostMask(); }
    virtual void applyHostImage() { handOff.applyHostImage(); }
    // Calls a static function of the hand-off part, so it uses none of the frame's state unless
    // overridden.
    virtual void endProcessForHost(int exitCode) { FrameHandOff::endProcessForHost(exitCode); }
    virtual SxImageRgbaBytes* renderFullResolution() { return photoWorkflow.renderFullResolution(); }
    virtual bool writeOriginalToProject(SxPropertySet& set) { return projects.writeOriginalToProject(set); }
    virtual bool readOriginalFromProject(const SxPropertySet& set) { return projects.readOriginalFromProject(set); }
    bool writeProjectFile(const juce::File& file) override { return projects.writeProjectFile(file); }
    bool openProjectFile(const juce::File& file) override { return projects.openProjectFile(file); }
    virtual bool readProjectFile(const juce::File& file) { return projects.readProjectFile(file); }
    virtual void chooseProjectToOpen() { projects.chooseProjectToOpen(); }
    virtual void saveProject() { projects.saveProject(); }
    virtual void newProject() { projects.newProject(); }
    juce::String getLastProjectFailure() const override { return projects.getLastProjectFailure(); }
    // Points at a member, so it is never null here and must not be deleted. Its key mappings also
    // listen to the frame's keys from the constructor to the destructor.
    virtual juce::ApplicationCommandManager* getCommandManager() { return &frameCommands.getManager(); }

    // --- Further hooks: choosers, drops, the preset strip's files ---
    virtual juce::Component* getDialogHostComponent();
    virtual juce::File chooseImageFileToOpen() { return photoWorkflow.chooseImageFileToOpen(); }
    virtual juce::File chooseImageFileToSave(const juce::File& suggested);
    virtual void showImageFileProblem(const juce::String& title, const juce::String& message);
    virtual bool isInterestedInImageDrop(const juce::StringArray& paths);
    virtual void imageFilesDropped(const juce::StringArray& paths) { photoWorkflow.imageFilesDropped(paths); }
    virtual void refreshPresetStrip() { presets.getStrip().refresh(); }
    virtual void forgetRenderedPreview(const juce::File& file) { presets.getStrip().forgetRenderedPreview(file); }
    virtual juce::Array<juce::File> listAllPresetFiles() { return presets.getStrip().listAllPresetFiles(); }
    virtual juce::Array<juce::File> listRenderedPreviewFiles() { return presets.getStrip().listRenderedPreviewFiles(); }
    virtual void setPresetThumbnail(const juce::File& file, SxImageRgbaBytes* image);
    virtual void toggleHidePanels() { frameCommands.toggleHidePanels(); }
    virtual bool openMailLink(const juce::String& link) { return FrameCommands::openMailLink(link); }

    // --- The widget kit's and the panels' frame (SxFrame, SxPresetFrame, SxOverlayCanvasFrame) ---
    juce::Component* getCanvasComponent() override { return frameCanvas.getCanvasComponent(); }
    juce::Component* getEffectControlComponent() override;
    // Can be null, and stackChanged checks for that; other callers should do the same, above all
    // before initialise has opened the settings files.
    SxSettingsFile* getMainSettings() override { return frameSettings.getMainSettings(); }
    ColorHistoryAddon* getColorHistory() override { return &frameSettings.getColorHistory(); }
    float getCanvasZoom() const override { return frameCanvas.getCanvasZoom(); }
    // Clicks of buttons that have the frame as listener end here as well, since buttonClicked
    // passes them on. An override therefore sees both buttons and other controls.
    void controlChanged(juce::Component* control) override { frameLayout.controlChanged(control); }
    void showActivityIndicator(const juce::String& text, bool spin, bool show) override;
    void hideActivityIndicator() override { frameCanvas.hideActivityIndicator(); }
    bool isPanelModal() const noexcept override { return frameLayout.isPanelModal(); }
    // True while a quit is being decided and after it was allowed. It goes back to false when the
    // user is asked about unsaved work, and before a host's hand-off is consulted.
    bool isQuitRequested() const noexcept override { return quitRequested; }
    void setUsesImageLocation(bool shouldUse) noexcept override { frameSettings.setUsesImageLocation(shouldUse); }
    SxCanvasView* getCanvasView() const override { return frameCanvas.getCanvasView(); }
    // The frame itself, so a popup added to it lies inside the frame's window and is clipped to
    // it.
    juce::Component& getPopupParent() override { return *this; }
    juce::Image readPresetContainerThumbnail(const juce::File& file) override;
    SxToolCanvas* getOverlayToolCanvas() override { return frameCanvas.getOverlayToolCanvas(); }
    GenericAppDocumentPaintCallback* getCanvasPaintCallback() const override;
    void setCanvasPaintCallback(GenericAppDocumentPaintCallback* callback) override;
    void repaintOverlaidCanvas() override { frameCanvas.repaintOverlaidCanvas(); }
    void repaintOverlaidCanvasLater() override { frameCanvas.repaintOverlaidCanvasLater(); }
    juce::AffineTransform getCanvasPlacementToView(const SxPlacement& placement,
                                                   const SxImageRgbaBytes& image) const override;
    juce::Array<SxTool*> getFrameTools() override { return frameTools.getFrameTools(); }
    // Lent, not given: the frame owns the stack. Null until initialise makes it, and null again
    // while the destructor takes it down, so code that runs during start-up or teardown has to
    // check.
    LayerManager* getLayerStack() const noexcept override { return layerStack.get(); }
    void updateCurrentToolCursor() override { presets.updateCurrentToolCursor(); }

    // --- The layer stack's and the layers' callbacks ---
    void requestStackRender(bool showBusy, const SxRect* region) override;
    void stackChanged(bool showBusy, const SxRect* region) override;
    float getRenderScale() override { return photoWorkflow.getRenderScale(); }
    // The photo workflow keeps ownership of this image and of the source image below. Do not
    // delete them, and fetch them again instead of keeping the pointer, because the workflow can
    // replace its image.
    SxImageRgbaBytes* getWorkingImage() override { return photoWorkflow.workingImage.get(); }
    SxImageRgbaBytes* getSourceImage() override { return photoWorkflow.sourceImage.get(); }
    void repaintCanvas() override { photoWorkflow.repaintCanvas(); }
    void pushUndoState() override { frameUndo.pushUndoState(); }
    void setCurrentTool(SxTool* tool) override { frameTools.setCurrentTool(tool); }

    // --- The preset strip's and the layers panel's callbacks, the news notices ---
    bool isPreviewRendering() const noexcept override { return photoWorkflow.previewRendering; }
    void presetChosen(const juce::File& file) override { presets.presetChosen(file); }
    // The file is dropped on the way, so the presets part is told that a preset went but not which
    // one.
    void presetDeleted(const juce::File&) override { presets.presetDeleted(); }
    void randomizeEffect() override { presets.randomizeEffect(); }
    void effectChosen(int effectIndex) override { presets.effectChosen(effectIndex); }
    juce::Array<juce::Image> getGroupIcons() override { return effectGroups.getGroupIcons(); }
    juce::StringArray getGroupNames() override { return effectGroups.getGroupNames(); }
    void selectGroup(int groupIndex, int effectIndex, bool notify) override;
    void selectGroupByName(const juce::String& name, int effectIndex, bool notify) override;
    void presetCategoryChanged() override { effectGroups.presetCategoryChanged(); }
    Layer* createLayerFromPrototype(Layer* prototype) override;
    void showLayerControls(Layer* layer) override { frameLayersPanel.showLayerControls(layer); }
    void fillAddLayerPopover(SxPopoverComboBox* popover) override { frameLayersPanel.fillAddLayerPopover(popover); }
    void addLayerOfStyle(SxPopoverComboBox* popover, int index) override;
    void openSaveLayerPresetDialog() override { presets.openSaveLayerPresetDialog(); }
    bool openNoticePage(const juce::String& address) override { return FrameNews::openNoticePage(address); }
    // Takes the same road as a notice's page, through the virtual openNoticePage, so overriding
    // that one changes both.
    bool openWebAddress(const juce::String& address) override { return openNoticePage(address); }

    // --- The component, its listeners and drops ---
    void paint(juce::Graphics& g) override;
    void resized() override;
    // The return value tells JUCE whether the key was used; a false lets it go on to the parent
    // component.
    bool keyPressed(const juce::KeyPress& key) override { return frameTools.keyPressed(key); }
    bool keyStateChanged(bool isKeyDown) override { return frameTools.keyStateChanged(isKeyDown); }
    void buttonClicked(juce::Button* button) override;
    void segmentChanged(int index, SegmentController* controller) override;
    // Reports on the components the frame listens to; a change of the frame's own size arrives in
    // resized. Only the resized flag reaches the layout, not whether the component moved.
    void componentMovedOrResized(juce::Component& component, bool, bool wasResized) override;
    using juce::ComponentListener::componentMovedOrResized;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    // The drop position is ignored: files are treated the same wherever on the frame they land.
    void filesDropped(const juce::StringArray& files, int, int) override { photoWorkflow.filesDropped(files); }
    // This and openDroppedFiles serve callers that know the frame only by its interface. Both go
    // through the drag-and-drop functions, so a drop passed on by a panel gets the same test and
    // treatment as one on the frame.
    bool isInterestedInDroppedFiles(const juce::StringArray& files) override { return isInterestedInFileDrag(files); }
    // The position 0, 0 is a filler, as filesDropped does not use it.
    void openDroppedFiles(const juce::StringArray& files) override { filesDropped(files, 0, 0); }

    // --- The frame's parts and its own state ---
    const FrameProfile& getProfile() const noexcept { return profile; }
    FrameCrop& getCrop() noexcept { return crop; }
    FrameNews& getNews() noexcept { return news; }
    FrameEffectGroups& getEffectGroups() noexcept { return effectGroups; }
    FrameSettings& getSettings() noexcept { return frameSettings; }
    FrameCommands& getCommands() noexcept { return frameCommands; }
    FrameDialogs& getDialogs() noexcept { return frameDialogs; }
    FramePhotoWorkflow& getPhotoWorkflow() noexcept { return photoWorkflow; }
    FrameUndo& getUndo() noexcept { return frameUndo; }
    FrameUnsavedWork& getUnsavedWork() noexcept { return unsavedWork; }
    FrameTools& getTools() noexcept { return frameTools; }
    FrameHandOff& getHandOff() noexcept { return handOff; }
    FrameLayout& getLayout() noexcept { return frameLayout; }
    FrameLayersPanel& getLayersPanel() noexcept { return frameLayersPanel; }
    FramePresets& getPresets() noexcept { return presets; }
    FrameProjects& getProjects() noexcept { return projects; }
    FrameCanvas& getCanvas() noexcept { return frameCanvas; }
    const FrameCanvas& getCanvas() const noexcept { return frameCanvas; }
    // The pointer is set in the constructor's body, after the parts are constructed, so a part
    // must not call this from its own constructor.
    SxMainLookAndFeel& getMainLookAndFeel() const noexcept { return *mainLook; }
    bool isOverlaySuppressedOnce() const noexcept { return suppressOverlayOnce; }
    // A flag and not a counter: two calls before the next consumeFirstRenderFlag suppress one
    // overlay, not two.
    void suppressNextBusyOverlay() noexcept { suppressOverlayOnce = true; }

protected:
    // Each part receives the frame while it is still being built, so a part's constructor may
    // store the reference but must not use members declared further down. Destruction runs the
    // other way round: this part goes last, after those that follow it.
    FrameCrop crop { *this };
    // Filled once by the product frame's constructor; test frames set fields.
    FrameProfile profile;
    // Written by requestQuit only within the frame's own code, and read outside through
    // isQuitRequested.
    bool quitRequested = false;
    // Starts true, and postInitialise sets it true again, so isReady reports waiting only if a
    // product frame lowers it in between.
    bool ready = true;
    // Set by suppressNextBusyOverlay and cleared by the first consumeFirstRenderFlag after it.
    bool suppressOverlayOnce = false;
    // The news button, the news list and the notices: made by
    // buildUserInterface, taken down at fixed moments of the destructor.
    FrameNews news { *this };
    FrameEffectGroups effectGroups { *this };
    // Made in initialise, not in the constructor. The destructor resets it by hand before removing
    // the canvas; left to the members' own order, it would go only after frameCanvas and the parts
    // declared below it.
    std::unique_ptr<LayerManager> layerStack;
    // Declared ahead of the workflow, the layout and the presets, so it is destroyed after them
    // and is still there while they are taken down.
    FrameSettings frameSettings { *this };
    FrameCommands frameCommands { *this };
    FrameDialogs frameDialogs { *this };
    // A part named as friend can use the frame's protected and private members directly; the other
    // parts are held to its public functions. Renaming or changing such a member can therefore
    // break the friends as well.
    friend class FramePhotoWorkflow;
    FramePhotoWorkflow photoWorkflow { *this };
    // Null until it has been made, so check it before use; the frame owns the button and deletes
    // it with its other members.
    std::unique_ptr<juce::TextButton> savePhotoButton;
    FrameUndo frameUndo { *this };
    // Asked by requestQuit before a standalone program may close. It keeps the continuation to run
    // after the answer, which for a quit calls quitApplication on this frame.
    FrameUnsavedWork unsavedWork { *this };
    FrameTools frameTools { *this };
    friend class FrameHandOff;
    FrameHandOff handOff { *this };
    friend class FrameLayout;
    FrameLayout frameLayout { *this };
    FrameLayersPanel frameLayersPanel { *this };
    friend class FramePresets;
    FramePresets presets { *this };
    friend class FrameProjects;
    FrameProjects projects { *this };
    // Writes the chosen file; the product frame defers this to its timer.
    virtual void writeChosenProject(const juce::File& target) { projects.writeProjectBehindOverlayTo(target); }

private:
    // Not owned: it points at the shared look, which other windows may use too. The destructor
    // detaches it from the frame and does not delete it.
    SxMainLookAndFeel* mainLook = nullptr;
    // Declared last, so it is constructed after the other parts, whose constructors cannot use it
    // yet, and destroyed before them. The destructor removes the canvas itself earlier, while the
    // parts are still whole.
    FrameCanvas frameCanvas { *this };
};

// The frame of this process; null before one exists.
GenericAppComponent* getGenericAppComponent() noexcept;

// Opens the address in the default browser when it is an http or https
// address with a host; false for anything else. When no browser could be
// opened, the program's alert says so, with the address.
bool openWebAddressInBrowser(const juce::String& address);

// Hands a checked web address or mail link to the desktop's opener. When it
// could not be started, or ended in failure (no browser or mail program),
// the program's alert shows the title and message with the address under it
// in a field the user can select and copy from, once: a second such alert is
// not stacked on one still showing. True when the opener started.
bool openLinkOrTellUser(const juce::String& target, const juce::String& title, const juce::String& message,
                        const juce::String& address);

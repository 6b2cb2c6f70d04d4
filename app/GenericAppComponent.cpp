/*
 * Runs the frame's life from publication to teardown and passes most other calls straight to the
 * part that does the work. The constructor publishes and registers the frame; initialise then
 * opens the settings, builds the layer stack and canvas and installs presets, and postInitialise
 * either runs a batch render and quits or starts the hand-off work. Quitting goes through
 * requestQuit, which may refuse until the user has answered. The destructor undoes the
 * registrations, after stopping work that could still reach the frame. The link functions stand
 * apart from the frame and use it only to show an alert.
 */
#include "GenericAppComponent.h"
#include "FrameNews.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "GenericAppDocument.h"
#include "GenericApplication.h"

#include "StartupReport.h"

#include "core/SxApplicationFolder.h"
#include "core/SxImageStorage.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "online/SxAdvertisementClass.h"
#include "platform/DesktopOpener.h"
#include "platform/KnownFolders.h"
#include "tools/SxBrushToolMaker.h"
#include "ui/kit/SxActivityContainer.h"
#include "ui/kit/SxAlertComponent.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxMainLookAndFeel.h"
#include "ui/kit/SxMainMenuButton.h"
#include "ui/panels/PresetManager.h"

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

namespace
{
    // Null before a frame is constructed and again after it is destroyed, so whoever reads it must
    // be ready for null.
    std::atomic<GenericAppComponent*> theFrame { nullptr };

    // Used both as the alert's own id and as its component ID; the second is what the search for
    // an alert still showing matches on.
    const char* const linkAlertId = "linkAlert";

    void showLinkNotOpenedAlert(const juce::String& title, const juce::String& message, const juce::String& address)
    {
        // The call may come from a posted message that outlived the frame, so the frame is looked
        // up here and not captured earlier.
        auto* frame = getGenericAppComponent();
        if (frame == nullptr || frame->findChildWithID(linkAlertId) != nullptr)
            return;
        // Nothing here deletes the alert: it goes when dismissed, or with the frame, whose
        // destructor deletes the alerts still among its children.
        auto* alert = new SxAlertComponent(linkAlertId, title, message, nullptr);
        alert->setComponentID(linkAlertId);
        alert->showCopyableText(address);
    }
}

GenericAppComponent* getGenericAppComponent() noexcept { return theFrame.load(); }

bool openWebAddressInBrowser(const juce::String& address)
{
    // Surrounding blanks are forgiven, inner ones are not. The limit applies to the trimmed text:
    // 4096 characters pass, 4097 are refused.
    const auto text = address.trim();
    if (text.isEmpty() || text.length() > 4096 || text.containsAnyOf(" \t\r\n\"'<>\\`"))
        return false;
    // Catches the control characters the list above leaves out, such as escape (0x1b) and delete
    // (0x7f).
    for (auto c : text)
        if (c < 0x20 || c == 0x7f)
            return false;

    const juce::URL url(text);
    // Lowered for the comparison only, so a scheme typed in capitals passes and the address is
    // handed on as it was written.
    const auto scheme = url.getScheme().toLowerCase();
    // The last test insists on the two slashes after the colon, since a scheme name alone does not
    // show that a host follows it.
    if ((scheme != "http" && scheme != "https") || url.getDomain().isEmpty()
        || ! text.startsWithIgnoreCase(scheme + "://"))
        return false;
    // The framework's launcher hands the address to a shell.
    return openLinkOrTellUser(text, "Browser Unavailable", "No web browser could be opened. The page is at:", text);
}

// Does not check the target itself; openWebAddressInBrowser does so before calling. True means
// only that the opener started: the alert can still appear later, when the opener ends in failure.
bool openLinkOrTellUser(const juce::String& target, const juce::String& title, const juce::String& message,
                        const juce::String& address)
{
    // Holds copies of the three strings, because it may run long after this function and its
    // arguments are gone.
    auto tellUser = [title, message, address] { showLinkNotOpenedAlert(title, message, address); };
    // A failure found later is reported by the opener's collecting thread.
    if (DesktopOpener::open(target, [tellUser](bool failed) {
            // Components may be touched only on the message thread, so the alert is posted there
            // instead of being built on the thread that found the failure.
            if (failed)
                juce::MessageManager::callAsync(tellUser);
        }))
        return true;
    // Shown at once, without posting, so this function has to be called on the message thread.
    tellUser();
    return false;
}

GenericAppComponent::GenericAppComponent()
{
    // The parts are members and are already constructed by now; while their constructors ran,
    // getGenericAppComponent() did not yet return this frame.
    theFrame.store(this);
    registerFrame(this);
    registerLayerFrame(this);
    registerLayerBrushMaker(&sxBrushToolMaker());
    // Reads the name at the moment it is asked for, because the product frame's constructor fills
    // the profile after this one has run. It captures this, so the destructor has to withdraw it.
    setProductNameSource([this] { return profile.productName; });

    addKeyListener(frameCommands.getManager().getKeyMappings());
    frameCommands.registerCommands();

    mainLook = &getSharedMainLookAndFeel();
    setLookAndFeel(mainLook);
    juce::LookAndFeel::setDefaultLookAndFeel(mainLook);

    // The true asks for the mouse events of all nested children too, not just those on the frame's
    // own surface.
    addMouseListener(this, true);
}

GenericAppComponent::~GenericAppComponent()
{
    // A frame deleted without prepareForShutdown still leaves no render
    // running on its stack.
    photoWorkflow.discardRunningRender();
    hideActivityIndicator();
    // Its thread and call-out go while the frame is whole.
    news.destroyNoticesHolder();
    // An alert owns itself until it is dismissed: one still showing goes with the frame.
    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* child = getChildComponent(i); dynamic_cast<SxAlertComponent*>(child) != nullptr
                                                || dynamic_cast<SxPluginAlertComponent*>(child) != nullptr)
            delete child;
    removeMouseListener(this);
    removeKeyListener(frameCommands.getManager().getKeyMappings());

    // The stack first: it may still hold the registered effect prototypes,
    // which it lets go of instead of deleting.
    layerStack.reset();
    frameCanvas.removeCanvas();
    news.destroyNewsListAndButton();

    // Repeats the save of prepareForShutdown for a frame deleted without that call, or for
    // settings changed after it.
    frameSettings.saveIfNeeded();

    setLookAndFeel(nullptr);
    unregisterLayerFrame(this);
    unregisterFrame(this);
    // Clears the pointer only if it still names this frame. If frame B was constructed after A,
    // deleting A finds B there and leaves both B and its product name source in place. The
    // exchange overwrites its first argument on failure, hence the local copy.
    GenericAppComponent* expected = this;
    if (theFrame.compare_exchange_strong(expected, nullptr))
        setProductNameSource(nullptr);
}

// --- Frame hooks ---

void GenericAppComponent::prepareForShutdown()
{
    // No completion message of a preview render may reach a deleted frame.
    photoWorkflow.discardRunningRender();
    // The preset-thumbnail worker stops before the stack it renders goes.
    presets.stopPresetThumbnailThread();
    // Settings are written now, while the frame still exists.
    frameSettings.saveIfNeeded();
}

juce::String GenericAppComponent::getArchiveName() const { return profile.productName; }

// A file that is missing or is not XML gives an empty set, not an error.
SxPropertySet GenericAppComponent::loadPropertySetFile(const juce::File& file)
{
    SxPropertySet set;
    if (auto document = juce::XmlDocument::parse(file))
        set.fromPlistXml(*document);
    return set;
}

juce::StringArray GenericAppComponent::loadTextFileLines(const juce::File& file)
{
    // Whatever parses as XML is a property list for loadPropertySetFile, and must not come back as
    // lines of text.
    if (! file.existsAsFile() || juce::XmlDocument::parse(file) != nullptr)
        return {};

    const auto text = file.loadFileAsString();
    if (text.isEmpty())
        return {};
    return juce::StringArray::fromLines(text);
}

void GenericAppComponent::initialise()
{
    // Comes first, so that the steps below can already rely on isHost.
    if (profile.detectsHost)
        handOff.detectHost();

    frameSettings.openSettingsFiles();

    layerStack = std::make_unique<LayerManager>();
    layerStack->setCallback(this);

    createEffects();
    frameCanvas.createCanvas();
    frameSettings.getColorHistory().loadColours();

    // Read once, before the data may be cleared, so the preset decision below still sees the
    // version the user came from. A reset version of -1 means none: with 5, a stored 4 clears the
    // data and a stored 5 keeps it.
    const int storedVersion = frameSettings.getStoredVersion();
    if (profile.dataResetVersion != -1 && storedVersion < profile.dataResetVersion)
        clearApplicationData();

    if (usesLayersPanel())
    {
        // Presets are forced in again only when the stored version is older than both numbers.
        // With reinstall 4 and current 5, a stored 3 forces and a stored 4 does not; with stored
        // and current both 3, it does not force either, whatever the reinstall number.
        const int reinstall = profile.presetReinstallVersion;
        installDefaultLayerPresets(reinstall != -1 && storedVersion < reinstall
                                   && storedVersion < frameSettings.getCurrentVersion());
    }
    else
        presets.installBuiltInPresetsWhereMissing();

    buildHandOffPaths();
    readHandOffHeader();
}

void GenericAppComponent::applicationNotified() {}
void GenericAppComponent::applicationResumed() {}


void GenericAppComponent::postInitialise()
{
    // The focus is grabbed only when the frame is showing, as JUCE requires of a component that
    // takes it.
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this && window->isOnDesktop())
        window->toFront(true);

    ready = true;
    reportStartupMark("ready");
    presets.restorePresetStripState();

    // A batch run ends here: the exit code, 1 for failure and 0 for success, is set before
    // quitting, and the hand-off work below is not started.
    if (photoWorkflow.isBatchRequested())
    {
        runRandomRender();
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->setApplicationReturnValue(photoWorkflow.batchFailed ? 1 : 0);
        quitRunningApplication();
        return;
    }

    handOff.startAfterInitialise();
}


bool GenericAppComponent::requestQuit()
{
    // Raised before the question is put, so isQuitRequested is already true while the decision is
    // made, and lowered again on the paths that wait or go to the host.
    quitRequested = true;
    if (! isHost(HostKind::anyHost))
    {
        // Unsaved strokes or a crop: the quit waits for the user's answer
        // and is asked for again once it allows it.
        if (! unsavedWork.mayLeavePhoto([this] { quitApplication(); }))
        {
            quitRequested = false;
            return false;
        }
        // Reached only once leaving is allowed; a quit that waits for an answer has returned above
        // and keeps the file.
        deleteRawFile("origBeforeEdit.tmp");
        return true;
    }

    quitRequested = false;
    return handOff.askQuitOrApply();
}

// Empty, so that initialise can call the first two on a frame that has no effects or layer presets
// of its own.
void GenericAppComponent::createEffects() {}
void GenericAppComponent::installDefaultLayerPresets(bool) {}
void GenericAppComponent::beforeSave() {}
bool GenericAppComponent::isReady() const { return ready; }
bool GenericAppComponent::usesLayersPanelForTools() const { return usesLayersPanel(); }

bool GenericAppComponent::consumeFirstRenderFlag()
{
    // Reading uses the flag up: after suppressNextBusyOverlay the first call gives false and the
    // next one true. Call it once per decision.
    if (! suppressOverlayOnce)
        return true;
    suppressOverlayOnce = false;
    return false;
}

// Goes past the manual redraw setting, which holds back stackChanged but not this.
void GenericAppComponent::requestRender() { requestStackRender(true, nullptr); }
// Twice the texture limit, so 4096 gives 8192; 0 means the limit is not known, not that no image
// fits.
int GenericAppComponent::getLargestImageSide() const { return maxTextureSize > 0 ? 2 * maxTextureSize : 0; }

void GenericAppComponent::quitApplication()
{
    // Only asks: the application may refuse, as it does while requestQuit waits for an answer.
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void GenericAppComponent::setupTooltips() {}

void GenericAppComponent::openProductInfoPage() {}
void GenericAppComponent::showProductTips() {}
void GenericAppComponent::showSecondProductTips() {}


// --- Operations the widget kit uses ---
juce::Component* GenericAppComponent::getEffectControlComponent()
{
    // Looks through the direct children by name on each call, so it gives null until a child with
    // exactly this name has been added.
    for (auto* child : getChildren())
        if (child->getName() == "effectControlComponent")
            return child;
    return nullptr;
}

juce::Component* GenericAppComponent::getDialogHostComponent() { return this; }

// --- Callback operations ---

void GenericAppComponent::stackChanged(bool showBusy, const SxRect* region)
{
    // Rendering is held back only when the product supports manual redraw, the settings are open
    // and the user switched it on. Without settings the change is rendered.
    auto* mainSettings = frameSettings.getMainSettings();
    if (! profile.supportsManualRedraw || mainSettings == nullptr || ! mainSettings->getBoolValue("manualRedraw", false))
        requestStackRender(showBusy, region);
}


void GenericAppComponent::buttonClicked(juce::Button* button) { controlChanged(button); }

void GenericAppComponent::segmentChanged(int, SegmentController*) {}

// Replaces the drawing of the ImageComponent base, so an image set on that base would not show.
void GenericAppComponent::paint(juce::Graphics& g) { g.fillAll(juce::Colour(120, 120, 120)); }

// --- Forwards to the parts ---

void GenericAppComponent::enterPanelModalState(juce::Component* component, bool panelModal)
{
    frameLayout.enterPanelModalState(component, panelModal);
}

void GenericAppComponent::requestStackRender(bool showBusy, const SxRect* region)
{
    photoWorkflow.requestStackRender(showBusy, region);
}

void GenericAppComponent::showActivityIndicator(const juce::String& text, bool spin, bool show)
{
    frameCanvas.showActivityIndicator(text, spin, show);
}

juce::Image GenericAppComponent::readPresetContainerThumbnail(const juce::File& file)
{
    return presets.readPresetContainerThumbnail(file);
}

GenericAppDocumentPaintCallback* GenericAppComponent::getCanvasPaintCallback() const
{
    return frameCanvas.getCanvasPaintCallback();
}

void GenericAppComponent::setCanvasPaintCallback(GenericAppDocumentPaintCallback* callback)
{
    frameCanvas.setCanvasPaintCallback(callback);
}

juce::AffineTransform GenericAppComponent::getCanvasPlacementToView(const SxPlacement& placement,
                                                             const SxImageRgbaBytes& image) const
{
    return frameCanvas.getCanvasPlacementToView(placement, image);
}

juce::File GenericAppComponent::chooseImageFileToSave(const juce::File& suggested)
{
    return photoWorkflow.chooseImageFileToSave(suggested);
}

void GenericAppComponent::showImageFileProblem(const juce::String& title, const juce::String& message)
{
    photoWorkflow.showImageFileProblem(title, message);
}

bool GenericAppComponent::isInterestedInImageDrop(const juce::StringArray& paths)
{
    return photoWorkflow.isInterestedInImageDrop(paths);
}

void GenericAppComponent::selectGroup(int groupIndex, int effectIndex, bool notify)
{
    effectGroups.selectGroup(groupIndex, effectIndex, notify);
}

void GenericAppComponent::selectGroupByName(const juce::String& name, int effectIndex, bool notify)
{
    effectGroups.selectGroupByName(name, effectIndex, notify);
}

void GenericAppComponent::resized()
{
    juce::ImageComponent::resized();
    frameLayout.resized();
}

void GenericAppComponent::componentMovedOrResized(juce::Component& component, bool, bool wasResized)
{
    frameLayout.componentMovedOrResized(component, wasResized);
}

void GenericAppComponent::setPresetThumbnail(const juce::File& file, SxImageRgbaBytes* image)
{
    presets.getStrip().setThumbnail(file, image);
}

bool GenericAppComponent::isInterestedInFileDrag(const juce::StringArray& files)
{
    return photoWorkflow.isInterestedInFileDrag(files);
}

Layer* GenericAppComponent::createLayerFromPrototype(Layer* prototype)
{
    return frameLayersPanel.createLayerFromPrototype(prototype);
}

void GenericAppComponent::addLayerOfStyle(SxPopoverComboBox* popover, int index)
{
    frameLayersPanel.addLayerOfStyle(popover, index);
}

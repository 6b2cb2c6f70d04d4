/*
 * Fits the generic frame to one product: it fills in the profile, creates the product's effect,
 * and handles some commands and drops itself before leaving the rest to GenericAppComponent. The
 * effect is compiled in only when its header is present, and the frame is built to work with an
 * empty effect group otherwise. Effects are owned here but also used by the stack, the prototype
 * lists and the effect panel, so the destructor detaches those users before deleting them.
 */
#include "TessarynAppComponent.h"

#include "core/SxEmbeddedResources.h"
#include "layers/LayerManager.h"
#include "layers/LayerPrototypes.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxTool.h"
#include "ui/panels/LayerController.h"

#if __has_include("layers/effect/TessarynEffect.h")
    #include "layers/effect/TessarynEffect.h"
    #include "layers/effect/TessarynRenderRoad.h"
    #define SX_HAS_PRODUCT_EFFECT 1
#else
    #define SX_HAS_PRODUCT_EFFECT 0
#endif

// The caller owns the result and must allow for null, which is what a build without the effect
// returns.
Layer* createProductEffect()
{
#if SX_HAS_PRODUCT_EFFECT
    return new TessarynEffect();
#else
    return nullptr;
#endif
}

TessarynAppComponent::TessarynAppComponent()
{
    // Set after the base class constructor has finished, so code that reads the profile, such as
    // createEffects with its group name, has to run later than this.
    profile.productName = "Tessaryn Art";
    profile.productIdentifier = "tessarynart";
    profile.hashTag = "#TessarynArt";
    profile.productInfoUrl = "https://www.korvalin.com/tessaryn-art";
    profile.maxRenderSize = 15000;
    profile.previewSize = { 0, 0, 1500, 1500 };
    profile.detectsHost = true;
    profile.offersRevealPresetFolder = true;
    profile.softensWorkingImage = true;
    profile.usesToolTabBar = true;
}

TessarynAppComponent::~TessarynAppComponent()
{
    // No render or thumbnail worker may still use the stack deleted below.
    getPhotoWorkflow().discardRunningRender();
    getPresets().stopPresetThumbnailThread();
    // The effect panel lets go of the effect's pages before the effect goes.
    effectGroups.detachEffectPages();
    // The stack lets go of registered prototypes; they are deleted here,
    // after leaving the prototype lists.
    layerStack.reset();
    for (auto* effect : productEffects)
        unregisterLayerPrototype(effect);
    productEffects.clear();
}


void TessarynAppComponent::createEffects()
{
#if SX_HAS_PRODUCT_EFFECT
    // Before the first effect takes its operations: the settings key is the
    // user's override of the road.
    auto* mainSettings = getSettings().getMainSettings();
    // Missing settings give an empty string. The value needs a named variable because toRawUTF8
    // points into its storage, which must last through the next call.
    const auto road = mainSettings != nullptr ? mainSettings->getValue(tessarynRoadSettingsKey) : juce::String();
    TessarynRenderOperations::chooseRoadOnce(road.toRawUTF8());
#endif

    juce::Array<Layer*> effects;
    if (auto* effect = createProductEffect())
    {
        // Ownership lies with productEffects, which lets the destructor unregister and delete the
        // effect; the local array only carries the pointer to the group.
        productEffects.add(effect);
        registerEffectLayerPrototype(effect);
        effects.add(effect);
    }
    // Reached without an effect too: the group is then added with an empty list.
    effectGroups.addEffectGroup(profile.productName, makeGroupIcon(), effects);
}

void TessarynAppComponent::buildUserInterface() { GenericAppComponent::buildUserInterface(); }
// --- Tooltips ---

const juce::StringPairArray& TessarynAppComponent::getFinalTooltips()
{
    // Built once, on the first call. The false makes keys case-sensitive, and they must match the
    // component names exactly, because setupTooltips looks components up by them.
    static const juce::StringPairArray tooltips = [] {
        juce::StringPairArray table(false);
        table.set("getPhotoButton", "Load a photo or project");
        table.set("savePhotoButton", "Save your image or project");
        table.set("cropButton", "Cut out an area of your image hiding the rest");
        table.set("zoomInButton", "Zoom in to examine small details : keyboard (+)");
        table.set("panTool", "Move your image within the app (spacebar)");
        table.set("zoomOutButton", "Zoom Out to view a larger proportion of your image : keyboard (-)");
        table.set("redoButton", "Redo the last edit that was undone");
        table.set("originalButton", "Hold down to view the original image for a quick comparison");
        table.set("infoButton", "Opens up the Product Tips dialog");
        table.set("productsButton", "Takes you to our website");
        table.set("leftArrowButton", "Click to hide/show layers and settings");
        return table;
    }();
    return tooltips;
}

void TessarynAppComponent::setupTooltips()
{
    const auto& tooltips = getFinalTooltips();
    for (const auto& name : tooltips.getAllKeys())
    {
        // The pan tool may sit in the tool strip rather than on the frame.
        juce::Component* component = FrameCommands::findChildByName(*this, name);
        if (component == nullptr && name == "panTool")
            component = dynamic_cast<juce::Component*>(getPanButton());
        // Casting a null pointer gives null, so this one test skips both names that were not found
        // and components that cannot hold a tooltip.
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(component))
            client->setTooltip(tooltips[name]);
    }

    // The tool tab holder moves in beside the top bar's left edge.
    if (auto* holder = findChildWithID("subToolInsideControlComponent"))
    {
        const auto* topBar = findChildWithID("topBar");
        const int topBarHeight = topBar != nullptr ? topBar->getHeight() : 0;
        // The top bar's height is written into the expression as a number, so a later change of
        // that height does not move the holder by itself. A height of 50 gives "10, 50, ..." and a
        // missing bar gives 0.
        setBoundsFromExpression(holder, "10, " + juce::String(topBarHeight)
                                            + ", left + effectControlComponent.left - left, top+30");
    }
}

void TessarynAppComponent::openProductInfoPage() { openWebAddressInBrowser(profile.productInfoUrl); }

// --- Overrides of the frame ---

bool TessarynAppComponent::openImageFile(const juce::File& file, bool refit)
{
    auto* settings = getMainSettings();
    // Missing settings or a missing key count as a fresh project, so the file opens without a
    // question.
    const bool fresh = settings == nullptr || settings->getBoolValue("freshProject", true);
    if (fresh || ! profile.warnsAboutUnsavedProject)
        return GenericAppComponent::openImageFile(file, refit);

    // The file goes along with the question, and false tells the caller that nothing has been
    // opened yet.
    getProjects().askToSaveBeforeOpening(file, false);
    return false;
}

void TessarynAppComponent::selectAll()
{
    // Frames with a layers panel select all its rows.
    if (usesLayersPanel())
    {
        // Without a panel nothing is selected; the base class is not asked in its place.
        if (auto* layersPanel = frameLayersPanel.getPanel())
            layersPanel->selectAllRows();
        return;
    }
    GenericAppComponent::selectAll();
}

void TessarynAppComponent::writeProjectBehindOverlay()
{
    // Nothing is written before a save dialog has chosen the file.
    if (! juce::File::isAbsolutePath(projectPath))
        return;
    getProjects().writeProjectBehindOverlayTo(juce::File(projectPath));
}

void TessarynAppComponent::writeChosenProject(const juce::File& target)
{
    // Stored before the start call, because writeProjectBehindOverlay takes its target from
    // projectPath and not from an argument.
    projectPath = target.getFullPathName();
    getShareCalls().saveProject.start(75);
}

void TessarynAppComponent::controlChanged(juce::Component* control)
{
    if (control == nullptr)
        return;

    // Tested ahead of the names, and finished here, so the base class never sees the dismissal of
    // the box.
    if (shareMenu.isShareCallOutBox(control))
    {
        // The box was dismissed by a click outside it.
        closeShareDialog();
        return;
    }

    // Commands are matched by component name, so renaming a button sends its click to the base
    // class. Inside a host the open and save buttons go there too, since standalone is false.
    const auto name = control->getName();
    const bool standalone = isHost(HostKind::none);
    if (name == "getPhotoButton" && profile.supportsProjects && standalone)
    {
        shareMenu.showOpenChoice(control);
        return;
    }
    if (name == "savePhotoButton" && standalone)
    {
        showSaveMenu(control);
        return;
    }
    if (name == "infoButton" && profile.hasProductTips)
    {
        showProductTips();
        return;
    }
    GenericAppComponent::controlChanged(control);
}

// --- Drops ---

bool TessarynAppComponent::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (isHost(HostKind::anyHost))
        return false;
    const auto extension = getProjectExtension();
    // One project among the dragged files is enough. The isNotEmpty test is needed because every
    // path ends with an empty string.
    for (const auto& path : files)
        if (extension.isNotEmpty() && path.endsWithIgnoreCase(extension))
            return true;
    return GenericAppComponent::isInterestedInFileDrag(files);
}

void TessarynAppComponent::filesDropped(const juce::StringArray& files, int x, int y)
{
    // A drop is reduced to a single path, and the base class below receives just that one,
    // whatever else was dropped.
    const auto path = getPhotoWorkflow().firstDroppablePath(files);
    if (path.isEmpty())
        return;

    const auto extension = getProjectExtension();
    if (profile.supportsProjects && extension.isNotEmpty() && path.endsWithIgnoreCase("." + extension))
    {
        const juce::File project(path);
        // A path with the project extension ends here even if the file does not exist, so it is
        // never tried as an image.
        if (project.existsAsFile())
            openProjectFile(project);
        return;
    }
    GenericAppComponent::filesDropped({ path }, x, y);
}


juce::Image TessarynAppComponent::makeGroupIcon()
{
    int size = 0;
    // A resource that is absent or cannot be decoded yields an invalid image, and the group is
    // then added without an icon.
    const void* data = findGeneratedResource("icon_png", size);
    if (data == nullptr || size <= 0)
        return {};
    const auto image = juce::ImageFileFormat::loadFrom(data, (size_t) size);
    if (! image.isValid())
        return {};
    // Both sides are forced to 128, so only a square source keeps its proportions.
    return image.rescaled(128, 128, juce::Graphics::mediumResamplingQuality);
}

/*
 * Shows the preset files of the application folder as a strip or grid of thumbnails, with a delete
 * mode for removing presets and marking favourites. reload reads the folders and builds the
 * thumbnails, delete badges and stars on a content component that the scroller owns. Each of these
 * carries its index in presetFiles as its name, which buttonClicked turns back into a file. The
 * mouse handlers share gestureConsumed, pressed and ignoreNextRelease with the click handling,
 * because one release can reach both. Rendered previews outlive a reload and are preferred to
 * pictures on disk.
 */
#include "ui/panels/PresetImageList.h"

#include "ui/panels/SxPresetFrame.h"
#include "core/SxApplicationFolder.h"
#include "core/SxImageBridges.h"
#include "core/SxImageFormatRegistry.h"
#include "ui/kit/ColorComponent.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxScroller.h"
#include "ui/panels/PresetImageListButton.h"

#include <algorithm>

namespace
{
    const char* const favouritesKey = "presetFavString";
    constexpr int spacing = 5;
    constexpr int scrollBarThickness = 10;
    constexpr int centringMargin = 60;

    // An empty File or a missing folder gives an empty list, so the callers pass on a folder
    // without checking it. Subfolders are not searched.
    juce::Array<juce::File> filesIn(const juce::File& folder, const juce::String& pattern)
    {
        if (folder == juce::File() || ! folder.isDirectory())
            return {};
        return folder.findChildFiles(juce::File::findFiles, false, pattern);
    }

    void sortByPath(juce::Array<juce::File>& files)
    {
        std::sort(files.begin(), files.end(), [](const juce::File& a, const juce::File& b) { return a < b; });
    }

    // Right and bottom are written relative to left and top, which makes the scroller exactly
    // contentWidth wide while its left edge centres it.
    juce::String centredScrollerExpression(int contentWidth, int scrollerHeight)
    {
        return "(parent.width / 2) - (width / 2), 0, left + " + juce::String(contentWidth) + ", top + "
               + juce::String(scrollerHeight);
    }

    void setSingleImage(SxImageButton& button, const juce::Image& image, bool preserveProportions)
    {
        button.setImages(false, true, preserveProportions, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {}, 0.0f);
    }
}

PresetImageList::PresetImageList(const juce::String& initialFolderName, bool shouldUseGrid)
    : folderName(initialFolderName), gridMode(shouldUseGrid)
{
    if (auto* settings = getSettings())
        favourites = parseFavourites(settings->getValue(favouritesKey, {}));
}

PresetImageList::~PresetImageList()
{
    // The frame holds this list as its modal component and must let go of it before it is gone.
    if (deleteModeOn)
        setPanelModal(false);
    clearStrip();
}

// A name counts only once its separator is found: "a;b;" gives a and b, but "a;b" gives just a.
// joinFavourites therefore ends the last name with a separator too.
std::vector<juce::String> PresetImageList::parseFavourites(const juce::String& storedText)
{
    std::vector<juce::String> names;
    auto text = storedText.trim();
    for (int separator = text.indexOfChar(';'); separator >= 0; separator = text.indexOfChar(';'))
    {
        names.push_back(text.substring(0, separator));
        text = text.substring(separator + 1);
    }
    return names;
}

juce::String PresetImageList::joinFavourites(const std::vector<juce::String>& names)
{
    juce::String text;
    for (const auto& name : names)
        text << name << ";";
    return text;
}

SxSettingsFile* PresetImageList::getSettings() const
{
    auto* frame = getRegisteredPresetFrame();
    return frame != nullptr ? frame->getMainSettings() : nullptr;
}

// --- Folders and files ---

juce::File PresetImageList::getPresetFolder(const juce::String& name)
{
    auto* frame = getRegisteredPresetFrame();
    const auto applicationFolder = getApplicationFolder();
    if (frame == nullptr || applicationFolder == juce::File())
        return {};

    auto folder = applicationFolder.getChildFile("EffectPresets");
    // folderName picks a subfolder only while the frame has no layers panel; otherwise it is
    // ignored.
    if (! frame->usesLayersPanel() && folderName.isNotEmpty())
        folder = folder.getChildFile(folderName);
    if (name.isNotEmpty())
        folder = folder.getChildFile(name);
    return folder;
}

juce::File PresetImageList::getLayerPresetFolder(const juce::String& name)
{
    const auto applicationFolder = getApplicationFolder();
    if (applicationFolder == juce::File())
        return {};
    auto folder = applicationFolder.getChildFile("Layer_Presets");
    return name.isNotEmpty() ? folder.getChildFile(name) : folder;
}

juce::Array<juce::File> PresetImageList::listPresetFiles(const juce::String& name)
{
    // The wildcard takes .prel files along with .pre, while the layer folder is searched for .pre
    // alone.
    return filesIn(getPresetFolder(name), "*.pre*");
}

juce::Array<juce::File> PresetImageList::listThumbnailFiles(const juce::String& name)
{
    return filesIn(getPresetFolder(name), "*.jpg");
}

juce::Array<juce::File> PresetImageList::listLayerPresetFiles(const juce::String& name)
{
    return filesIn(getLayerPresetFolder(name), "*.pre");
}

juce::Array<juce::File> PresetImageList::listLayerThumbnailFiles(const juce::String& name)
{
    return filesIn(getLayerPresetFolder(name), "*.jpg");
}

// Reads the folders anew and leaves presetFiles alone, so an index into this result must not be
// used for the buttons on show.
juce::Array<juce::File> PresetImageList::listAllPresetFiles()
{
    auto files = listPresetFiles({});
    auto* frame = getRegisteredPresetFrame();
    if (frame != nullptr && frame->usesLayersPanel())
        files.addArray(listLayerPresetFiles({}));
    sortByPath(files);
    return files;
}

// reload calls this before the buttons are named by index, so the order left here is the one those
// indexes refer to.
void PresetImageList::orderShownPresetFiles(juce::Array<juce::File>& files) { sortByPath(files); }

// Extension or folder decides: a .pre file counts as a layer preset when the last reload found it
// in the layer folder, which is read only while the layers panel is in use.
bool PresetImageList::isLayerPreset(const juce::File& file) const
{
    return file.hasFileExtension("prel") || layerPresetFiles.contains(file);
}

bool PresetImageList::isListedPresetFile(const juce::File& file) const
{
    return presetFiles.contains(file);
}

// --- Building the strip ---

void PresetImageList::clearStrip()
{
    // Animations and the plain pointer lists go first, as the components they refer to die with
    // the scroller.
    animator.cancelAllAnimations(false);
    deleteBadges.clear();
    favouriteStars.clear();
    layerBadges.clear();
    buttons.clear();
    highlight = nullptr;
    content = nullptr;
    // The scroller deletes the content and everything on it.
    if (scroller != nullptr)
    {
        // The member is null before the delete starts, so a call back into the list during it
        // finds no half-deleted scroller.
        auto* oldScroller = scroller;
        scroller = nullptr;
        delete oldScroller;
    }
}

// Deletes the present buttons, badges and stars, so a caller must not use a pointer to one of them
// afterwards. Setting rebuildInDeleteMode beforehand carries delete mode over into the new strip.
void PresetImageList::reload()
{
    // A press begun on the old strip must not toggle delete mode on the new one.
    calls.longPress.stop();
    clearStrip();

    auto* frame = getRegisteredPresetFrame();
    const bool layersMode = frame != nullptr && frame->usesLayersPanel();

    presetFiles = listPresetFiles({});
    layerPresetFiles.clear();
    if (layersMode)
    {
        layerPresetFiles = listLayerPresetFiles({});
        presetFiles.addArray(layerPresetFiles);
    }
    orderShownPresetFiles(presetFiles);

    thumbnailFiles = listThumbnailFiles({});
    layerThumbnailFiles.clear();
    if (layersMode)
    {
        layerThumbnailFiles = listLayerThumbnailFiles({});
        thumbnailFiles.addArray(layerThumbnailFiles);
    }
    sortByPath(thumbnailFiles);

    scroller = new SxScroller("ImageListScroller");
    if (gridMode)
        scroller->setHorizontalDragging(false);
    // Listening to nested children as well lets long presses and drags that begin on a thumbnail
    // reach the list.
    scroller->addMouseListener(this, true);
    scroller->setComponentID("scrollerComponent");
    scroller->setInterceptsMouseClicks(true, true);
    addAndMakeVisible(scroller);
    setBoundsFromExpression(scroller, "0, 0, parent.width, parent.height");

    // The request is taken out of the flag at once, so that the early return for an empty list
    // can't leave it set for a later reload.
    const bool buildInDeleteMode = rebuildInDeleteMode;
    rebuildInDeleteMode = false;
    deleteModeOn = false;

    const int count = presetFiles.size();
    if (count == 0)
    {
        if (buildInDeleteMode)
            setPanelModal(false);
        return;
    }

    labelHeight = 39;
    // In a strip the height rules: 152 high gives 152 - 39 - 13 = 100. In a grid the width does:
    // 312 wide with three columns would give 300 / 3 - 5 = 95.
    thumbnailSize = (float) (getHeight() - labelHeight - 13);
    if (gridMode)
        thumbnailSize = (float) ((getWidth() - 12) / columns - spacing);
    // Before the list has been given a size, the sums above turn negative.
    thumbnailSize = juce::jmax(1.0f, thumbnailSize);
    const int size = (int) thumbnailSize;

    content = new juce::Component("insideComponent");
    // The grid's height is provisional and is set from the last row after the loop. The strip's
    // width is exact: three thumbnails of 100 need 3 * 100 + 3 * 5 + 5 = 320, which keeps them on
    // one line.
    if (gridMode)
        content->setSize(getWidth(), count * size * 2);
    else
        content->setSize(count * size + count * spacing + spacing, getHeight());
    content->setVisible(true);

    // Built in delete mode, the new badges and stars take clicks at once.
    rebuildInDeleteMode = buildInDeleteMode;
    int x = spacing, y = spacing;
    // The first pass places the favourites, the second the rest, both in presetFiles order. Of
    // presets 0, 1 and 2 with 1 a favourite, the strip shows 1, 0, 2; the names keep the index,
    // not the place on screen.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int index = 0; index < count; ++index)
        {
            const bool favourite = isFavourite(presetFiles[index].getFileNameWithoutExtension());
            if (favourite != (pass == 0))
                continue;
            addThumbnail(index, x, y);
            x += size + spacing;
            // Wraps when the next thumbnail would not fit. At 312 wide and size 95, x runs 5, 105,
            // 205; a fourth would end at 305 + 95 = 400 and so begins a new row.
            if (x + size > content->getWidth())
            {
                x = spacing;
                y += size + spacing;
            }
        }
    }
    rebuildInDeleteMode = false;
    deleteModeOn = buildInDeleteMode;

    scroller->setScrollBarThickness(scrollBarThickness);
    if (gridMode)
    {
        scroller->setScrollBarsShown(true, false);
        content->setSize(scroller->getWidth(), y + size + spacing);
    }
    else
    {
        scroller->setScrollBarsShown(false, true);
    }
    // The scroller owns the content and listens to its mouse events.
    scroller->setViewedComponent(content, true);
    if (! gridMode)
        placeScroller(centringMargin);
}

// Centres content that is narrower than the list less the margin, else fills the list. With a
// margin of 60 and a list 400 wide, content of 320 is centred (320 < 340) and content of 350 is
// not.
void PresetImageList::placeScroller(int marginForCentring)
{
    if (scroller == nullptr || content == nullptr)
        return;
    if (content->getWidth() < getWidth() - marginForCentring)
        setBoundsFromExpression(scroller, centredScrollerExpression(content->getWidth(), scroller->getHeight()));
    else
        setBoundsFromExpression(scroller, "0, 0, parent.width, parent.height");
}

void PresetImageList::resized()
{
    // Only the strip's scroller is placed again. The thumbnails keep the size worked out by the
    // last reload, in a grid too.
    if (content == nullptr || gridMode)
        return;
    placeScroller(0);
}

// Favourites are kept by name without extension, so files that share a base name also share the
// star.
bool PresetImageList::isFavourite(const juce::String& presetName) const
{
    return std::find(favourites.begin(), favourites.end(), presetName) != favourites.end();
}

// Looks in three places in turn: the rendered previews by full path, the thumbnail files by base
// name, then the picture inside the preset file, which the frame reads. The image is invalid when
// there is no frame to ask. thumbnailFiles must be filled before, as reload does.
juce::Image PresetImageList::findPicture(const juce::File& presetFile) const
{
    for (const auto& cached : renderedCache)
        if (cached->file == presetFile)
            return cached->image;

    const auto baseName = presetFile.getFileNameWithoutExtension();
    for (const auto& thumbnail : thumbnailFiles)
    {
        if (thumbnail.getFileNameWithoutExtension() != baseName)
            continue;
        const auto picture = SxImageFormatRegistry::getInstance().loadFrom(thumbnail);
        if (picture.isValid())
            return picture;
        // The first file of that name decides; if it can't be read, the preset file is asked next,
        // not another thumbnail.
        break;
    }
    auto* frame = getRegisteredPresetFrame();
    return frame != nullptr ? frame->readPresetContainerThumbnail(presetFile) : juce::Image();
}

// Children are added from back to front: shadow, button, then badge and star, which thus lie over
// the picture and get the clicks there. The index text names button, badge and star alike, so a
// click on any of the three leads to the same preset.
void PresetImageList::addThumbnail(int index, int x, int y)
{
    if (content == nullptr || ! juce::isPositiveAndBelow(index, presetFiles.size()))
        return;

    const int size = (int) thumbnailSize;
    const auto& file = presetFiles[index];
    const auto indexText = juce::String(index);

    auto* shadow = new juce::ImageComponent("shadow-preset");
    shadow->setImage(sxGetInterfaceArt("shadow-preset"), juce::RectanglePlacement::stretchToFit);
    shadow->setBounds(x, y, size + 6, size + 6);
    shadow->setInterceptsMouseClicks(false, false);
    content->addAndMakeVisible(shadow);

    auto* button = new PresetImageListButton(indexText);
    button->setVisible(true);
    button->presetFile = file;

    const auto picture = findPicture(file);
    button->setImages(true, true, true, picture, 0.9f, {}, picture, 1.0f, {}, picture, 1.0f, {}, 0.0f);
    button->list = this;
    button->setBounds(x, y, size, size);
    button->addListener(this);
    button->setBufferedToImage(true);

    if (! gridMode)
    {
        auto* label = new juce::Label("presetLabel", file.getFileNameWithoutExtension());
        label->setFont(juce::Font(13.0f));
        label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
        label->setSize(85, labelHeight);
        label->setMinimumHorizontalScale(1.0f);
        label->setJustificationType(juce::Justification::centred);
        label->setCentrePosition(button->getBounds().getCentreX(), y + size + labelHeight / 2);
        label->setInterceptsMouseClicks(false, false);
        content->addAndMakeVisible(label);
        button->nameLabel = label;
    }

    content->addAndMakeVisible(button);
    buttons.add(button);

    // One highlight serves the whole strip and is made along with preset 0. It stays hidden until
    // a thumbnail is clicked, and lets clicks through because it covers that thumbnail.
    if (index == 0)
    {
        highlight = new WhiteTurquoiseThickBorderComponent();
        highlight->setName("borderImageComp");
        highlight->setBounds(x, y, size, size);
        highlight->setInterceptsMouseClicks(false, false);
        content->addChildComponent(highlight);
    }

    const auto closeImage = sxGetInterfaceArt("butn_close");
    auto* badge = new SxImageButton(indexText);
    setSingleImage(*badge, closeImage, true);
    badge->setSize(29, 29);
    // The offset grows with the thumbnail: at size 100 the badge starts 5 from the left edge and
    // the star below 65.
    badge->setTopLeftPosition(button->getX() + (int) (0.05f * thumbnailSize), button->getY() + 2);
    badge->setVisible(rebuildInDeleteMode);
    badge->addListener(this);
    badge->setInterceptsMouseClicks(rebuildInDeleteMode, false);
    badge->setTooltip("Permanently deletes this preset");
    content->addChildComponent(badge);
    deleteBadges.add(badge);

    const bool favourite = isFavourite(file.getFileNameWithoutExtension());
    auto* star = new SxImageButton(indexText);
    setSingleImage(*star, sxGetInterfaceArt(favourite ? "butn_favorite_active" : "butn_favorite"), true);
    // toggleDeleteMode reads this property to tell which stars stay on show when delete mode ends.
    star->getProperties().set("favouriteOn", favourite);
    star->setSize(23, 23);
    star->setTopLeftPosition(button->getX() + (int) (0.65f * thumbnailSize), button->getY() + 5);
    const bool starsInDeleteMode = rebuildInDeleteMode && ! deleteOnly;
    // Outside delete mode a star only marks a favourite and takes no clicks; in delete mode each
    // preset has one to click. With deleteOnly set there are none.
    star->setVisible(! deleteOnly && (rebuildInDeleteMode || favourite));
    star->addListener(this);
    star->setInterceptsMouseClicks(starsInDeleteMode, false);
    star->setTooltip("Moves this preset to the beginning");
    content->addChildComponent(star);
    favouriteStars.add(star);

    if (isLayerPreset(file))
    {
        auto* layerBadge = new juce::ImageComponent("layerPresetBadge");
        layerBadge->setImage(sxGetInterfaceArt("icon_Mtab_append_preset_active"));
        layerBadge->setSize(23, 23);
        layerBadge->setTopLeftPosition(button->getX() + (int) (0.05f * thumbnailSize) + 2, button->getY() + 5);
        // It sits in the same corner as the delete badge, so it gives way to that one in delete
        // mode.
        layerBadge->setVisible(! rebuildInDeleteMode);
        layerBadge->setInterceptsMouseClicks(false, false);
        content->addChildComponent(layerBadge);
        layerBadges.add(layerBadge);
    }
}

// --- Rendered previews and the highlight ---

void PresetImageList::setRenderedPreview(const juce::File& file, const SxImageRgbaBytes* image)
{
    if (image == nullptr)
        return;
    setRenderedPreview(file, toJuceImage(*image));
}

// Keeps one picture per file, a later one replacing the earlier. The file needs no button yet:
// findPicture takes the picture from the cache when a reload builds one.
void PresetImageList::setRenderedPreview(const juce::File& file, const juce::Image& image)
{
    auto cached = std::find_if(renderedCache.begin(), renderedCache.end(),
                               [&file](const auto& entry) { return entry->file == file; });
    if (cached != renderedCache.end())
        (*cached)->image = image;
    else
        renderedCache.push_back(std::make_unique<PresetRenderedCacheImage>(image, file));

    for (auto* button : buttons)
    {
        if (button->presetFile != file)
            continue;
        button->setBufferedToImage(false);
        setSingleImage(*button, image, false);
        button->repaint();
    }
}

// An empty strip counts as out of delete mode, whatever the flag says.
bool PresetImageList::isDeleteModeOn() const noexcept { return ! deleteBadges.isEmpty() && deleteModeOn; }

bool PresetImageList::isHighlightShown() const noexcept
{
    return highlight != nullptr && highlight->isVisible() && highlight->getAlpha() > 0.0f;
}

void PresetImageList::hideHighlight()
{
    if (highlight != nullptr)
        animator.fadeOut(highlight, fadeMs);
}

// Only the cache is emptied: the buttons keep their present picture until a reload looks for one
// again. Delete mode is left first, which also ends the frame's modal state.
void PresetImageList::clearRenderedPreviews()
{
    if (isDeleteModeOn())
        toggleDeleteMode();
    renderedCache.clear();
    hideHighlight();
}

bool PresetImageList::forgetRenderedPreview(const juce::File& file)
{
    auto cached = std::find_if(renderedCache.begin(), renderedCache.end(),
                               [&file](const auto& entry) { return entry->file == file; });
    if (cached == renderedCache.end())
        return false;
    renderedCache.erase(cached);
    return true;
}

juce::Array<juce::File> PresetImageList::getRenderedPreviewFiles() const
{
    juce::Array<juce::File> files;
    for (const auto& cached : renderedCache)
        files.add(cached->file);
    return files;
}

// --- Delete mode ---

void PresetImageList::setPanelModal(bool modal)
{
    // Without a registered frame delete mode still works, just without the modal state.
    auto* frame = getRegisteredPresetFrame();
    if (frame == nullptr)
        return;
    if (modal)
        frame->enterPanelModalState(this, true);
    else
        frame->exitPanelModalState(this);
}

// Switches both ways and does nothing on an empty strip. Marking the gesture as consumed keeps the
// release of a long press from also clicking the thumbnail beneath it.
void PresetImageList::toggleDeleteMode()
{
    if (deleteBadges.isEmpty())
        return;

    gestureConsumed = true;
    if (deleteModeOn)
    {
        deleteModeOn = false;
        setPanelModal(false);
        for (auto* badge : deleteBadges)
        {
            // Clicks are cut off at once rather than after the fade, since a click on a badge
            // deletes without asking whether delete mode is still on.
            badge->setInterceptsMouseClicks(false, false);
            animator.fadeOut(badge, fadeMs);
        }
        for (auto* layerBadge : layerBadges)
            animator.fadeIn(layerBadge, fadeMs);
        for (auto* star : favouriteStars)
        {
            star->setInterceptsMouseClicks(false, false);
            if (! (bool) star->getProperties()["favouriteOn"])
                animator.fadeOut(star, fadeMs);
        }
        // Leaving stars out holds for one round of delete mode; the next shows them unless
        // deleteOnly is set again.
        deleteOnly = false;
        calls.deleteModeEnded.start(deleteModeRebuildMs);
        return;
    }

    deleteModeOn = true;
    setPanelModal(true);
    for (auto* badge : deleteBadges)
    {
        badge->setInterceptsMouseClicks(true, false);
        animator.fadeIn(badge, fadeMs);
    }
    for (auto* layerBadge : layerBadges)
        animator.fadeOut(layerBadge, fadeMs);
    if (! deleteOnly)
    {
        for (auto* star : favouriteStars)
        {
            star->setInterceptsMouseClicks(true, false);
            animator.fadeIn(star, fadeMs);
        }
    }
}

// Input outside the modal list ends delete mode, but only after the current event is done. The
// pending flag lets several attempts post a single call; by the time it runs the list may be
// deleted or the mode already over, so both are checked again.
void PresetImageList::inputAttemptWhenModal()
{
    if (! isDeleteModeOn() || leaveDeleteModePending)
        return;
    leaveDeleteModePending = true;
    juce::Component::SafePointer<PresetImageList> list(this);
    juce::MessageManager::callAsync([list] {
        if (list == nullptr)
            return;
        list->leaveDeleteModePending = false;
        if (list->isDeleteModeOn())
            list->toggleDeleteMode();
    });
}

// --- Clicks ---

bool PresetImageList::hasWorkingImage() const
{
    auto* frame = getRegisteredPresetFrame();
    return frame != nullptr && frame->getWorkingImage() != nullptr;
}

bool PresetImageList::canvasShowsImage() const
{
    // The canvas shows the working image whenever a photo is open.
    return hasWorkingImage();
}

// Answers -1 for a name that is empty, not all digits or beyond the list. Nine digits at most stay
// within an int: 999999999 fits, while ten digits could overflow.
int PresetImageList::indexForName(const juce::String& name) const
{
    if (name.isEmpty() || ! name.containsOnly("0123456789") || name.length() > 9)
        return -1;
    const int index = name.getIntValue();
    return juce::isPositiveAndBelow(index, presetFiles.size()) ? index : -1;
}

void PresetImageList::buttonClicked(juce::Button* button)
{
    if (gestureConsumed || button == nullptr)
        return;
    const int index = indexForName(button->getName());
    if (index < 0)
        return;

    // A thumbnail is an SxImageButton too and passes this cast, so membership in the list is what
    // tells the three kinds apart.
    if (auto* badge = dynamic_cast<SxImageButton*>(button); badge != nullptr && deleteBadges.contains(badge))
    {
        deletePreset(index);
        return;
    }
    if (auto* star = dynamic_cast<SxImageButton*>(button); star != nullptr && favouriteStars.contains(star))
    {
        toggleFavourite(index, star);
        return;
    }
    auto* thumbnail = dynamic_cast<PresetImageListButton*>(button);
    if (thumbnail == nullptr || ! buttons.contains(thumbnail))
        return;

    // The click still goes on to select the preset: gestureConsumed, which the toggle sets, was
    // tested before.
    if (isDeleteModeOn())
        toggleDeleteMode();
    if (highlight != nullptr)
    {
        // A fade still running from an earlier click is stopped first, or it would work against
        // the new one that starts from alpha 0.
        animator.cancelAnimation(highlight, false);
        highlight->setTopLeftPosition(thumbnail->getPosition());
        highlight->toFront(false);
        highlight->setAlpha(0.0f);
        highlight->setVisible(true);
        animator.animateComponent(highlight, highlight->getBounds(), 1.0f, fadeMs, false, 1.0, 1.0);
    }
    // The file is copied before the callback, which may reload the list and change what the index
    // means.
    const auto file = presetFiles[index];
    if (callback != nullptr)
        callback->presetClicked(file);
}

// The preset file goes first; favourite, preview and thumbnail files follow only once that has
// worked, so a failed deletion leaves them as they were. The callback hears of it before the strip
// is rebuilt.
void PresetImageList::deletePreset(int index)
{
    if (! hasWorkingImage())
        return;

    // Only a regular entry of the preset folders is deleted; a link there is
    // removed itself, never what it points to.
    const auto file = presetFiles[index];
    // A link whose target is missing can fail existsAsFile, so a link is let past that check.
    const bool link = file.isSymbolicLink();
    if (file == juce::File() || ! isListedPresetFile(file) || (! link && ! file.existsAsFile()))
    {
        // The same release goes on to mouseUp, which would otherwise end delete mode.
        ignoreNextRelease = true;
        return;
    }
    if (! file.deleteFile())
    {
        // The badge stays, so its release still reaches the list: it must
        // not end delete mode.
        ignoreNextRelease = true;
        return;
    }

    const auto presetName = file.getFileNameWithoutExtension();
    favourites.erase(std::remove(favourites.begin(), favourites.end(), presetName), favourites.end());
    forgetRenderedPreview(file);

    if (callback != nullptr)
        callback->presetDeleted(file);

    for (const auto& thumbnail : thumbnailFiles)
        if (thumbnail.getFileNameWithoutExtension() == presetName && ! thumbnail.isDirectory())
            thumbnail.deleteFile();

    // The clicked badge is deleted by this reload: nothing may touch it after.
    rebuildInDeleteMode = true;
    pressed = false;
    reload();
    // After the last preset there are no badges, and toggleDeleteMode would return at once, so the
    // mode is wound up by hand.
    if (deleteBadges.isEmpty())
    {
        rebuildInDeleteMode = false;
        deleteModeOn = false;
        deleteOnly = false;
        setPanelModal(false);
    }
}

// The star changes at once, but the thumbnail keeps its place: favouritesChanged leaves the new
// order to rebuildForChangedFavourites, so nothing moves under the pointer in delete mode.
void PresetImageList::toggleFavourite(int index, SxImageButton* star)
{
    if (! hasWorkingImage() || ! isDeleteModeOn())
        return;

    const auto presetName = presetFiles[index].getFileNameWithoutExtension();
    const bool nowFavourite = ! isFavourite(presetName);
    if (nowFavourite)
        favourites.push_back(presetName);
    else
        favourites.erase(std::remove(favourites.begin(), favourites.end(), presetName), favourites.end());

    const auto image = sxGetInterfaceArt(nowFavourite ? "butn_favorite_active" : "butn_favorite");
    star->setImages(false, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {}, 0.0f);
    star->getProperties().set("favouriteOn", nowFavourite);
    favouritesChanged = true;
    // The button handles the release before mouseUp sees it; unmarked, that release would end
    // delete mode after each star.
    ignoreNextRelease = true;
    saveFavourites();
    if (deleteBadges.isEmpty())
        setPanelModal(false);
}

void PresetImageList::saveFavourites()
{
    if (auto* settings = getSettings())
    {
        settings->setValue(favouritesKey, joinFavourites(favourites));
        settings->saveIfNeeded();
    }
}

// --- Mouse and timers ---

void PresetImageList::mouseDown(const juce::MouseEvent& e)
{
    // A new press clears what an earlier gesture left behind, otherwise its click would be
    // swallowed.
    gestureConsumed = false;
    pressed = true;
    pressPosition = e.getScreenPosition();
    calls.longPress.start(longPressMs);
}

void PresetImageList::mouseDrag(const juce::MouseEvent& e)
{
    // Past this distance the press is a scroll: the pending long press finds pressed false and
    // does nothing, and the release clicks nothing.
    if (pressed && e.getScreenPosition().getDistanceFrom(pressPosition) > dragCancelDistance)
    {
        gestureConsumed = true;
        pressed = false;
    }
}

void PresetImageList::mouseUp(const juce::MouseEvent&)
{
    // pressed is left as it is on this path, so the long press has to be stopped here.
    if (ignoreNextRelease)
    {
        calls.longPress.stop();
        ignoreNextRelease = false;
        return;
    }
    pressed = false;
    if (gestureConsumed)
    {
        gestureConsumed = false;
        return;
    }
    // A plain click ends delete mode, but a release that finishes a scroll does not, so one can
    // scroll to further presets and delete those too.
    const bool dragScrolled = scroller != nullptr && scroller->didLastDragMove();
    if (canvasShowsImage() && isDeleteModeOn() && ! dragScrolled)
        toggleDeleteMode();
}

// Runs when the long-press time is up. It acts only if the button is still held without a drag and
// a photo is open, and it can end delete mode as well as start it.
void PresetImageList::endLongPress()
{
    if (hasWorkingImage() && pressed)
    {
        gestureConsumed = true;
        pressed = false;
        toggleDeleteMode();
    }
}

// A reload is what brings changed favourites to the front; without a change the present strip
// stays.
void PresetImageList::rebuildForChangedFavourites()
{
    if (favouritesChanged)
        reload();
}

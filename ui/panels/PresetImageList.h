#pragma once

#include "core/DeferredCall.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PresetImageListButton;
class SxSettingsFile;
class SxImageButton;
class SxImageRgbaBytes;
class SxScroller;
class WhiteTurquoiseThickBorderComponent;

// The owner of a thumbnail list: told about a clicked thumbnail and about a
// preset file the list has deleted.
class PresetImageListCallback
{
public:
    virtual ~PresetImageListCallback() = default;
    virtual void presetClicked(const juce::File& file) = 0;
    virtual void presetDeleted(const juce::File& file) = 0;
};

// A rendered preview kept for one preset file; it wins over the pictures on
// disk until the cache is cleared.
class PresetRenderedCacheImage
{
public:
    PresetRenderedCacheImage(const juce::Image& renderedImage, const juce::File& presetFile)
        : image(renderedImage), file(presetFile)
    {
    }
    virtual ~PresetRenderedCacheImage() = default;

    juce::Image image;
    juce::File file;
};

// The scrolling strip (or grid) of preset thumbnails of one preset folder.
// Favourites come first; a delete mode shows delete badges and favourite
// stars on the thumbnails. A click on a thumbnail goes to the callback.
//
// The owner creates it, sets the callback, places it, sets folderName and
// calls reload; reload rebuilds every thumbnail from the files on disk.
class PresetImageList : public juce::Component,
                        public juce::Button::Listener
{
public:
    static constexpr int longPressMs = 1000;
    static constexpr int deleteModeRebuildMs = 350;
    static constexpr int fadeMs = 300;
    static constexpr float dragCancelDistance = 8.0f;

    PresetImageList(const juce::String& folderName, bool gridMode);
    ~PresetImageList() override;

    // --- Own operations, in slot order ---
    // The "*.pre*" files directly in getPresetFolder(name); empty when the
    // folder does not exist. In directory order.
    virtual juce::Array<juce::File> listPresetFiles(const juce::String& name);
    virtual juce::Array<juce::File> listThumbnailFiles(const juce::String& name);
    virtual juce::Array<juce::File> listLayerPresetFiles(const juce::String& name);
    virtual juce::Array<juce::File> listLayerThumbnailFiles(const juce::String& name);
    // Every effect preset (and, in layers mode, layer preset), in full path
    // order.
    virtual juce::Array<juce::File> listAllPresetFiles();
    // Keeps the rendered preview for the file and shows it on the file's
    // thumbnail at once. A null raster is ignored.
    virtual void setRenderedPreview(const juce::File& file, const SxImageRgbaBytes* image);
    virtual void toggleDeleteMode();
    virtual void reload();
    virtual void addThumbnail(int index, int x, int y);
    // <application data>/<product>/EffectPresets/[folderName/][name/]; the
    // folder name is left out in layers mode.
    virtual juce::File getPresetFolder(const juce::String& name);
    virtual juce::File getLayerPresetFolder(const juce::String& name);

    void setRenderedPreview(const juce::File& file, const juce::Image& image);

    bool isDeleteModeOn() const noexcept;
    bool isHighlightShown() const noexcept;
    void hideHighlight();
    // Leaves delete mode, drops every rendered preview, hides the highlight.
    void clearRenderedPreviews();
    // Drops the file's rendered preview (the first entry for it), so a fresh
    // one is made; the shown buttons keep their picture until the next
    // reload. False when the file had none.
    bool forgetRenderedPreview(const juce::File& file);
    // The files that have a rendered preview, in the order they came.
    juce::Array<juce::File> getRenderedPreviewFiles() const;
    bool isLayerPreset(const juce::File& file) const;
    // Writes the favourites to "presetFavString" and saves the settings.
    void saveFavourites();

    // "A;B;" for the favourites A and B; the parse of a stored text (a last
    // part without ";" is not taken).
    static juce::String joinFavourites(const std::vector<juce::String>& names);
    static std::vector<juce::String> parseFavourites(const juce::String& text);

    void setCallback(PresetImageListCallback* newCallback) noexcept { callback = newCallback; }
    PresetImageListCallback* getCallback() const noexcept { return callback; }
    void setFolderName(const juce::String& name) { folderName = name; }
    const juce::String& getFolderName() const noexcept { return folderName; }
    void setDeleteOnly(bool shouldBeDeleteOnly) noexcept { deleteOnly = shouldBeDeleteOnly; }
    bool isDeleteOnly() const noexcept { return deleteOnly; }
    void setHoverEnabled(bool shouldHover) noexcept { hoverEnabled = shouldHover; }
    bool isHoverEnabled() const noexcept { return hoverEnabled; }
    bool isGestureConsumed() const noexcept { return gestureConsumed; }
    bool isGridMode() const noexcept { return gridMode; }
    void setColumns(int newColumns) noexcept { columns = juce::jmax(1, newColumns); }

    // What the last reload built, for the owner and the tests.
    SxScroller* getScroller() const noexcept { return scroller; }
    juce::Component* getContent() const noexcept { return content; }
    WhiteTurquoiseThickBorderComponent* getHighlight() const noexcept { return highlight; }
    const juce::Array<PresetImageListButton*>& getButtons() const noexcept { return buttons; }
    const juce::Array<SxImageButton*>& getDeleteBadges() const noexcept { return deleteBadges; }
    const juce::Array<SxImageButton*>& getFavouriteStars() const noexcept { return favouriteStars; }
    const juce::Array<juce::Component*>& getLayerBadges() const noexcept { return layerBadges; }
    const juce::Array<juce::File>& getPresetFiles() const noexcept { return presetFiles; }
    const juce::Array<juce::File>& getThumbnailFiles() const noexcept { return thumbnailFiles; }
    const std::vector<juce::String>& getFavourites() const noexcept { return favourites; }
    int getRenderedCacheSize() const noexcept { return (int) renderedCache.size(); }
    float getThumbnailSize() const noexcept { return thumbnailSize; }
    int getLabelHeight() const noexcept { return labelHeight; }

    // The picture a thumbnail shows: a rendered preview, else the ".jpg"
    // beside the preset, else the thumbnail inside the preset file.
    juce::Image findPicture(const juce::File& presetFile) const;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // A press outside the list while it is modal ends delete mode on the
    // next turn of the message loop, so the press is used up by it and does
    // not also click what it landed on (the owner's delete button would
    // start delete mode again).
    void inputAttemptWhenModal() override;
    void buttonClicked(juce::Button* button) override;

    struct Calls
    {
        // A press held longPressMs toggles delete mode.
        DeferredCall longPress;
        // deleteModeRebuildMs after delete mode ends, changed favourites rebuild the strip.
        DeferredCall deleteModeEnded;
    };
    Calls& getCalls() noexcept { return calls; }

protected:
    // The order the strip shows its preset files in: by full path.
    virtual void orderShownPresetFiles(juce::Array<juce::File>& files);

private:
    void clearStrip();
    void placeScroller(int marginForCentring);
    void deletePreset(int index);
    void toggleFavourite(int index, SxImageButton* star);
    bool hasWorkingImage() const;
    bool canvasShowsImage() const;
    void setPanelModal(bool modal);
    // The index an item's name stands for; -1 unless it is the decimal text of
    // a valid index into presetFiles.
    int indexForName(const juce::String& name) const;
    bool isFavourite(const juce::String& presetName) const;
    bool isListedPresetFile(const juce::File& file) const;
    SxSettingsFile* getSettings() const;
    void endLongPress();
    void rebuildForChangedFavourites();

    bool gestureConsumed = false;
    bool pressed = false;
    bool hoverEnabled = true;
    SxScroller* scroller = nullptr;
    juce::String folderName;
    juce::ComponentAnimator animator;
    WhiteTurquoiseThickBorderComponent* highlight = nullptr;
    juce::Component* content = nullptr;
    bool rebuildInDeleteMode = false;
    bool gridMode = false;
    int columns = 1;
    bool favouritesChanged = false;
    bool ignoreNextRelease = false;
    bool leaveDeleteModePending = false;
    juce::Array<PresetImageListButton*> buttons;
    std::vector<std::unique_ptr<PresetRenderedCacheImage>> renderedCache;
    juce::Array<SxImageButton*> deleteBadges;
    bool deleteOnly = false;
    juce::Array<SxImageButton*> favouriteStars;
    juce::Array<juce::Component*> layerBadges;
    std::vector<juce::String> favourites;
    PresetImageListCallback* callback = nullptr;
    juce::Array<juce::File> presetFiles, thumbnailFiles, layerPresetFiles, layerThumbnailFiles;
    float thumbnailSize = 100.0f;
    int labelHeight = 10;
    // Whether delete mode is on. The badges' alpha is animated, so it cannot
    // tell the state in the middle of a fade.
    bool deleteModeOn = false;
    juce::Point<int> pressPosition;
    // Last, so that they stop before the rest goes.
    Calls calls { DeferredCall { [this] { endLongPress(); } },
                  DeferredCall { [this] { rebuildForChangedFavourites(); } } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetImageList)
};

#pragma once

#include "ui/kit/SxFrame.h"
#include "ui/panels/HostKind.h"
#include "ui/panels/SxEffectGroup.h"

class LayerManager;
class SxImageRgbaBytes;

// What the preset panels ask of the frame beyond what the widget kit does.
// The frame is registered as an SxFrame; getRegisteredPresetFrame() is null
// while none is registered or the registered one is no SxPresetFrame.
class SxPresetFrame : public SxFrame
{
public:
    // anyHost asks whether any host is served, touch for the touch kinds;
    // other kinds compare.
    virtual bool isHost(HostKind kind) const = 0;
    virtual bool usesLayersPanel() const = 0;
    virtual bool showsProjectsCategory() const = 0;
    virtual juce::String getProjectExtension() const = 0;
    virtual SxImageRgbaBytes* getWorkingImage() = 0;
    virtual LayerManager* getLayerStack() const noexcept = 0;
    virtual const juce::OwnedArray<SxEffectGroup>& getPresetCategories() = 0;
    virtual int getCurrentGroupIndex() = 0;
    virtual void showSavePresetDialog() = 0;
    // The thumbnail a preset container file holds; a null image when it holds none.
    virtual juce::Image readPresetContainerThumbnail(const juce::File& file) = 0;
    // The busy overlay over the canvas with that text; hideActivityIndicator
    // takes it away.
    virtual void showActivityIndicator(const juce::String& text, bool spin, bool show) = 0;
    // Writes the open document as a project file; false when nothing was
    // written.
    virtual bool writeProjectFile(const juce::File& file) = 0;
    // Why the last project write failed; empty when it did not.
    virtual juce::String getLastProjectFailure() const = 0;
    // Opens a project (asking first about unsaved changes); false when it
    // was not opened.
    virtual bool openProjectFile(const juce::File& file) = 0;
    // The current canvas tool, if any, sets its cursor again.
    virtual void updateCurrentToolCursor() = 0;

protected:
    ~SxPresetFrame() = default;
};

SxPresetFrame* getRegisteredPresetFrame() noexcept;

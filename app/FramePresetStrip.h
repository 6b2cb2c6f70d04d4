#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PresetManager;
class PresetManagerCallback;
class SxImageRgbaBytes;
class SxSettingsFile;

// The frame's side of the preset strip "presetControlComponent": it makes the
// strip, finds it among the frame's children (the layout owns and places it),
// and passes the frame's questions about the strip's presets and their
// rendered previews on to its list. Without a strip the lists are empty and
// nothing else happens.
class FramePresetStrip
{
public:
    // frame: the component whose children the strip is one of; callback: the
    // strip's callback.
    FramePresetStrip(juce::Component& frame, PresetManagerCallback& callback);

    // A new strip as wide as the frame, built once: the category strip with
    // categories (its "Projects" tab with projects), else the effect strip.
    std::unique_ptr<juce::Component> create(bool categories, bool projects);
    // The strip made by create; null before the layout made it.
    PresetManager* find() const;

    void refresh();
    void forgetRenderedPreview(const juce::File& file);
    juce::Array<juce::File> listAllPresetFiles();
    juce::Array<juce::File> listRenderedPreviewFiles();
    // The strip keeps a copy; the reference handed in is released, also
    // without a strip. Null is ignored.
    void setThumbnail(const juce::File& file, SxImageRgbaBytes* image);
    // Opens the strip when "PresetManagerOpened" (default true; also without
    // settings) says so and it lies at or below the frame's bottom edge.
    void restoreOpenState(SxSettingsFile* settings);

private:
    juce::Component& frame;
    PresetManagerCallback& callback;
};

/*
 * Builds the preset strip and passes calls on to the one the frame currently holds. No pointer to
 * the strip is kept: the forwarding methods search the frame's direct children anew, so a strip
 * from create is reached only once the caller has added it to the frame. Without a strip they do
 * nothing or return an empty list.
 */
#include "app/FramePresetStrip.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxSettingsFile.h"
#include "ui/panels/PresetImageList.h"
#include "ui/panels/PresetManager.h"
#include "ui/panels/PresetManagerCategory.h"

namespace
{
    // The list is 128 high whatever the strip's height; the layout places
    // the strip and the children follow their expressions.
    constexpr int stripHeight = 155;
}

FramePresetStrip::FramePresetStrip(juce::Component& frameComponent, PresetManagerCallback& stripCallback)
    : frame(frameComponent), callback(stripCallback)
{
}

// The projects flag counts only when categories is true.
std::unique_ptr<juce::Component> FramePresetStrip::create(bool categories, bool projects)
{
    std::unique_ptr<PresetManager> strip;
    if (categories)
    {
        auto categoryStrip = std::make_unique<PresetManagerCategory>();
        categoryStrip->setProjectsEnabled(projects);
        strip = std::move(categoryStrip);
    }
    else
        strip = std::make_unique<PresetManager>();
    strip->callback = &callback;
    strip->setSize(frame.getWidth(), stripHeight);
    strip->refresh();
    return strip;
}

PresetManager* FramePresetStrip::find() const
{
    for (auto* child : frame.getChildren())
        if (auto* strip = dynamic_cast<PresetManager*>(child))
            return strip;
    return nullptr;
}

void FramePresetStrip::refresh()
{
    if (auto* strip = find())
        strip->refresh();
}

void FramePresetStrip::forgetRenderedPreview(const juce::File& file)
{
    if (auto* strip = find())
        if (auto* list = strip->getPresetImageList())
            list->forgetRenderedPreview(file);
}

juce::Array<juce::File> FramePresetStrip::listAllPresetFiles()
{
    if (auto* strip = find())
        if (auto* list = strip->getPresetImageList())
            return list->listAllPresetFiles();
    return {};
}

juce::Array<juce::File> FramePresetStrip::listRenderedPreviewFiles()
{
    if (auto* strip = find())
        if (auto* list = strip->getPresetImageList())
            return list->getRenderedPreviewFiles();
    return {};
}

// Uses up the caller's hold on the image: it is released even when no strip exists, so the caller
// must not release it again.
void FramePresetStrip::setThumbnail(const juce::File& file, SxImageRgbaBytes* image)
{
    if (image == nullptr)
        return;
    if (auto* strip = find())
    {
        strip->setPresetThumbnail(file, image);
        strip->repaint();
    }
    image->release();
}

void FramePresetStrip::restoreOpenState(SxSettingsFile* settings)
{
    auto* strip = find();
    if (strip == nullptr)
        return;
    // Without settings, or without a stored value, the strip counts as opened.
    const bool opened = settings == nullptr || settings->getBoolValue("PresetManagerOpened", true);
    // Only a strip lying wholly below the frame's bottom edge is raised: in a frame 800 high, y
    // 800 triggers the click, y 645 does not.
    if (opened && strip->getY() >= frame.getHeight())
    {
        juce::TextButton upArrow("upArrowButton");
        strip->buttonClicked(&upArrow);
    }
}

#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

// The answers a product gives once about itself: names, sizes and feature
// switches. The generic frame's values are the defaults; the product frame
// fills its own when it is made, and the frame's hooks read them.
struct FrameProfile
{
    juce::String productName { "Generic App" };
    juce::String makerName { "Korvalin" };
    juce::String productIdentifier { "generic" };
    juce::String hashTag;
    juce::String productInfoUrl;
    juce::String projectExtension { "kvh" };
    juce::StringArray archivePresetGroups;
    // -1: never.
    int presetReinstallVersion = -1;
    int dataResetVersion = -1;
    // Above the base; -1 for no limit.
    int maxLayerCount = 10;
    int maxRenderSize = 0;
    juce::Rectangle<int> previewSize { 0, 0, 1300, 1300 };

    bool detectsHost = false;
    bool usesLayersPanel = false;
    bool usesPresetCategories = false;
    bool showsProjectsCategory = false;
    bool usesToolTabBar = false;
    bool effectPanelFullHeight = false;
    bool hasCropButton = true;
    bool hasOriginalButton = true;
    bool hasProductTips = false;
    bool offersSecondProductTips = false;
    bool offersDefaultSettingsCommands = false;
    bool offersRevealPresetFolder = false;
    bool supportsProjects = false;
    bool supportsNewProject = false;
    bool supportsManualRedraw = false;
    bool allowsStyleRandomizeWithLayers = false;
    bool randomizesRandomPreset = false;
    bool rendersPresetThumbnails = false;
    bool drawsCanvasBackground = true;
    bool showsBusyAfterUndoLoad = true;
    bool restoresPreviewAfterFullRender = true;
    bool limitsSourceImageSize = false;
    bool boxAveragesWorkingImage = false;
    bool softensWorkingImage = false;
    bool warnsAboutUnsavedProject = false;
};

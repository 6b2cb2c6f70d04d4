#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Which implementation of the effect's operations a process runs: the tiled
// GPU operations, or the same arithmetic over plain memory. Where the GL
// renderer is a software rasteriser the CPU road is the faster one.
enum class TessarynRenderRoad
{
    cpu,
    gpu
};

// The road "auto" takes where the GL renderer is a software rasteriser: the
// CPU road, whose kernels read and round as that rasteriser does, so both
// roads hold the effect's reference looks there; "gpu" forces the GPU road.
extern const TessarynRenderRoad tessarynRoadOnSoftwareRasteriser;

// The user's and the tests' override: "cpu", "gpu" or "auto".
extern const char* const tessarynRoadEnvironmentVariable;   // TESSARYN_RENDER_ROAD
extern const char* const tessarynRoadSettingsKey;           // in the main settings file

struct TessarynRoadChoice
{
    TessarynRenderRoad road = TessarynRenderRoad::gpu;
    // What goes to the log: a line for a value that was not understood, then
    // the road and why.
    juce::StringArray logLines;
};

// True for the renderer strings of software rasterisers (llvmpipe, softpipe,
// swrast and the like).
bool isSoftwareRasteriser(const juce::String& renderer);

// A set environment value decides, else a set settings value; "cpu" and
// "gpu" force their road, "auto" (or nothing set) asks rendererString, only
// then: a software rasteriser picks tessarynRoadOnSoftwareRasteriser, any
// other renderer the GPU
// road, and an empty answer (no GL context can be made) the GPU road, whose
// operations then report their failure. A value that is none of the three
// is written to the log and taken as "auto". Letter case and surrounding
// spaces do not matter.
TessarynRoadChoice chooseTessarynRenderRoad(const juce::String& environmentValue, const juce::String& settingsValue,
                                            const std::function<juce::String()>& rendererString);

// True when the environment value alone picks the CPU road: no setting and
// no GL renderer is asked, so the process needs no GL context to choose.
bool environmentPicksCpuRoad(const juce::String& environmentValue);

// GL_RENDERER of the shared context (as the start-up probe read it, when it
// ran); empty when no context can be made current.
juce::String sharedContextRenderer();

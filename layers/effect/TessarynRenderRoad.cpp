/*
 * Decides between the CPU and GPU roads from an environment value, a settings value and, only if
 * neither forces a road, the name of the GL renderer. The values are repaired and reduced to a
 * request, and the choice comes back with the log lines that explain it, so nothing is logged
 * here. The renderer name comes from the start-up probe's facts or, failing those, from the shared
 * context, bound briefly under gpuRenderLock.
 */
#include "TessarynRenderRoad.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/SharedContextProbe.h"

#include "core/SxUntrustedText.h"

#include <GLES2/gl2.h>

#include <cstring>

const char* const tessarynRoadEnvironmentVariable = "TESSARYN_RENDER_ROAD";
const char* const tessarynRoadSettingsKey = "renderRoad";
const TessarynRenderRoad tessarynRoadOnSoftwareRasteriser = TessarynRenderRoad::cpu;

namespace tessaryn_road_detail
{
    // unknown is kept apart from automatic only so that the caller can log the odd value before
    // treating it the same way.
    enum class Request
    {
        automatic,
        cpu,
        gpu,
        unknown
    };

    Request requestOf(const juce::String& value)
    {
        const auto word = value.trim().toLowerCase();
        if (word.isEmpty() || word == "auto")
            return Request::automatic;
        if (word == "cpu")
            return Request::cpu;
        if (word == "gpu")
            return Request::gpu;
        return Request::unknown;
    }

    juce::String roadName(TessarynRenderRoad road)
    {
        return road == TessarynRenderRoad::cpu ? "CPU" : "GPU";
    }
}

bool isSoftwareRasteriser(const juce::String& renderer)
{
    static const char* const softwareNames[] = { "llvmpipe", "softpipe", "swrast", "software rasterizer",
                                                 "swiftshader", "basic render driver" };
    // Matches a part of the name in any letter case, so "llvmpipe (LLVM, 256 bits)" counts as
    // software.
    for (const char* name : softwareNames)
        if (renderer.containsIgnoreCase(name))
            return true;
    return false;
}

TessarynRoadChoice chooseTessarynRenderRoad(const juce::String& environmentValue, const juce::String& settingsValue,
                                            const std::function<juce::String()>& rendererString)
{
    using namespace tessaryn_road_detail;
    const auto environment = SxUntrustedText::repaired(environmentValue);
    // A value of spaces alone counts as not set and lets the setting decide. Any other text hides
    // the setting, even if it is not understood: "fast" here with "cpu" in the settings leads to
    // the automatic choice, not to the CPU road.
    const bool fromEnvironment = environment.trim().isNotEmpty();
    const auto value = fromEnvironment ? environment : SxUntrustedText::repaired(settingsValue);
    const juce::String source = fromEnvironment ? juce::String(tessarynRoadEnvironmentVariable)
                                                : "the setting " + juce::String(tessarynRoadSettingsKey);

    TessarynRoadChoice choice;
    auto request = requestOf(value);
    if (request == Request::unknown)
    {
        choice.logLines.add(source + " is \"" + value + "\", which is none of cpu, gpu and auto: choosing by the GL renderer");
        request = Request::automatic;
    }

    if (request != Request::automatic)
    {
        choice.road = request == Request::cpu ? TessarynRenderRoad::cpu : TessarynRenderRoad::gpu;
        choice.logLines.add("Render road: " + roadName(choice.road) + " (" + source + " = " + value.trim().toLowerCase()
                            + ")");
        return choice;
    }

    // The only place that calls rendererString, reached by the automatic choice alone; a missing
    // function counts as an empty answer.
    const auto renderer = SxUntrustedText::repaired(rendererString != nullptr ? rendererString() : juce::String());
    if (renderer.isEmpty())
    {
        choice.road = TessarynRenderRoad::gpu;
        choice.logLines.add("Render road: GPU (no GL context could be made to read its renderer)");
        return choice;
    }
    const bool software = isSoftwareRasteriser(renderer);
    choice.road = software ? tessarynRoadOnSoftwareRasteriser : TessarynRenderRoad::gpu;
    choice.logLines.add("Render road: " + roadName(choice.road) + " (the GL renderer \"" + renderer + "\" is "
                        + (software ? "a software rasteriser)" : "not a software rasteriser)"));
    return choice;
}

// Runs the real choice with an empty setting and a renderer function that only notes that it was
// called. " CPU " gives true; "gpu", "auto", an empty value and an unknown word give false.
bool environmentPicksCpuRoad(const juce::String& environmentValue)
{
    bool rendererAsked = false;
    const auto choice = chooseTessarynRenderRoad(environmentValue, {}, [&rendererAsked] {
        rendererAsked = true;
        return juce::String();
    });
    return ! rendererAsked && choice.road == TessarynRenderRoad::cpu;
}

juce::String sharedContextRenderer()
{
    SharedContextFacts facts;
    // When the probe has facts, they are final: if it could make no context, the answer is empty
    // and no second attempt follows.
    if (sharedContextFacts(facts))
        return facts.contextMade ? facts.renderer : juce::String();

    // Held until the return, so that no other user of this lock runs between binding the context
    // and releasing it.
    const juce::ScopedLock lock(gpuRenderLock);
    if (! makeSharedGLContextCurrent())
        return {};
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // GL owns the string, so its text is copied while the context is still bound; a null from
    // glGetString becomes an empty name.
    const juce::String renderer = text != nullptr ? SxUntrustedText::fromBytes(text, std::strlen(text)) : juce::String();
    releaseSharedGLContext();
    return renderer;
}

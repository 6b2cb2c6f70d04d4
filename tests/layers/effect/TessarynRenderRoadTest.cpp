#include "layers/effect/TessarynRenderRoad.h"

#include <gtest/gtest.h>

namespace
{
    const char* const llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
    // auto on a software rasteriser takes the CPU road.
    const auto onSoftware = TessarynRenderRoad::cpu;
    const char* const hardware = "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)";

    struct RoadCase
    {
        const char* environment;
        const char* settings;
        const char* renderer;   // null: no GL context can be made
        TessarynRenderRoad expected;
        bool rendererAsked;
        const char* logged;     // a piece of the log
    };
}

TEST(TessarynRenderRoad, RendererStringsAndOverridesPickTheRoad)
{
    const RoadCase cases[] = {
        { "", "", llvmpipe, onSoftware, true, "software rasteriser" },
        { "auto", "", "softpipe", onSoftware, true, "\"softpipe\"" },
        { "", "auto", "Mesa Offscreen (swrast)", onSoftware, true, "software rasteriser" },
        { "", "", "Google SwiftShader", onSoftware, true, "software rasteriser" },
        { "", "", hardware, TessarynRenderRoad::gpu, true, "not a software rasteriser" },
        { "", "", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", TessarynRenderRoad::gpu, true, "Render road: GPU" },
        { "", "", nullptr, TessarynRenderRoad::gpu, true, "no GL context" },
        // Forced: the renderer is never asked, so no GL context is made.
        { "cpu", "", hardware, TessarynRenderRoad::cpu, false, "TESSARYN_RENDER_ROAD = cpu" },
        { " GPU ", "", llvmpipe, TessarynRenderRoad::gpu, false, "TESSARYN_RENDER_ROAD = gpu" },
        { "", "cpu", hardware, TessarynRenderRoad::cpu, false, "renderRoad = cpu" },
        { "", "gpu", llvmpipe, TessarynRenderRoad::gpu, false, "renderRoad = gpu" },
        // The environment wins over the settings file.
        { "gpu", "cpu", llvmpipe, TessarynRenderRoad::gpu, false, "TESSARYN_RENDER_ROAD" },
        { "auto", "gpu", llvmpipe, onSoftware, true, "software rasteriser" },
        // A value not understood: a line saying so, then auto.
        { "fast", "", llvmpipe, onSoftware, true, "TESSARYN_RENDER_ROAD is \"fast\", which is none of" },
        { "", "gpus", hardware, TessarynRenderRoad::gpu, true, "renderRoad is \"gpus\", which is none of" },
        { "1", "gpu", llvmpipe, onSoftware, true, "is \"1\"" },
    };

    for (const auto& c : cases)
    {
        bool asked = false;
        const auto choice = chooseTessarynRenderRoad(c.environment, c.settings, [&] {
            asked = true;
            return c.renderer != nullptr ? juce::String(c.renderer) : juce::String();
        });
        const auto where = juce::String("environment \"") + c.environment + "\", settings \"" + c.settings
                           + "\", renderer \"" + (c.renderer != nullptr ? c.renderer : "(none)") + "\"";
        EXPECT_EQ(choice.road, c.expected) << where;
        EXPECT_EQ(asked, c.rendererAsked) << where;
        EXPECT_TRUE(choice.logLines.joinIntoString("\n").contains(c.logged))
            << where << ": " << choice.logLines.joinIntoString(" | ");
        // The road itself is always the last line.
        EXPECT_TRUE(choice.logLines[choice.logLines.size() - 1].startsWith("Render road: ")) << where;
    }
}

TEST(TessarynRenderRoad, OnlySoftwareRasterisersCountAsSoftware)
{
    for (const char* software : { "llvmpipe (LLVM 19.1.7, 256 bits)", "softpipe", "swrast", "Software Rasterizer",
                                  "Microsoft Basic Render Driver", "Google SwiftShader" })
        EXPECT_TRUE(isSoftwareRasteriser(software)) << software;
    for (const char* gpu : { hardware, "NVIDIA GeForce RTX 3060/PCIe/SSE2", "Apple M1", "" })
        EXPECT_FALSE(isSoftwareRasteriser(gpu)) << gpu;
}

// The renderer string this machine's driver really gives, not one written
// here: with software rendering asked of the driver (as the build's test
// targets do), auto must take the CPU road with nothing set.
TEST(TessarynRenderRoad, AutoOnThisMachinesSoftwareRendererTakesTheCpuRoad)
{
    const auto renderer = sharedContextRenderer();
    if (renderer.isEmpty())
        GTEST_SKIP() << "no GL context can be made here";
    if (juce::SystemStats::getEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE", {}) != "1")
        GTEST_SKIP() << "the driver may use a GPU: " << renderer;

    EXPECT_TRUE(isSoftwareRasteriser(renderer)) << renderer;
    const auto choice = chooseTessarynRenderRoad({}, {}, sharedContextRenderer);
    EXPECT_EQ(choice.road, TessarynRenderRoad::cpu) << renderer;
}

// Values from the environment, a settings file or the driver that are not
// well-formed UTF-8 (a lead byte with its continuation bytes missing) are
// read with each stray byte as U+FFFD; the framework's string code would walk
// past their end.
TEST(TessarynRenderRoad, MalformedTextIsReadWithReplacementCharacters)
{
    const juce::String replacement = juce::String::charToString(0xfffd);
    const RoadCase cases[] = {
        { "\xe2", "", llvmpipe, onSoftware, true, "TESSARYN_RENDER_ROAD is \"\xef\xbf\xbd\", which is none of" },
        { "gpu\xf0\x9f", "cpu", llvmpipe, onSoftware, true, "is \"gpu\xef\xbf\xbd\xef\xbf\xbd\"" },
        { "", "cpu\xc3", hardware, TessarynRenderRoad::gpu, true, "renderRoad is \"cpu\xef\xbf\xbd\"" },
        { "", "", "llvmpipe\xe2\x82", onSoftware, true, "\"llvmpipe\xef\xbf\xbd\xef\xbf\xbd\" is a software" },
    };
    for (const auto& c : cases)
    {
        const auto choice = chooseTessarynRenderRoad(juce::String::fromUTF8(c.environment),
                                                     juce::String::fromUTF8(c.settings),
                                                     [&] { return juce::String::fromUTF8(c.renderer); });
        const auto log = choice.logLines.joinIntoString("\n");
        EXPECT_EQ(choice.road, c.expected) << log;
        EXPECT_TRUE(log.contains(juce::String::fromUTF8(c.logged))) << log;
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(log.toRawUTF8(), (int) log.getNumBytesAsUTF8())) << log;
    }
}

// Only a value that forces the CPU road, read from the environment alone,
// lets a process go without GL: auto, an unknown word or nothing set leaves
// the choice to a setting or the renderer.
TEST(TessarynRenderRoad, OnlyAForcedCpuRoadInTheEnvironmentNeedsNoRenderer)
{
    for (const char* value : { "cpu", " CPU ", "Cpu" })
        EXPECT_TRUE(environmentPicksCpuRoad(value)) << value;
    for (const char* value : { "", "  ", "auto", "gpu", "cpus", "1" })
        EXPECT_FALSE(environmentPicksCpuRoad(value)) << value;
}

// Build-time program that makes the built-in preset resources.
//
// For every preset source "<NN> <name>.preset" (one "key = value" per line,
// "#" starts a comment) it writes the "VER2" settings stream of the pairs in
// file order, renders the preset with the real effect on the GPU over a
// photo-like scene drawn in code, centre-crops and scales the render to
// 200 x 200 and encodes it as JPEG. It writes one C++ file holding the
// product resource table: each preset's thumbnail, then its settings.
//
//   preset_thumbnails <preset folder> <output .cpp>
//
// Everything it reads is fixed, so the output is the same on every run. A
// render that fails (no GPU context, say) fails the build: nothing else
// stands in for the real thumbnails.

#include "core/SxImageBridges.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "layers/effect/PresetResourceV2.h"
#include "layers/effect/TessarynEffect.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    constexpr int sceneWidth = 300;
    constexpr int sceneHeight = 225;
    // Larger than the scene's own (300 / 1024), so that the strokes show at thumbnail size.
    constexpr float renderScale = 0.75f;
    constexpr int thumbnailSide = 200;

    struct RasterRelease
    {
        void operator()(SxImageRgbaBytes* raster) const
        {
            if (raster != nullptr)
                raster->release();
        }
    };
    using Raster = std::unique_ptr<SxImageRgbaBytes, RasterRelease>;

    struct PresetSource
    {
        juce::String name;                    // "<NN> <name>"
        juce::StringPairArray pairs;          // in file order
    };

    uint8_t toByte(float value)
    {
        return (uint8_t) std::clamp((int) std::lround(value), 0, 255);
    }

    // Sky and ground gradients, a sun, hills, a house with a roof, a fence of
    // posts and a tilted pole give edges at many angles; fine texture and
    // seeded noise give the strokes something to follow everywhere.
    Raster makeScene()
    {
        Raster image(new SxImageRgbaBytes(sceneWidth, sceneHeight));
        if (! image->isValid())
            return {};

        uint32_t state = 20260417u;
        auto noise = [&state]()
        {
            state = state * 1664525u + 1013904223u;
            return (float) ((int) (state >> 24) - 128) / 128.0f;
        };

        const float w = (float) sceneWidth, h = (float) sceneHeight;
        for (int y = 0; y < sceneHeight; ++y)
        {
            for (int x = 0; x < sceneWidth; ++x)
            {
                const float fx = (float) x, fy = (float) y;
                float r, g, b;

                const float hill = h * 0.55f + std::sin(fx * 0.018f) * h * 0.06f + std::sin(fx * 0.051f + 1.3f) * h * 0.025f;
                if (fy < hill)
                {
                    const float t = fy / hill;
                    r = 70 + 110 * t;
                    g = 120 + 90 * t;
                    b = 215 + 25 * t;
                    // Soft clouds.
                    const float cloud = std::sin(fx * 0.03f + fy * 0.011f) * std::sin(fx * 0.007f - fy * 0.05f);
                    if (cloud > 0.35f)
                    {
                        const float c = (cloud - 0.35f) * 1.2f;
                        r += (250 - r) * c; g += (250 - g) * c; b += (250 - b) * c;
                    }
                }
                else
                {
                    const float t = (fy - hill) / (h - hill);
                    r = 95 - 40 * t;
                    g = 140 - 50 * t;
                    b = 60 - 20 * t;
                    // Furrows running towards the horizon.
                    r += std::sin((fx - w * 0.5f) / (fy - hill + 8.0f) * 40.0f) * 12.0f;
                }

                // The sun.
                const float sx = fx - w * 0.78f, sy = fy - h * 0.2f;
                const float sun = std::sqrt(sx * sx + sy * sy);
                if (sun < h * 0.09f)
                {
                    r = 255; g = 215; b = 90;
                }

                // A house: walls, a window and a pitched roof.
                const float left = w * 0.22f, right = w * 0.46f, eaves = h * 0.5f, floorLine = h * 0.78f;
                if (fx >= left && fx <= right && fy >= eaves && fy <= floorLine)
                {
                    r = 200; g = 170; b = 140;
                    if (fx > left + w * 0.04f && fx < left + w * 0.1f && fy > eaves + h * 0.06f && fy < eaves + h * 0.15f)
                    {
                        r = 60; g = 80; b = 120;
                    }
                }
                const float ridge = (left + right) * 0.5f;
                const float roofTop = h * 0.36f;
                const float roofSlope = (eaves - roofTop) / (ridge - left + w * 0.03f);
                if (fy < eaves && fy > roofTop + std::abs(fx - ridge) * roofSlope)
                {
                    r = 150; g = 50; b = 40;
                }

                // Fence posts.
                if (fy > h * 0.74f && fy < h * 0.9f && x > sceneWidth / 2 && (x / 7) % 3 == 0)
                {
                    r = 230; g = 225; b = 215;
                }

                // A pole leaning at about 60 degrees.
                const float px = fx - w * 0.12f, py = fy - h * 0.85f;
                const float along = px * 0.5f - py * 0.866f, across = px * 0.866f + py * 0.5f;
                if (std::abs(across) < 2.5f && along > 0.0f && along < h * 0.6f)
                {
                    r = 40; g = 35; b = 30;
                }

                const float texture = std::sin(fx * 1.3f + fy * 0.7f) * std::sin(fx * 0.4f - fy * 1.1f) * 16.0f;
                const float grain = noise() * 22.0f;
                const uint32_t pixel = 0xffu | (uint32_t) toByte(r + texture + grain) << 8
                                       | (uint32_t) toByte(g + texture + grain) << 16
                                       | (uint32_t) toByte(b + texture + grain) << 24;
                image->setPixel(pixel, x, y);
            }
        }
        return image;
    }

    bool readPresetSources(const juce::File& folder, std::vector<PresetSource>& presets)
    {
        auto files = folder.findChildFiles(juce::File::findFiles, false, "*.preset");
        if (files.isEmpty())
        {
            std::cerr << "preset thumbnails: no presets in " << folder.getFullPathName() << "\n";
            return false;
        }
        std::sort(files.begin(), files.end(),
                  [](const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });

        for (const auto& file : files)
        {
            PresetSource preset;
            preset.name = file.getFileNameWithoutExtension();
            juce::StringArray lines;
            file.readLines(lines);
            for (const auto& line : lines)
            {
                const auto text = line.trim();
                if (text.isEmpty() || text.startsWith("#"))
                    continue;
                if (! text.contains("="))
                {
                    std::cerr << "preset thumbnails: bad line in " << file.getFileName() << ": " << text << "\n";
                    return false;
                }
                preset.pairs.set(text.upToFirstOccurrenceOf("=", false, false).trim(),
                                 text.fromFirstOccurrenceOf("=", false, false).trim());
            }
            presets.push_back(preset);
        }
        return true;
    }

    SxPropertySet settingsOf(const PresetSource& preset)
    {
        SxPropertySet set;
        for (int i = 0; i < preset.pairs.size(); ++i)
            set.setString(preset.pairs.getAllKeys()[i], preset.pairs.getAllValues()[i]);
        return set;
    }

    // The render's centre square scaled to the thumbnail size.
    Raster cropAndScale(const SxImageRgbaBytes& render)
    {
        const int side = std::min(render.width, render.height);
        const int left = (render.width - side) / 2, top = (render.height - side) / 2;
        Raster thumbnail(new SxImageRgbaBytes(thumbnailSide, thumbnailSide));
        if (! thumbnail->isValid())
            return {};
        thumbnail->drawScaled(render, SxRect((float) left, (float) top, (float) (left + side - 1), (float) (top + side - 1)),
                              SxRect::forImage(thumbnailSide, thumbnailSide), 3);
        return thumbnail;
    }

    bool encodeJpeg(const SxImageRgbaBytes& image, juce::MemoryBlock& bytes)
    {
        const auto framework = toJuceImage(image);
        if (! framework.isValid())
            return false;
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality(0.88f);
        juce::MemoryOutputStream stream(bytes, false);
        return jpeg.writeImageToStream(framework, stream);
    }

    bool renderThumbnail(const PresetSource& preset, SxImageRgbaBytes& scene, juce::MemoryBlock& jpeg)
    {
        TessarynEffect effect;
        effect.loadSettings(settingsOf(preset), false);

        LayerRenderContext context;
        context.imageBelow = &scene;
        context.scale = renderScale;
        context.finalRender = true;

        const auto* render = effect.renderIfNeeded(context);
        if (render == nullptr)
        {
            std::cerr << "preset thumbnails: rendering \"" << preset.name << "\" failed (is EGL available?)\n";
            return false;
        }
        const auto thumbnail = cropAndScale(*render);
        return thumbnail != nullptr && encodeJpeg(*thumbnail, jpeg);
    }

    std::string cString(const juce::String& text)
    {
        std::string out = "\"";
        for (char c : text.toStdString())
        {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + "\"";
    }

    void writeByteArray(std::ostringstream& out, const std::string& symbol, const juce::MemoryBlock& bytes)
    {
        static const char* digits = "0123456789abcdef";
        const auto* data = static_cast<const uint8_t*>(bytes.getData());
        out << "static const unsigned char " << symbol << "[" << bytes.getSize() + 1 << "] =\n";
        for (size_t i = 0; i < bytes.getSize(); i += 32)
        {
            std::string line = "    \"";
            for (size_t j = i; j < std::min(bytes.getSize(), i + 32); ++j)
            {
                line += "\\x";
                line += digits[data[j] >> 4];
                line += digits[data[j] & 15];
            }
            out << line << "\"\n";
        }
        out << ";\n\n";
    }

    bool writeIfChanged(const juce::File& target, const juce::String& text)
    {
        if (target.existsAsFile() && target.loadFileAsString() == text)
            return true;
        juce::TemporaryFile temporary(target);
        return temporary.getFile().replaceWithText(text, false, false, "\n") && temporary.overwriteTargetFileWithTemporary();
    }
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: preset_thumbnails <preset folder> <output .cpp>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;

    std::vector<PresetSource> presets;
    if (! readPresetSources(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]), presets))
        return 1;

    auto scene = makeScene();
    if (scene == nullptr)
        return 1;

    std::vector<std::pair<juce::String, juce::MemoryBlock>> resources;
    for (const auto& preset : presets)
    {
        juce::MemoryBlock jpeg;
        if (! renderThumbnail(preset, *scene, jpeg))
            return 1;
        resources.emplace_back(preset.name + ".jpg", jpeg);
        resources.emplace_back(preset.name + ".pre", PresetResourceV2::write(settingsOf(preset)));
    }
    releaseSharedGLContextFully();

    std::ostringstream out;
    out << "// Generated at build time by resources/thumbnails; do not edit.\n"
        << "#include \"core/SxEmbeddedResources.h\"\n\n";
    for (size_t i = 0; i < resources.size(); ++i)
        writeByteArray(out, "productResource" + std::to_string(i), resources[i].second);
    out << "const SxEmbeddedResourceEntry productResourceTable[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i)
        out << "    { " << cString(resources[i].first) << ", " << resources[i].second.getSize() << ", productResource" << i
            << " },\n";
    out << "};\nconst int productResourceTableSize = " << (int) resources.size() << ";\n";

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);
    if (! writeIfChanged(target, juce::String(out.str())))
    {
        std::cerr << "preset thumbnails: can't write " << target.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}

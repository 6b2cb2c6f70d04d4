// Build-time program that makes the built-in preset resources.
//
// For every preset source "<NN> <name>.preset" (one "key = value" per line,
// "#" starts a comment) it writes the "VER2" settings stream of the pairs in
// file order, renders the preset with the real effect (on the render road the
// process picks) over a photo-like scene drawn in code, centre-crops and scales the render to
// 200 x 200 and encodes it as JPEG. It writes one C++ file holding the
// product resource table: each preset's thumbnail, then its settings.
//
//   preset_thumbnails <preset folder> <output .cpp>
//
// Everything it reads is fixed, so the output is the same on every run. A
// render that fails (no GL context, say) fails the build: nothing else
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

    struct SceneColour
    {
        float r, g, b;
    };

    // Smooth value noise from a hashed lattice: the same numbers on every run.
    float latticeValue(int x, int y, uint32_t seed)
    {
        uint32_t h = (uint32_t) x * 374761393u + (uint32_t) y * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return (float) ((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
    }

    float valueNoise(float x, float y, uint32_t seed)
    {
        const int ix = (int) std::floor(x), iy = (int) std::floor(y);
        const float tx = x - (float) ix, ty = y - (float) iy;
        const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
        const float top = latticeValue(ix, iy, seed) + (latticeValue(ix + 1, iy, seed) - latticeValue(ix, iy, seed)) * sx;
        const float bottom = latticeValue(ix, iy + 1, seed)
                             + (latticeValue(ix + 1, iy + 1, seed) - latticeValue(ix, iy + 1, seed)) * sx;
        return top + (bottom - top) * sy;
    }

    // Four octaves, 0 to 1: leaf clusters, bark and soil.
    float layeredNoise(float x, float y, float cellSize, uint32_t seed)
    {
        float sum = 0.0f, weight = 0.5f, total = 0.0f;
        for (int octave = 0; octave < 4; ++octave)
        {
            sum += valueNoise(x / cellSize, y / cellSize, seed + (uint32_t) octave) * weight;
            total += weight;
            cellSize *= 0.5f;
            weight *= 0.5f;
        }
        return sum / total;
    }

    SceneColour mix(SceneColour a, SceneColour b, float amount)
    {
        return { a.r + (b.r - a.r) * amount, a.g + (b.g - a.g) * amount, a.b + (b.b - a.b) * amount };
    }

    SceneColour scaled(SceneColour c, float factor) { return { c.r * factor, c.g * factor, c.b * factor }; }

    float ellipseDistance(float x, float y, float cx, float cy, float rx, float ry)
    {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return std::sqrt(dx * dx + dy * dy);
    }

    // Distance of (x, y) from the segment starting at (x0, y0) in direction
    // angle (degrees), of the given length; negative "along" is outside.
    bool onStroke(float x, float y, float x0, float y0, float angle, float length, float halfWidth)
    {
        const float radians = angle * 3.14159265f / 180.0f;
        const float dx = x - x0, dy = y - y0;
        const float along = dx * std::cos(radians) + dy * std::sin(radians);
        const float across = -dx * std::sin(radians) + dy * std::cos(radians);
        return along >= 0.0f && along <= length && std::abs(across) <= halfWidth;
    }

    // Positions are fractions of the scene so that the layout is readable;
    // only the centre square ends up in a thumbnail, so everything of
    // interest lies within it.
    SceneColour skyAt(float x, float y, float w, float h)
    {
        const float t = y / (h * 0.45f);
        SceneColour sky = mix({ 20, 70, 200 }, { 150, 200, 245 }, t);
        const float cloud = layeredNoise(x, y * 2.5f, 60.0f, 11u);
        if (cloud > 0.55f)
            sky = mix(sky, { 250, 250, 252 }, std::min(1.0f, (cloud - 0.55f) * 5.0f));
        if (ellipseDistance(x, y, w * 0.7f, h * 0.13f, 13.0f, 13.0f) < 1.0f)
            sky = { 255, 200, 30 };
        return sky;
    }

    SceneColour groundAt(float x, float y, float w, float h)
    {
        const float t = (y - h * 0.7f) / (h * 0.3f);
        const float soil = layeredNoise(x, y, 24.0f, 23u);
        SceneColour ground = mix({ 90, 120, 45 }, { 45, 60, 25 }, t);
        ground = mix(ground, { 110, 80, 50 }, soil * 0.6f);
        // Furrows running towards the horizon.
        const float furrow = std::sin((x - w * 0.5f) / (y - h * 0.62f) * 38.0f);
        ground = scaled(ground, 0.85f + furrow * 0.15f);
        const float weave = std::sin(x * 1.3f + y * 0.7f) * std::sin(x * 0.4f - y * 1.1f) * 12.0f;
        return { ground.r + weave, ground.g + weave, ground.b + weave };
    }

    // Bricks with mortar: long horizontal and short vertical edges.
    bool paintWall(float x, float y, float w, float h, SceneColour& c)
    {
        if (x > w * 0.36f || y < h * 0.38f || y > h * 0.72f)
            return false;
        const int row = (int) (y / 8.0f);
        const float shifted = x + (row % 2 == 0 ? 0.0f : 8.0f);
        const bool mortar = std::fmod(y, 8.0f) < 1.5f || std::fmod(shifted, 16.0f) < 1.5f;
        const float shade = 0.75f + latticeValue((int) (shifted / 16.0f), row, 31u) * 0.35f;
        c = mortar ? SceneColour { 200, 195, 185 } : scaled({ 170, 70, 45 }, shade);
        return true;
    }

    // A face: hair, skin with a little shading, eyes, brows, nose and mouth.
    bool paintFace(float x, float y, float w, float h, SceneColour& c)
    {
        const float cx = w * 0.47f, cy = h * 0.5f;
        const float head = ellipseDistance(x, y, cx, cy, 30.0f, 39.0f);
        const float hair = ellipseDistance(x, y, cx, cy - 8.0f, 35.0f, 42.0f);
        const bool neck = std::abs(x - cx) < 11.0f && y > cy + 30.0f && y < cy + 56.0f;
        if (head >= 1.0f && ! neck)
        {
            if (hair >= 1.0f || y > cy + 12.0f)
                return false;
            c = scaled({ 45, 28, 18 }, 0.7f + layeredNoise(x * 3.0f, y, 8.0f, 41u) * 0.6f);
            return true;
        }
        c = scaled({ 230, 180, 145 }, 1.0f - std::max(0.0f, (x - cx) / 30.0f) * 0.3f);
        for (float side : { -1.0f, 1.0f })
        {
            const float ex = cx + side * 12.0f, ey = cy - 5.0f;
            if (ellipseDistance(x, y, ex, ey, 7.0f, 3.5f) < 1.0f)
                c = ellipseDistance(x, y, ex, ey, 2.8f, 2.8f) < 1.0f ? SceneColour { 25, 35, 60 } : SceneColour { 245, 245, 240 };
            if (onStroke(x, y, ex - 8.0f, ey - (side > 0 ? 6.0f : 9.0f), side > 0 ? -12.0f : 12.0f, 16.0f, 1.3f))
                c = { 50, 32, 22 };
        }
        if (onStroke(x, y, cx, cy - 2.0f, 80.0f, 16.0f, 1.0f))
            c = scaled(c, 0.7f);
        if (ellipseDistance(x, y, cx, cy + 20.0f, 11.0f, 3.5f) < 1.0f)
            c = { 185, 35, 50 };
        return true;
    }

    // A tree: a dark trunk, a leafy crown of clustered noise with sky showing
    // through, and its deep shadow on the ground.
    bool paintTree(float x, float y, float w, float h, SceneColour& c)
    {
        const float cx = w * 0.7f, cy = h * 0.36f;
        if (std::abs(x - cx) < 5.0f + (y - cy) * 0.04f && y > cy && y < h * 0.8f)
        {
            c = scaled({ 70, 45, 25 }, 0.6f + layeredNoise(x * 4.0f, y * 0.5f, 6.0f, 53u) * 0.6f);
            return true;
        }
        const float crown = ellipseDistance(x, y, cx, cy, 48.0f, 40.0f);
        const float leaves = layeredNoise(x, y, 10.0f, 61u);
        if (crown < 1.0f && leaves > 0.28f + crown * 0.18f)
        {
            const float light = layeredNoise(x + 17.0f, y, 5.0f, 67u);
            c = mix({ 10, 45, 12 }, { 70, 190, 40 }, light * (1.1f - crown * 0.5f));
            return true;
        }
        if (y > h * 0.76f && ellipseDistance(x, y, cx - 8.0f, h * 0.82f, 46.0f, 7.0f) < 1.0f)
        {
            c = { 18, 22, 12 };
            return true;
        }
        return false;
    }

    // Saturated flowers along the bottom edge.
    bool paintFlowers(float x, float y, float w, float h, SceneColour& c)
    {
        if (y < h * 0.86f || x < w * 0.1f || x > w * 0.9f)
            return false;
        const int cell = (int) (x / 9.0f);
        const float fx = (float) cell * 9.0f + 4.5f, fy = h * 0.92f + (latticeValue(cell, 0, 71u) - 0.5f) * 10.0f;
        if (ellipseDistance(x, y, fx, fy, 4.0f, 4.0f) >= 1.0f)
            return false;
        static const SceneColour petals[] = { { 235, 20, 40 }, { 255, 210, 0 }, { 200, 20, 200 }, { 255, 120, 0 } };
        c = petals[(size_t) (latticeValue(cell, 1, 73u) * 3.99f)];
        return true;
    }

    // A fan of thin dark and light rays: edges at every angle, and a pole
    // and a rope at two more.
    bool paintFanAndPoles(float x, float y, float w, float h, SceneColour& c)
    {
        const float fx = x - w * 0.82f, fy = y - h * 0.68f;
        const float radius = std::sqrt(fx * fx + fy * fy);
        if (radius < 21.0f && radius > 3.0f)
        {
            const float angle = std::atan2(fy, fx);
            c = std::sin(angle * 12.0f) > 0.0f ? SceneColour { 250, 245, 235 } : SceneColour { 20, 30, 90 };
            return true;
        }
        if (onStroke(x, y, w * 0.18f, h * 0.95f, -62.0f, h * 0.62f, 2.0f))
        {
            c = { 35, 30, 28 };
            return true;
        }
        if (onStroke(x, y, w * 0.16f, h * 0.42f, 28.0f, w * 0.22f, 1.0f))
        {
            c = { 240, 240, 230 };
            return true;
        }
        return false;
    }

    // Sky with clouds and a sun, a brick wall, a face, a tree with its
    // shadow, flowers, a fan of rays and two poles: textures, edges at many
    // angles, skin, foliage, saturated and dark areas, so that the styles'
    // stroke length, dark strokes, edge colours and glow all show.
    Raster makeScene()
    {
        Raster image(new SxImageRgbaBytes(sceneWidth, sceneHeight));
        if (! image->isValid())
            return {};

        uint32_t state = 20260417u;
        auto grain = [&state]()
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
                const float horizon = h * 0.45f + std::sin(fx * 0.02f) * h * 0.04f;
                SceneColour c = fy < horizon ? skyAt(fx, fy, w, h) : groundAt(fx, fy, w, h);
                paintWall(fx, fy, w, h, c);
                paintTree(fx, fy, w, h, c);
                paintFanAndPoles(fx, fy, w, h, c);
                paintFace(fx, fy, w, h, c);
                paintFlowers(fx, fy, w, h, c);

                const float noise = grain() * 14.0f;
                const uint32_t pixel = 0xffu | (uint32_t) toByte(c.r + noise) << 8
                                       | (uint32_t) toByte(c.g + noise) << 16
                                       | (uint32_t) toByte(c.b + noise) << 24;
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
                              SxRect::forImage(thumbnailSide, thumbnailSide), SxRgbaResample::box);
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

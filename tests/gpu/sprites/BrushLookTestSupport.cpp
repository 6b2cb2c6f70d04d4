/*
 * Builds the inputs of the brush-look tests in memory and reads the results back. Sheets, canvases
 * and images come from the make functions, sprites are drawn into a fresh image, and pixels,
 * uniforms and textures can then be queried. The GL queries make the shared context current
 * themselves and release it before they return.
 */
#include "BrushLookTestSupport.h"

#include "gpu/GLProgram.h"
#include "gpu/GPUImageOpenGLESContext.h"

namespace BrushLookTest
{
    std::unique_ptr<SpriteSheet> makeSolidSheet(int width, int height, uint32_t colour)
    {
        auto sheet = std::make_unique<SpriteSheet>();
        auto* image = new SxImageRgbaBytes(width, height);
        image->fill(colour);
        sheet->setImage(image, true);
        SpriteFrame frame;
        frame.name = "solid";
        // Frame edges are inclusive: a 64-pixel-wide image has its right edge at 63.
        frame.right = (float) (width - 1);
        frame.bottom = (float) (height - 1);
        sheet->addFrame(frame, 0);
        return sheet;
    }

    std::unique_ptr<SpriteSheet> makeStripSheet(int side, const std::vector<uint32_t>& colours)
    {
        auto sheet = std::make_unique<SpriteSheet>();
        auto* image = new SxImageRgbaBytes(side * (int) colours.size(), side);
        // Cells are inclusive on both sides: with side 8, cell 1 covers columns 8 to 15, so
        // neighbours neither overlap nor leave a gap. The frames below must use the same edges, or
        // a frame would show a neighbour's colour.
        for (size_t i = 0; i < colours.size(); ++i)
            image->fillRect(SxRect((float) ((int) i * side), 0.0f, (float) ((int) i * side + side - 1),
                                   (float) (side - 1)),
                            colours[i]);
        sheet->setImage(image, true);
        for (size_t i = 0; i < colours.size(); ++i)
        {
            SpriteFrame frame;
            frame.name = "frame" + juce::String((int) i);
            frame.left = (float) ((int) i * side);
            frame.right = frame.left + (float) (side - 1);
            frame.bottom = (float) (side - 1);
            sheet->addFrame(frame, (int) i);
        }
        return sheet;
    }

    // The list is given the sheet's address, so keep the sheet alive while the list is in use.
    SpriteSheetList sheetListOf(SpriteSheet& sheet)
    {
        SpriteSheetList list;
        list.addSheet(&sheet);
        return list;
    }

    SxOwned<SxImageAlphaByte> makeFlatCanvas(int side, uint8_t value)
    {
        SxOwned<SxImageAlphaByte> canvas(new SxImageAlphaByte(side, side));
        std::fill(canvas->pixels, canvas->pixels + (size_t) side * (size_t) side, value);
        return canvas;
    }

    SxOwned<SxImageRgbaBytes> makeImage(int width, int height, uint32_t colour)
    {
        SxOwned<SxImageRgbaBytes> image(new SxImageRgbaBytes(width, height));
        image->fill(colour);
        return image;
    }

    SxOwned<SxImageRgbaBytes> makeGreyRamp(int width, int height, int low, int high)
    {
        auto image = makeImage(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* p = image->getRow(y) + (size_t) x * 4;
                // A width of 5 from 0 to 255 gives 0, 63, 127, 191 and 255. The max keeps a
                // one-column image from dividing by zero; its pixels get low.
                const auto v = (uint8_t) (low + x * (high - low) / std::max(1, width - 1));
                p[0] = 255;
                p[1] = p[2] = p[3] = v;
            }
        return image;
    }

    SxOwned<SxImageRgbaBytes> drawLookOnce(SpriteRenderer& renderer, const SpritePointers& sprites, int width, int height)
    {
        auto image = makeImage(width, height);
        if (!renderer.render(image.get(), sprites, 1, nullptr, true, true, false))
            return nullptr;
        return image;
    }

    // There is no bounds check, so x and y must lie inside the image.
    std::array<int, 4> lookPixelAt(const SxImageRgbaBytes& image, int x, int y)
    {
        const uint8_t* p = image.getRow(y) + (size_t) x * 4;
        return { p[0], p[1], p[2], p[3] };
    }

    // The start-up value is saved before the body overwrites it with -1. The override includes the
    // tile margin, so limit itself counts without it.
    ScopedTileLimit::ScopedTileLimit(int limit) : startUpLimit(maxTextureSize)
    {
        maxTextureSize = -1;
        GPUImageOpenGLESContext::setMaxTextureSizeOverride(limit + SpriteRenderer::tileMargin);
    }

    // The override goes back to 0, not to an earlier override, so these scopes must not be nested.
    ScopedTileLimit::~ScopedTileLimit()
    {
        GPUImageOpenGLESContext::setMaxTextureSizeOverride(0);
        maxTextureSize = startUpLimit;
    }

    std::vector<float> uniformFloats(const SpriteRenderer& renderer, const char* name, int count)
    {
        // GL writes as many floats as the uniform has, up to 16 for a 4 x 4 matrix, whatever count
        // says. The odd start value shows up where nothing was written. An empty result means
        // there was no program or no context.
        std::vector<float> values(16, -12345.0f);
        if (renderer.program == nullptr || !makeSharedGLContextCurrent())
            return {};
        glGetUniformfv(renderer.program->program, renderer.program->uniformIndex(name), values.data());
        releaseSharedGLContext();
        values.resize((size_t) count);
        return values;
    }

    int uniformInt(const SpriteRenderer& renderer, const char* name)
    {
        // Also the result when the value cannot be read, so a test expecting a real value fails
        // visibly.
        GLint value = -12345;
        if (renderer.program == nullptr || !makeSharedGLContextCurrent())
            return value;
        glGetUniformiv(renderer.program->program, renderer.program->uniformIndex(name), &value);
        releaseSharedGLContext();
        return value;
    }

    bool isTexture(GLuint name)
    {
        if (name == 0 || !makeSharedGLContextCurrent())
            return false;
        // GL reports a generated name as a texture only once it has been bound, and no longer
        // after it is deleted.
        const bool known = glIsTexture(name) == GL_TRUE;
        releaseSharedGLContext();
        return known;
    }
}

/*
 * Draws lists of sprites through GL into an off-screen framebuffer and reads the pixels back into
 * the caller's image. render cuts images above the texture limit into tiles, and both it and the
 * default-sheet entry end in runDraw, which goes through program, framebuffer, textures, uniforms,
 * sprites, read-back and clean-up in that order. A sequence may span several calls: begin makes
 * the framebuffer, which stays in the object until a draw with finish reads and deletes it. The
 * vertex and index buffers last for one draw at most. Variants supply their own shader texts and
 * hooks.
 */
#include "gpu/sprites/SpriteRenderer.h"

#include "gpu/GLProgram.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GLError.h"
#include "gpu/filters/SpriteShaderTexts.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/sprites/FramebufferTransfer.h"
#include "gpu/sprites/SpriteSheet.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxTileGeometry.h"
#include "core/SxTransform.h"
#include "imaging/maths/SxMat4.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/strokes/SxBrush.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace sxSpriteRendererParts
{
    std::atomic<int> framebuffersMade { 0 };

    // The read-back buffer of the default-sheet draws, one per process.
    juce::HeapBlock<uint8_t> sharedReadBuffer;
    int sharedReadWidth = 0;
    int sharedReadHeight = 0;

    void freeSharedReadBuffer()
    {
        sharedReadBuffer.free();
        sharedReadWidth = sharedReadHeight = 0;
    }

    // Reuses the block only for exactly the same width and height: 100 x 200 after 200 x 100
    // allocates again although the byte count is equal. The bytes start uninitialised, and the
    // pointer is good until a call with another size or a finishing default-sheet draw frees the
    // block.
    uint8_t* sharedReadBufferFor(int width, int height)
    {
        if (width != sharedReadWidth || height != sharedReadHeight || sharedReadBuffer == nullptr)
        {
            freeSharedReadBuffer();
            sharedReadBuffer.allocate((size_t) width * (size_t) height * 4, false);
            sharedReadWidth = width;
            sharedReadHeight = height;
        }
        return sharedReadBuffer.get();
    }

    // The sprites' bounds (size + 1, turned by the rotation) clipped to the
    // target; the whole target without sprites.
    SxRect spriteBounds(const SpritePointers& sprites, int width, int height)
    {
        SxRect bounds = SxRect::emptyStart;
        for (const Sprite* sprite : sprites)
        {
            if (sprite == nullptr)
                continue;
            SxTransform placement;
            const float w = std::trunc(sprite->size.x + 1.0f), h = std::trunc(sprite->size.y + 1.0f);
            placement.centre = SxPoint(sprite->position.x + (sprite->size.x + 1.0f) / 2.0f,
                                       sprite->position.y + (sprite->size.y + 1.0f) / 2.0f);
            placement.orientation = sprite->rotation;
            placement.size = SxPoint(w, h);
            placement.updateCorners();
            const SxRect r = placement.getBoundingRect();
            if (bounds == SxRect::emptyStart)
                bounds = r;
            else
                bounds = SxRect(std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                                std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom));
        }
        const SxRect whole = SxRect::forImage(width, height);
        if (! bounds.isFinite())
            return whole;
        bounds.intersect(whole);
        return bounds;
    }

    // R, G, B, A bytes of a rect read from the framebuffer stored into the
    // image's A, R, G, B order at the same place: one rotation of each word.
    void storeRectAsArgb(const uint8_t* rgba, const SxRect& rect, SxImageRgbaBytes& image)
    {
        const int left = (int) rect.left, top = (int) rect.top;
        // Both edges belong to the rectangle, so left 10 and right 19 make 10 columns. The source
        // rows are packed at columns x 4 bytes, while the target rows start at left within the
        // full image row.
        const int columns = (int) rect.right - left + 1, rows = (int) rect.bottom - top + 1;
        forEachBand(rows, (double) columns, [&](int firstRow, int endRow)
        {
            for (int r = firstRow; r < endRow; ++r)
            {
                const uint8_t* from = rgba + (size_t) r * (size_t) columns * 4;
                uint8_t* to = image.getRow(top + r) + (size_t) left * 4;
                for (int x = 0; x < columns; ++x)
                {
                    uint32_t word;
                    std::memcpy(&word, from + (size_t) x * 4, 4);
                    // On a little-endian machine the bytes 11 22 33 44 load as 0x44332211, turn
                    // into 0x33221144 and are stored as 44 11 22 33, which moves alpha from last
                    // to first.
                    word = (word << 8) | (word >> 24);
                    std::memcpy(to + (size_t) x * 4, &word, 4);
                }
            }
        });
    }

    void setLinearClampedParameters()
    {
        // The initial minifying filter of a GL texture expects mipmaps; without these settings a
        // texture with a single level would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    void deleteBufferIfAny(GLuint& buffer)
    {
        // glIsBuffer is false for a name that was generated but not yet bound. The name is zeroed
        // either way, so a second call does nothing.
        if (buffer != 0 && glIsBuffer(buffer))
            glDeleteBuffers(1, &buffer);
        buffer = 0;
    }

    // The built-in sheet: a soft white disc of the default side, one frame.
    std::unique_ptr<SpriteSheet> makeDefaultSheet()
    {
        constexpr int side = SpriteRenderer::defaultSheetSide;
        SxBrush brush((float) side, 0.15f, 1.0f);
        brush.buildStamp();
        auto* image = new SxImageRgbaBytes(side, side);
        if (brush.stamp != nullptr)
            image->fillColourThroughMask(0xffffffffu, *brush.stamp);
        image->convertArgbToRgba();

        auto sheet = std::make_unique<SpriteSheet>();
        sheet->setImage(image, false);
        SpriteFrame frame;
        frame.name = "Brush";
        frame.right = frame.bottom = (float) (side - 1);
        sheet->addFrame(frame, 0);
        return sheet;
    }
}

// What one draw works on, shared by renderSprites and renderWithDefaultSheet.
struct SpriteRenderer::DrawRequest
{
    // The references lead to the caller's objects, so a request must not outlive the call it is
    // made for. It is filled from a brace list by position: a change in member order has to be
    // made in renderSprites and renderWithDefaultSheet as well.
    SxImageRgbaBytes& image;
    const SpritePointers& sprites;
    int width;
    int height;
    int useGreyScale;
    const SxImageRgbaBytes* background;
    SxRect& dirtyRectOut;
    bool begin;
    bool finish;
    bool erase;
    SxPoint offset;
    bool withDefaultSheet;
};

int SpriteRenderer::getFramebufferCreationCount() noexcept
{
    return sxSpriteRendererParts::framebuffersMade.load();
}

int SpriteRenderer::tileLimit()
{
    if (maxTextureSize > 0)
        return maxTextureSize - tileMargin;
    const SharedContextHold context;
    // Without a context the result is -tileMargin, which render refuses as below 1. A queried size
    // is not stored here, so while maxTextureSize is unset the context is asked again at the next
    // call.
    return (context.acquired ? queryMaxTextureSize() : 0) - tileMargin;
}

SpriteRenderer::SpriteRenderer(const SpriteSheetList& sheetList)
    : sheets(sheetList), defaultSheet(sxSpriteRendererParts::makeDefaultSheet())
{
}

SpriteRenderer::~SpriteRenderer()
{
    // GL names can be deleted only with their context current. The hold lasts to the end of the
    // destructor, so program.reset() below still runs inside it; left to the member's own
    // destruction, the program would go after the context was released.
    const SharedContextHold context;
    if (context.acquired)
    {
        // An unfinished sequence leaves its framebuffer and textures.
        if (framebuffer != 0)
            glDeleteFramebuffers(1, &framebuffer);
        if (colourTexture != 0)
            glDeleteTextures(1, &colourTexture);
        if (defaultSheetTexture != 0)
            glDeleteTextures(1, &defaultSheetTexture);
        sheets.deleteTextures();
        sxSpriteRendererParts::deleteBufferIfAny(vertexBuffer);
        sxSpriteRendererParts::deleteBufferIfAny(indexBuffer);
    }
    else if (program != nullptr)
        program->abandonGLObjects();
    program.reset();
}

// --- Program texts and the variants' steps ----------------------------------------

juce::String SpriteRenderer::vertexShaderSource() const { return spriteVertexShaderText; }
juce::String SpriteRenderer::fragmentShaderSource() const { return spriteFragmentShaderText; }
juce::String SpriteRenderer::programVertexSource() const { return vertexShaderSource(); }
juce::String SpriteRenderer::programFragmentSource() const { return fragmentShaderSource(); }
juce::String SpriteRenderer::plainFragmentShaderSource() { return spritePlainTexturedFragmentShaderText; }

// The plain renderer needs nothing extra, so these hooks are empty. addExtraAttributes runs once,
// before linking; setUniforms runs with the program in use, after the projection, blending and
// resolution are set; endDraw runs last, with the context still held, and is skipped when a draw
// stops early.
void SpriteRenderer::addExtraAttributes(GLProgram&) {}
void SpriteRenderer::setUniforms(SxImageRgbaBytes&, bool, SpriteLocationMap&) {}
void SpriteRenderer::beforeDrawSprite(Sprite&, SpriteLocationMap&) {}
void SpriteRenderer::afterDrawSprite(Sprite&, SpriteLocationMap&) {}
void SpriteRenderer::endDraw(bool) {}
void SpriteRenderer::setOptionFlag1(bool value) { optionFlag1 = value; }
void SpriteRenderer::setOptionFlag2(bool value) { optionFlag2 = value; }
SpriteSheet* SpriteRenderer::getDefaultSheet() { return defaultSheet.get(); }

// Replaces both buffers and leaves neither bound, so a caller must bind them before drawing.
// runDraw deletes them after its read-back, so their contents do not carry over to the next draw.
void SpriteRenderer::createBuffers(const std::vector<SpriteVertex>& vertexList, const std::vector<int32_t>& indexList)
{
    using namespace sxSpriteRendererParts;
    deleteBufferIfAny(vertexBuffer);
    deleteBufferIfAny(indexBuffer);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr) (vertexList.size() * sizeof(SpriteVertex)), vertexList.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (indexList.size() * sizeof(int32_t)), indexList.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    getGLError();
}

void SpriteRenderer::setBlending(bool erase)
{
    glEnable(GL_BLEND);
    // Erasing adds nothing of the sprite and scales colour and alpha alike: a sprite alpha of 0.25
    // leaves 0.75 of what was there. Drawing mixes colour by the sprite's alpha but joins alpha as
    // s x (1 - d) + d: 0.5 over 0.5 gives 0.75, and the target's alpha cannot fall.
    if (erase)
        glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
}

void SpriteRenderer::setMultiplyBlending(bool erase)
{
    glEnable(GL_BLEND);
    // The multiply case computes source x target + target x (1 - source alpha): an opaque 0.5 over
    // 0.8 gives 0.4. For the alpha channel the two terms sum to the target's alpha again, which
    // stays as it was.
    if (erase)
        glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
}

// --- Draws ---------------------------------------------------------------------------

bool SpriteRenderer::render(SxImageRgbaBytes* image, const SpritePointers& sprites, int useGreyScale,
                            const SxImageRgbaBytes* background, bool begin, bool finish, bool erase)
{
    if (image == nullptr || ! image->isValid())
    {
        logGpuFailure("sprite draw refused: no image to draw into");
        return false;
    }
    const int limit = tileLimit();
    if (limit < 1)
    {
        logGpuFailure("sprite draw refused: texture limit " + juce::String(limit + tileMargin));
        return false;
    }

    SxRect dirty = SxRect::forImage(image->width, image->height);
    if (image->width <= limit && image->height <= limit)
        return renderSprites(image, sprites, useGreyScale, background, dirty, begin, finish, erase, SxPoint(0.0f, 0.0f));

    // Each tile is a complete draw of its own. The first failing tile stops
    // the run, so a renderer that cannot draw leaves the image as it was.
    const SxPoint size((float) image->width, (float) image->height);
    const SxTileCounts counts = computeTileCounts(size, limit);
    const SxImageRgbaBytes& backgroundSource = background != nullptr ? *background : *image;
    for (int column = 0; column < counts.columns; ++column)
        for (int row = 0; row < counts.rows; ++row)
        {
            const SxRect tile = computeTileRect(size, limit, column, row);
            const int w = (int) (tile.right - tile.left) + 1, h = (int) (tile.bottom - tile.top) + 1;
            const SxOwned<SxImageRgbaBytes> target(new SxImageRgbaBytes(w, h));
            const SxOwned<SxImageRgbaBytes> backgroundTile(new SxImageRgbaBytes(w, h));
            if (! target->isValid() || ! backgroundTile->isValid())
                return false;
            target->copyRectFrom(*image, tile, SxPoint(0.0f, 0.0f));
            backgroundTile->copyRectFrom(backgroundSource, tile, SxPoint(0.0f, 0.0f));
            SxRect tileDirty = tile;
            // The tile passes begin and finish as true whatever the caller asked, so no
            // framebuffer carries over between tiles or calls. The offset moves the sprites into
            // the tile: with tile.left at 1000, one at x 1100 is drawn at 100.
            if (! renderSprites(target.get(), sprites, useGreyScale, backgroundTile.get(), tileDirty, true, true, erase,
                                SxPoint(-tile.left, -tile.top)))
                return false;
            // Reached only by a tile that succeeded; tiles copied before a later failure stay in
            // the image.
            image->copyRectFrom(*target, SxRect(0.0f, 0.0f, (float) (limit - 1), (float) (limit - 1)),
                                SxPoint(tile.left, tile.top));
        }
    return true;
}

bool SpriteRenderer::renderSprites(SxImageRgbaBytes* image, const SpritePointers& sprites, int useGreyScale,
                                   const SxImageRgbaBytes* background, SxRect& dirtyRectOut, bool begin, bool finish,
                                   bool erase, const SxPoint& offset)
{
    if (image == nullptr || ! image->isValid())
    {
        logGpuFailure("sprite draw refused: no image to draw into");
        return false;
    }
    return runDraw({ *image, sprites, image->width, image->height, useGreyScale, background, dirtyRectOut, begin,
                     finish, erase, offset, false });
}

bool SpriteRenderer::renderWithDefaultSheet(SxImageRgbaBytes* image, const SpritePointers& sprites, int width,
                                            int height, int useGreyScale, const SxImageRgbaBytes* background,
                                            SxRect& dirtyRectOut, bool begin, bool finish, bool erase)
{
    // The draw may cover less than the image but not more, since the read-back writes into the
    // image's memory without a size check of its own.
    if (image == nullptr || ! image->isValid() || width < 1 || height < 1 || width > image->width
        || height > image->height)
    {
        logGpuFailure("default-sheet sprite draw refused: the draw's size does not fit the image");
        return false;
    }
    return runDraw({ *image, sprites, width, height, useGreyScale, background, dirtyRectOut, begin, finish, erase,
                     SxPoint(0.0f, 0.0f), true });
}

bool SpriteRenderer::buildProgramOnce()
{
    if (program != nullptr)
        return true;
    // A failed link is remembered, so later draws fail at once instead of compiling the same texts
    // again.
    if (programFailed)
        return false;
    auto built = std::make_unique<GLProgram>(programVertexSource(), programFragmentSource());
    // GL applies attribute bindings when a program is linked, so the names, including a variant's
    // own, go in before link().
    built->addAttribute("a_position");
    built->addAttribute("a_tex_coords");
    addExtraAttributes(*built);
    if (! built->link())
    {
        programFailed = true;
        return false;
    }
    program = std::move(built);
    return true;
}

void SpriteRenderer::deleteFramebuffer()
{
    if (colourTexture != 0)
        glDeleteTextures(1, &colourTexture);
    if (framebuffer != 0)
        glDeleteFramebuffers(1, &framebuffer);
    // A framebuffer of 0 is what runDraw takes to mean that no sequence is open; with both names
    // zeroed, a repeated call does nothing.
    colourTexture = framebuffer = 0;
}

bool SpriteRenderer::beginFramebuffer(const DrawRequest& request)
{
    // A sequence begun again without finishing gives its framebuffer up.
    deleteFramebuffer();
    if (! createBoundTextureFramebuffer(request.width, request.height, framebuffer, colourTexture))
        return false;
    ++sxSpriteRendererParts::framebuffersMade;
    if (request.background == nullptr)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    }
    // runDraw does not bind the framebuffer after a begin, so it has to be bound still when this
    // returns. A failed upload gives it up, so that a later draw without begin is refused rather
    // than continued on an unfilled target.
    if (uploadImageToFramebuffer(framebuffer, *request.background))
        return true;
    deleteFramebuffer();
    return false;
}

void SpriteRenderer::uploadDefaultSheet()
{
    glActiveTexture(SpriteSheetList::sheetTextureUnit);
    // The upload happens at the first draw of a sequence; runDraw clears the flag again when it
    // deletes the texture at the finish. On later draws nothing is bound here, and prepareProgram
    // does the binding.
    if (! defaultSheetUploaded)
    {
        glGenTextures(1, &defaultSheetTexture);
        glBindTexture(GL_TEXTURE_2D, defaultSheetTexture);
        sxSpriteRendererParts::setLinearClampedParameters();
        const SxImageRgbaBytes* image = defaultSheet->image;
        if (image != nullptr && image->isValid())
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         image->getPixels());
    }
    defaultSheet->textureId = defaultSheetTexture;
    defaultSheetUploaded = true;
}

SpriteLocationMap SpriteRenderer::prepareProgram(const DrawRequest& request)
{
    SxMat4 projection;
    // Maps pixels to GL's -1 to 1: at width 200, x 50 becomes -0.5. Image row 0 lands on
    // framebuffer row 0, which glReadPixels returns first, so the read-back needs no flip.
    mat4OrthographicProjection(&projection, 0.0f, (float) request.width, 0.0f, (float) request.height, -1.0f, 1.0f);

    program->use();
    glUniform1i(program->uniformIndex("u_do_use_grey_scale"), request.useGreyScale);
    glUniformMatrix4fv(program->uniformIndex("u_projection_mat"), 1, GL_FALSE, projection.m);
    glActiveTexture(SpriteSheetList::sheetTextureUnit);
    glUniform1i(program->uniformIndex("u_brushTexture"), (GLint) (SpriteSheetList::sheetTextureUnit - GL_TEXTURE0));
    // Default-sheet sprites are drawn with null sheets and so bind no texture themselves.
    if (request.withDefaultSheet)
        glBindTexture(GL_TEXTURE_2D, defaultSheetTexture);
    // Set before setUniforms, so a variant can replace the blending there.
    setBlending(request.erase);

    const int positionIndex = program->attributeIndex("a_position");
    const int coordinateIndex = program->attributeIndex("a_tex_coords");
    const SxPoint resolution = request.withDefaultSheet
                                   ? SxPoint((float) request.image.width, (float) request.image.height)
                                   : SxPoint((float) request.width, (float) request.height);
    glUniform2f(program->uniformIndex("u_resolution"), resolution.x, resolution.y);

    SpriteLocationMap locations;
    setUniforms(request.image, request.begin, locations);
    glEnableVertexAttribArray((GLuint) positionIndex);
    glEnableVertexAttribArray((GLuint) coordinateIndex);
    getGLError();

    // Written after setUniforms, so a variant's entry under one of these keys would be
    // overwritten.
    locations["a_pos"] = positionIndex;
    locations["a_tc"] = coordinateIndex;
    locations["u_model_matrix"] = program->uniformIndex("u_model_mat");
    for (const char* uniform : { "u_brushTexture", "u_color", "u_color2", "u_color3", "u_opacity", "u_pos", "u_options" })
        locations[uniform] = program->uniformIndex(uniform);
    return locations;
}

bool SpriteRenderer::readBack(const DrawRequest& request)
{
    using namespace sxSpriteRendererParts;
    SxImageRgbaBytes& image = request.image;
    const bool grey = request.useGreyScale != 0;
    if (request.finish && ! request.withDefaultSheet)
        sheets.deleteTextures();

    if (request.finish && grey)
        return readTextureUnpremultiplied(framebuffer, colourTexture, image);

    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (! grey)
    {
        // Straight into the image's memory: the caller reads these bytes as they come.
        glReadPixels(0, 0, request.width, request.height, GL_RGBA, GL_UNSIGNED_BYTE, image.getPixels());
        if (request.finish)
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }

    // An unfinished grey draw updates the image inside this draw's dirty rectangle and leaves the
    // pixels around it untouched.
    const SxRect& rect = request.dirtyRectOut;
    const int left = (int) rect.left, top = (int) rect.top;
    const int columns = (int) rect.right - left + 1, rows = (int) rect.bottom - top + 1;
    // Sprites wholly outside the target leave an empty rectangle: nothing to read, and no failure.
    if (columns < 1 || rows < 1)
        return true;
    juce::HeapBlock<uint8_t> ownBuffer;
    uint8_t* buffer = nullptr;
    if (request.withDefaultSheet)
        buffer = sharedReadBufferFor(columns, rows);
    else
    {
        ownBuffer.allocate((size_t) columns * (size_t) rows * 4, false);
        buffer = ownBuffer.get();
    }
    glReadPixels(left, top, columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    storeRectAsArgb(buffer, rect, image);
    return true;
}

bool SpriteRenderer::runDraw(const DrawRequest& request)
{
    using namespace sxSpriteRendererParts;
    // Held until return, so that clean-up and endDraw still run with the context current.
    const SharedContextHold context;
    if (! context.acquired)
        return false;
    if (! buildProgramOnce())
    {
        logGpuFailure("sprite draw skipped: the sprite program did not build");
        return false;
    }
    if (! request.begin && framebuffer == 0)
    {
        logGpuFailure("sprite draw skipped: no begun draw left a framebuffer");
        return false;
    }

    targetSize = SxPoint((float) request.width, (float) request.height);
    drawOffset = request.offset;
    // Default-sheet sprites show the built-in disc, so the caller's sprites have their frame index
    // and texture coordinates overwritten here.
    if (request.withDefaultSheet)
        for (Sprite* sprite : request.sprites)
            if (sprite != nullptr)
                sprite->setFrame(*defaultSheet, 0);
    request.dirtyRectOut = spriteBounds(request.sprites, request.width, request.height);

    if (request.begin)
    {
        if (! beginFramebuffer(request))
        {
            logGpuFailure("sprite draw skipped: no framebuffer of " + juce::String(request.width) + " x "
                          + juce::String(request.height));
            return false;
        }
    }
    else
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);

    glViewport(0, 0, request.width, request.height);
    if (request.withDefaultSheet)
        uploadDefaultSheet();
    else
        sheets.createTextures(request.begin);
    if (request.background == nullptr && request.begin)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    SpriteLocationMap locations = prepareProgram(request);
    // List order is paint order: later sprites blend over earlier ones.
    for (Sprite* sprite : request.sprites)
        if (sprite != nullptr)
            sprite->draw(*program, *this, request.image, request.withDefaultSheet ? nullptr : &sheets, locations,
                         request.offset);

    // Attribute arrays, blending and buffer bindings are context state and would carry over into
    // other GL code that uses the shared context.
    glDisableVertexAttribArray((GLuint) spriteLocation(locations, "a_pos"));
    glDisableVertexAttribArray((GLuint) spriteLocation(locations, "a_tc"));
    glDisable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // The read-back reads from the bound framebuffer, and a hook may have bound another one.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);

    // Comes before readBack because a finishing draw needs neither any more: the sprites are
    // drawn, and readBack takes the shared buffer for unfinished grey draws alone.
    if (request.withDefaultSheet && request.finish)
    {
        freeSharedReadBuffer();
        glDeleteTextures(1, &defaultSheetTexture);
        defaultSheetTexture = 0;
        defaultSheetUploaded = false;
    }
    // The result is kept so that the clean-up runs even after a failed read.
    const bool readOk = readBack(request);

    deleteBufferIfAny(vertexBuffer);
    deleteBufferIfAny(indexBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (request.finish)
        deleteFramebuffer();
    endDraw(request.finish);
    return readOk;
}

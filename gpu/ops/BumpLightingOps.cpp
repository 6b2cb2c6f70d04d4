/*
 * Lights an image through a bump map by drawing it with a shader and reading the result back into
 * the same image. The apply functions check the settings and enter lightInTiles, which asks
 * planBumpLighting for the tile layout, light direction and relief factor, then bumpTileFor for
 * each tile's rectangle and map placement, and has drawTile render it. One tile is drawn straight
 * from and into the image; several are cut from an untouched clone, which also restores the image
 * if a later tile fails. The plan must exist before any tile is derived, since all tiles share its
 * light and relief.
 */
#include "gpu/ops/BumpLightingOps.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GLErrorCheck.h"
#include "gpu/GLProgram.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ProgramCache.h"
#include "gpu/filters/FilterTextures.h"
#include "gpu/filters/PeripheryShaderTexts.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/TiledFilterChain.h"
#include "imaging/relief/SxLight.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Half a turn, in radians.
    constexpr double halfTurn = 3.14159265358979323846;
    // Both fragment variants, repeated map and fitted map, use this one key, so the cache is also
    // given the shader texts to tell them apart.
    const char* const programKey = "bumpLighting";

    // Rectangles hold inclusive pixel edges: left 0 and right 99 make 100 pixels. Dropping the + 1
    // would lose the last column or row of each tile.
    int pixelWidth(const SxRect& r) { return (int) r.right - (int) r.left + 1; }
    int pixelHeight(const SxRect& r) { return (int) r.bottom - (int) r.top + 1; }

    // The light record of one tile: a white directional light whose direction
    // is the plan's.
    void fillLight(SxLight& light, float azimuth, float elevation, const SxBumpLightingPlan& plan)
    {
        // Angles are stored as fractions of a turn, azimuth counted from 90 degrees: -45 becomes
        // -135 / 360 = -0.375. Of this record drawTile reads only direction; the colour uniform is
        // set there as constant white.
        light.lightType = 0;
        light.azimuth = (azimuth - 90.0f) / 360.0f;
        light.elevation = elevation / 360.0f;
        light.lightColor = 0xffffffffu;
        light.lightStrength = 0.5f;
        light.shadowColor = 0x000000ffu;
        light.shadowStrength = 0.6f;
        light.shadowHeight = 10.0f;
        light.shadowRadius = 10.0f;
        light.featherDistance = 0.375f;
        light.selected = false;
        light.lightElevationLowerModifier = 0.0f;
        light.lightElevationUpperModifier = 1.0f;
        light.direction = plan.lightNormal;
    }

    // The linked lighting program of the text, from the program cache.
    HeldProgram obtainProgram(const juce::String& fragmentText)
    {
        // Looked up by key and both texts first, so a program is compiled and linked only when the
        // cache has no match.
        ProgramCache& cache = ProgramCache::getInstance();
        if (GLProgram* cached = cache.find(programKey, bumpLightingVertexShaderText, fragmentText, true))
            return HeldProgram(cached);
        auto program = std::make_unique<GLProgram>(bumpLightingVertexShaderText, fragmentText);
        // Attributes are named before link, because GL applies attribute locations only when a
        // program is linked.
        program->addAttribute("position");
        program->addAttribute("inputTextureCoordinate");
        // If linking or caching fails, the unique_ptr deletes the program on return.
        if (! program->link() || ! cache.insert(programKey, program.get(), bumpLightingVertexShaderText, fragmentText))
        {
            logGpuFailure("bump lighting has no program");
            return nullptr;
        }
        // Gives up the unique_ptr's ownership, so that leaving the function does not delete a
        // program the cache and the returned handle refer to.
        return HeldProgram(program.release());
    }

    // Everything that differs from tile to tile. The pointers are borrowed, so pixels and bump
    // must outlive the drawTile call; pixels holds rows of width x 4 bytes without gaps.
    struct TileDraw
    {
        const uint8_t* pixels;
        int width;
        int height;
        const SxImageAlphaByte* bump;
        SxBumpTile tile;
    };

    // Draws one tile and reads it into out (width x height x 4 bytes); false,
    // with out unwritten, when anything fails.
    bool drawTile(const TileDraw& draw, GLProgram& program, const SxBumpLightingPlan& plan,
                  const SxLight& light, float textureScale, float highlightGain, float shadowGain, uint8_t* out)
    {
        // Nothing has been uploaded yet, so this failure can return directly; every later one must
        // reach the deletes at the end.
        GLuint framebuffer = 0, target = 0;
        if (! createTextureFramebuffer(draw.width, draw.height, framebuffer, target))
            return false;
        // Drops errors left by earlier GL work, so that the check after the draw reports only what
        // happened here.
        clearGLErrors();
        GLuint imageTexture = uploadRasterTexture(GL_TEXTURE1, draw.pixels, draw.width, draw.height);
        // Uploaded after the image on purpose: glTexParameteri acts on the texture bound to the
        // active unit, and the wrap calls below are meant for the map.
        GLuint bumpTexture = uploadMaskTexture(GL_TEXTURE2, *draw.bump);
        if (bumpTexture != 0 && plan.offsetMode)
        {
            // Repeated over the image; wrapping in the sampler keeps texture
            // coordinates continuous, so no quad sees a jump.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        }

        // A failed upload skips the drawing but still falls through to the clean-up.
        bool ok = imageTexture != 0 && bumpTexture != 0;
        if (ok)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glViewport(0, 0, draw.width, draw.height);
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            program.use();
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, imageTexture);
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, bumpTexture);
            // Samplers take texture unit numbers, not texture names: 1 for the image and 2 for the
            // map, matching the units bound just above.
            glUniform1i(program.uniformIndex("inputImageTexture"), 1);
            glUniform1i(program.uniformIndex("bumpMapTexture"), 2);
            glUniform2f(program.uniformIndex("bumpMapTextureResolution"), draw.tile.bumpMapResolution.x,
                        draw.tile.bumpMapResolution.y);
            glUniform1f(program.uniformIndex("bumpMapTextureScale"), textureScale);
            glUniform1f(program.uniformIndex("normalizedHeight"), plan.normalizedHeight);
            // The direction is the same for every tile, so neighbouring tiles are lit alike and
            // meet without a step.
            glUniform3f(program.uniformIndex("lightNormal"), light.direction[0], light.direction[1],
                        light.direction[2]);
            glUniform4f(program.uniformIndex("lightColor"), 1.0f, 1.0f, 1.0f, 1.0f);
            glUniform2f(program.uniformIndex("bumpMapOffset"), draw.tile.bumpMapOffset.x, draw.tile.bumpMapOffset.y);
            // The drawn size of this tile with its margins, not the size of the whole image.
            glUniform2f(program.uniformIndex("tileSize"), (float) draw.width, (float) draw.height);
            glUniform1f(program.uniformIndex("lightAdjuster"), highlightGain);
            glUniform1f(program.uniformIndex("shadowAdjuster"), shadowGain);

            // A strip of four corners covering the viewport. Texture corner (0, 0) is paired with
            // clip corner (-1, -1), and glReadPixels also starts at the lower left, so rows come
            // back in the order they went up. The pointers are client memory, which GL accepts
            // only while no array buffer is bound.
            static const GLfloat positions[] = { -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f };
            static const GLfloat coordinates[] = { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f };
            const GLint position = program.attributeIndex("position");
            const GLint coordinate = program.attributeIndex("inputTextureCoordinate");
            glVertexAttribPointer((GLuint) position, 2, GL_FLOAT, GL_FALSE, 0, positions);
            glEnableVertexAttribArray((GLuint) position);
            glVertexAttribPointer((GLuint) coordinate, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
            glEnableVertexAttribArray((GLuint) coordinate);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            glDisableVertexAttribArray((GLuint) position);
            glDisableVertexAttribArray((GLuint) coordinate);

            // Checked before anything is read into the caller's memory.
            ok = checkGLErrors("bump lighting draw")
                 && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            if (ok)
            {
                // RGBA rows are a multiple of 4 bytes, so this alignment adds no padding: a width
                // of 3 gives rows of 12 bytes, packed as out expects.
                glPixelStorei(GL_PACK_ALIGNMENT, 4);
                glReadPixels(0, 0, draw.width, draw.height, GL_RGBA, GL_UNSIGNED_BYTE, out);
                ok = checkGLErrors("bump lighting read-back");
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }

        // Reached on success and failure alike, so the textures and framebuffer of one tile never
        // pile up over a long run of tiles.
        deleteFilterTexture(imageTexture);
        deleteFilterTexture(bumpTexture);
        glDeleteTextures(1, &target);
        glDeleteFramebuffers(1, &framebuffer);
        // Units 1 and 2 were used above; unit 0 is made active again for the GL code that follows.
        glActiveTexture(GL_TEXTURE0);
        return ok;
    }

    // The map's pixels under the rectangle, zero where the map does not reach.
    SxOwned<SxImageAlphaByte> cropBump(const SxImageAlphaByte& bump, const SxRect& rect)
    {
        // The crop has the tile's full size even where the map ends early, so its texels match the
        // tile's pixels one to one.
        const int left = (int) rect.left, top = (int) rect.top, w = pixelWidth(rect), h = pixelHeight(rect);
        SxOwned<SxImageAlphaByte> crop(new SxImageAlphaByte(w, h));
        if (! crop->isValid())
            return nullptr;
        // Limits the copy to what the map holds: a map 100 wide read from left 90 with w = 30
        // yields 10 columns. A result of 0 or less ends the loop before any memcpy, where the cast
        // to size_t would turn a negative count into a huge one.
        const int columns = std::min(w, bump.width - left);
        for (int y = 0; y < h && top + y < bump.height && columns > 0; ++y)
            std::memcpy(crop->getRowPointer(y), bump.getRowPointer(top + y) + left, (size_t) columns);
        return crop;
    }

    // Plans, obtains the program and draws. The steps up to the program only read the image, so
    // their failures need no restoring.
    bool lightInTiles(SxImageRgbaBytes& image, const SxImageAlphaByte& bumpMap, float textureScale, float azimuth,
                      float elevation, float reliefHeight, float highlightGain, float shadowGain)
    {
        SxBumpLightingPlan plan;
        const int limit = queryMaxTextureSize();
        // Besides values that are not finite, this catches a side of 0, which is what the plan
        // holds when the texture limit leaves no room for a tile with its margins.
        if (! planBumpLighting(image.width, image.height, bumpMap.width, bumpMap.height, limit, azimuth, elevation,
                               reliefHeight, plan)
            || plan.side < 1)
        {
            logGpuFailure("bump lighting: nothing fits the GL texture limit " + juce::String(limit));
            return false;
        }
        // A repeated map goes up whole for each tile and so must fit one texture, whereas a map of
        // the image's size is cropped per tile and may be larger than the limit. Writing the scale
        // test as a negated comparison makes it refuse NaN too.
        if (plan.offsetMode && (! (textureScale > 0.0f) || std::max(bumpMap.width, bumpMap.height) > limit))
        {
            logGpuFailure("bump lighting refused: a repeated map of " + juce::String(bumpMap.width) + " x "
                          + juce::String(bumpMap.height) + " at texture scale " + juce::String(textureScale));
            return false;
        }

        // Chosen once and held for all tiles, because offsetMode belongs to the plan and not to a
        // tile.
        const HeldProgram program = obtainProgram(peripheryFragmentText(
            plan.offsetMode ? bumpLightingTiledFragmentShaderText : bumpLightingFragmentShaderText));
        if (program == nullptr)
            return false;

        const bool severalTiles = plan.columns > 1 || plan.rows > 1;
        if (! severalTiles)
        {
            SxLight light;
            fillLight(light, azimuth, elevation, plan);
            const TileDraw draw { image.getPixels(), image.width, image.height, &bumpMap,
                                  bumpTileFor(plan, image.width, image.height, bumpMap.width, bumpMap.height, 0, 0) };
            // Source and destination are the same memory. That works because the pixels are
            // uploaded and drawn before the read-back writes over them.
            return drawTile(draw, *program, plan, light, textureScale, highlightGain, shadowGain, image.getPixels());
        }

        // Read rectangles overlap by their margins. Cutting from the image itself would feed
        // pixels already lit by one tile into the next and light them twice, so all tiles are cut
        // from this copy.
        SxOwned<SxImageRgbaBytes> source(image.clone());
        if (source == nullptr || ! source->isValid())
            return false;
        SxTileCutter cutter;
        juce::HeapBlock<uint8_t> readBack;
        for (int column = 0; column < plan.columns; ++column)
            for (int row = 0; row < plan.rows; ++row)
            {
                const SxBumpTile tile = bumpTileFor(plan, image.width, image.height, bumpMap.width, bumpMap.height,
                                                    column, row);
                SxPackedTile packed;
                SxOwned<SxImageAlphaByte> bumpCrop;
                bool ok = cutter.cut(*source, tile.readRect, packed);
                // With a repeated map the tile uses the whole map and finds its place through
                // bumpMapOffset, so only a fitted map is cropped.
                if (ok && ! plan.offsetMode)
                {
                    bumpCrop = cropBump(bumpMap, tile.readRect);
                    ok = bumpCrop != nullptr;
                }
                if (ok)
                {
                    // Sized anew for each tile, since tiles at the edges can be smaller; the null
                    // test before drawTile catches a failed allocation.
                    readBack.allocate((size_t) packed.width * (size_t) packed.height * 4, false);
                    SxLight light;
                    fillLight(light, azimuth, elevation, plan);
                    const TileDraw draw { packed.bytes, packed.width, packed.height,
                                          plan.offsetMode ? &bumpMap : bumpCrop.get(), tile };
                    ok = readBack != nullptr
                         && drawTile(draw, *program, plan, light, textureScale, highlightGain, shadowGain,
                                     readBack.get());
                }
                if (! ok)
                {
                    // Earlier tiles may already be pasted, so the whole image is put back from the
                    // clone before failing.
                    image.copyPixelsFrom(*source);
                    return false;
                }
                // Only the part inside the insets is pasted. The margin pixels were drawn just to
                // give the shader its neighbours, and the adjoining tiles supply them.
                pasteTileInnerPart(image, readBack.get(), packed.width * 4, tile.readRect, tile.insets);
            }
        return true;
    }
}

// Works out layout and light from numbers alone, without any GL call, so it can run without a
// context. On false, plan is left as the caller passed it.
bool planBumpLighting(int width, int height, int bumpWidth, int bumpHeight, int glTextureLimit, float azimuth,
                      float elevation, float reliefHeight, SxBumpLightingPlan& plan)
{
    if (! std::isfinite(azimuth) || ! std::isfinite(elevation) || ! std::isfinite(reliefHeight))
        return false;

    SxBumpLightingPlan made;
    // One differing dimension is enough: a 512 x 512 map on a 512 x 513 image is repeated, not
    // stretched.
    made.offsetMode = bumpWidth != width || bumpHeight != height;
    // The outer max turns a negative limit into 0, which callers read as nothing fits.
    made.side = std::max(std::min(maxTileSide, glTextureLimit), 0);
    const SxPoint size((float) width, (float) height);
    SxTileCounts counts = computeTileCounts(size, made.side);
    if (counts.columns > 1 || counts.rows > 1)
    {
        // Several tiles: each grows by the margin and must still fit.
        made.side = std::max(0, std::min(made.side, glTextureLimit - 2 * bumpLightingMargin));
        // Counted again because the side may have shrunk. With a limit of 1024 the side is at most
        // 1024 - 2 x 20 = 984, which can need more columns or rows than the first count.
        counts = computeTileCounts(size, made.side);
    }
    made.columns = counts.columns;
    made.rows = counts.rows;

    // Azimuth 90 points along +x and 180 along +y. Elevation is scaled differently: 360 maps to a
    // quarter turn, so 55 becomes 13.75 degrees above the image plane.
    const double a = (azimuth - 90.0) / 360.0 * 2.0 * halfTurn;
    const double e = (elevation / 360.0) * halfTurn * 0.5;
    float v[3] = { (float) (std::cos(e) * std::cos(a)), (float) (std::cos(e) * std::sin(a)), (float) std::sin(e) };
    // The vector has length 1 by construction; this removes the rounding left by the casts to
    // float.
    normalizeVector3(v);
    made.lightNormal = { v[0], v[1], v[2] };

    // Uses the longer side of the whole image, not of a tile, so the relief does not change with
    // the tiling. Height 10 on a 1024 pixel side gives 10 x (1 + 1) x 0.5 = 10, and the factor
    // below becomes 2550 / 4 / 255 = 2.5. Height 0 or below meets the 0.001 floor and gives 10000
    // instead of a division by zero.
    const double scaledHeight = reliefHeight * ((double) std::max(width, height) / 1024.0 + 1.0) * 0.5;
    made.normalizedHeight = (float) (2550.0 / std::max(0.4 * scaledHeight, 0.001) / 255.0);
    plan = made;
    return true;
}

SxBumpTile bumpTileFor(const SxBumpLightingPlan& plan, int width, int height, int bumpWidth, int bumpHeight,
                       int column, int row)
{
    SxBumpTile tile;
    // The last pixel is included, so a width of 100 ends at 99. Insets keep their default, as a
    // single tile has no margin to cut away.
    if (plan.columns <= 1 && plan.rows <= 1)
        tile.readRect = SxRect(0.0f, 0.0f, (float) (width - 1), (float) (height - 1));
    else
        tile.readRect = computeReadRect(SxPoint((float) width, (float) height), plan.side, column, row,
                                        bumpLightingMargin, tile.insets);
    // For a fitted map bumpMapOffset is left at its default: the crop already starts at the tile's
    // corner, and its size equals the read rectangle's.
    if (plan.offsetMode)
    {
        // Taken from the read rectangle, margin included, because that is where the drawn tile
        // begins. The pattern then continues across tiles instead of restarting in each.
        tile.bumpMapOffset = SxPoint(tile.readRect.left, tile.readRect.top);
        tile.bumpMapResolution = SxPoint((float) bumpWidth, (float) bumpHeight);
    }
    else
        tile.bumpMapResolution = SxPoint((float) pixelWidth(tile.readRect), (float) pixelHeight(tile.readRect));
    return tile;
}

juce::String bumpLightingRefusal(const SxImageRgbaBytes& image, const SxImageAlphaByte& bumpMap, float textureScale,
                                 float azimuth, float elevation, float reliefHeight, float highlightGain,
                                 float shadowGain)
{
    // A map without pixels is accepted when the image has no area, as there is nothing to light.
    if (std::isfinite(textureScale) && std::isfinite(azimuth) && std::isfinite(elevation) && std::isfinite(reliefHeight)
        && std::isfinite(highlightGain) && std::isfinite(shadowGain)
        && (image.width <= 0 || image.height <= 0 || bumpMap.isValid()))
        return {};
    return "bump lighting refused: scale " + juce::String(textureScale) + ", azimuth " + juce::String(azimuth)
           + ", elevation " + juce::String(elevation) + ", height " + juce::String(reliefHeight) + ", gains "
           + juce::String(highlightGain) + " / " + juce::String(shadowGain)
           + (bumpMap.isValid() ? "" : ", no bump map");
}

bool applyBumpMapLightingGpu(SxImageRgbaBytes& image, const SxImageAlphaByte& bumpMap, float textureScale,
                             float azimuth, float elevation, float reliefHeight, float highlightGain, float shadowGain)
{
    // The refusal text is built before the operation starts, so lightInTiles can rely on finite
    // settings and a map with pixels.
    return runGpuImageOperation(
        image,
        bumpLightingRefusal(image, bumpMap, textureScale, azimuth, elevation, reliefHeight, highlightGain, shadowGain),
        [&]
        {
            return lightInTiles(image, bumpMap, textureScale, azimuth, elevation, reliefHeight, highlightGain,
                                shadowGain);
        },
        GpuImageNeeds::pixels);
}

bool applyFixedBumpMapLightingGpu(SxImageRgbaBytes& image, const SxImageAlphaByte& bumpMap, float textureScale,
                                  float reliefHeight, float highlightGain, float shadowGain)
{
    // With these angles the plan's direction comes to about (-0.69, -0.69, 0.24), a low light from
    // the side of smaller x and y.
    return applyBumpMapLightingGpu(image, bumpMap, textureScale, -45.0f, 55.0f, reliefHeight, highlightGain,
                                   shadowGain);
}

#pragma once

#include "gpu/sprites/Sprite.h"
#include "gpu/sprites/SpriteFrame.h"
#include "gpu/sprites/SpriteLocationMap.h"
#include "gpu/sprites/SpriteSheetList.h"

#include "core/SxGeometry.h"

#include <GLES2/gl2.h>

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

class GLProgram;
class SpriteSheet;
class SxImageRgbaBytes;

// Draws sprites into an image on the GPU through the shared off-screen
// context: one framebuffer with a colour texture, one program built at the
// first draw, the textures of its sheets and the built-in "Brush" sheet (a
// soft 250 x 250 disc). Variants choose other program texts and add uniforms,
// textures and attributes through the virtual steps of the draw.
//
// A draw sequence is one draw with begin, any number without begin or finish
// (each adds sprites to the same framebuffer and reads back only its dirty
// rectangle), and one with finish, which reads the whole image back and
// deletes the framebuffer and the textures. Images above the texture limit
// (less tileMargin) are drawn by render tile by tile.
//
// Draws answer false and leave the image as it was when the shared context
// cannot be had, the program does not link, the framebuffer cannot be made,
// or (without begin) no earlier draw left a framebuffer; a failed draw logs
// one line (logGpuFailure). A program that failed to build is not built
// again. Callers serialise GPU work with gpuRenderLock.
class SpriteRenderer
{
public:
    // The texture limit less this is the largest side drawn in one piece.
    static constexpr int tileMargin = 96;
    static constexpr int defaultSheetSide = 250;

    explicit SpriteRenderer(const SpriteSheetList& sheetList);
    SpriteRenderer(const SpriteRenderer&) = delete;
    SpriteRenderer& operator=(const SpriteRenderer&) = delete;
    // Deletes the program (with the shared context current) and the default
    // sheet; the sheets of the list stay.
    virtual ~SpriteRenderer();

    // 2. Draws the sprites into the image: one renderSprites when both sides
    // are within the limit, otherwise one complete begin-and-finish draw per
    // tile (begin and finish then apply to no tile).
    virtual bool render(SxImageRgbaBytes* image, const SpritePointers& sprites, int useGreyScale,
                        const SxImageRgbaBytes* background, bool begin, bool finish, bool erase);
    // 3. One draw into one framebuffer of the image's size. dirtyRectOut gets
    // the sprites' bounds clipped to the image (the whole image without
    // sprites); only that rectangle is read back by an unfinished draw with
    // useGreyScale set.
    virtual bool renderSprites(SxImageRgbaBytes* image, const SpritePointers& sprites, int useGreyScale,
                               const SxImageRgbaBytes* background, SxRect& dirtyRectOut, bool begin, bool finish,
                               bool erase, const SxPoint& offset);
    // 4. One width x height draw with every sprite set to frame 0 of the
    // default sheet, whose texture stays bound for every sprite.
    virtual bool renderWithDefaultSheet(SxImageRgbaBytes* image, const SpritePointers& sprites, int width,
                                        int height, int useGreyScale, const SxImageRgbaBytes* background,
                                        SxRect& dirtyRectOut, bool begin, bool finish, bool erase);

    // 5-8. Program texts; the program is built from the last two.
    virtual juce::String vertexShaderSource() const;
    virtual juce::String fragmentShaderSource() const;
    virtual juce::String programVertexSource() const;
    virtual juce::String programFragmentSource() const;
    // 9. Called after "a_position" and "a_tex_coords" are added, before linking.
    virtual void addExtraAttributes(GLProgram& builtProgram);
    // 10. The variant's uniforms and textures at the start of a draw.
    virtual void setUniforms(SxImageRgbaBytes& image, bool begin, SpriteLocationMap& locations);
    // 11-12. Around each sprite's draw call.
    virtual void beforeDrawSprite(Sprite& sprite, SpriteLocationMap& locations);
    virtual void afterDrawSprite(Sprite& sprite, SpriteLocationMap& locations);
    // 13. The variant's clean-up at the end of every draw.
    virtual void endDraw(bool finish);
    // 14. Buffer objects of the vertex and index lists (no draw step binds
    // them; every draw deletes them at its end).
    virtual void createBuffers(const std::vector<SpriteVertex>& vertexList, const std::vector<int32_t>& indexList);
    // 15-16. Two flags no draw step reads.
    virtual void setOptionFlag1(bool value);
    virtual void setOptionFlag2(bool value);
    // 17.
    virtual SpriteSheet* getDefaultSheet();
    // 18. Colour over the framebuffer with alpha accumulating, or with erase
    // colour and alpha both scaled by one minus the sprite's alpha.
    virtual void setBlending(bool erase);

    // Multiplies the colour into the framebuffer (erase as setBlending's).
    void setMultiplyBlending(bool erase);
    // The brush texel with its alpha multiplied by "u_opacity".
    static juce::String plainFragmentShaderSource();

    // The texture limit of the tiled draw: maxTextureSize (the shared
    // context's own while that is unknown) less tileMargin; below 1 when
    // neither can be had.
    static int tileLimit();

    // Test hook: framebuffers made by sprite draws in this process.
    static int getFramebufferCreationCount() noexcept;

    std::unique_ptr<GLProgram> program;
    SpriteSheetList sheets;
    // Width and height of the image being drawn.
    SxPoint targetSize;
    // The offset the sprites of the current draw are moved by: the caller's
    // in renderSprites (a tile's in a tiled render), none with the default
    // sheet. Set by every draw, for variants that place sprites themselves.
    SxPoint drawOffset;
    // GL names; 0 means none.
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint framebuffer = 0;
    GLuint colourTexture = 0;
    bool optionFlag1 = false;
    bool optionFlag2 = false;
    std::unique_ptr<SpriteSheet> defaultSheet;
    bool defaultSheetUploaded = false;
    GLuint defaultSheetTexture = 0;
    // Set when the program failed to build; no draw runs afterwards.
    bool programFailed = false;

private:
    struct DrawRequest;

    bool runDraw(const DrawRequest& request);
    bool buildProgramOnce();
    bool beginFramebuffer(const DrawRequest& request);
    void deleteFramebuffer();
    void uploadDefaultSheet();
    SpriteLocationMap prepareProgram(const DrawRequest& request);
    bool readBack(const DrawRequest& request);
};

#pragma once

#include <GLES2/gl2.h>

#include <vector>

class SpriteSheet;

// The ordered sheets one sprite renderer draws from, with one GL texture per
// sheet on texture unit 4 while a draw sequence runs. The list does not own
// its sheets; copies copy the pointers, the equalised flag, the texture names
// and the bound index. Texture calls need the shared context current.
class SpriteSheetList
{
public:
    // The texture unit every sheet texture is bound on.
    static constexpr GLenum sheetTextureUnit = GL_TEXTURE4;
    static constexpr int noBoundSheet = -1;

    SpriteSheetList() = default;
    SpriteSheetList(const SpriteSheetList&) = default;
    SpriteSheetList& operator=(const SpriteSheetList&) = default;
    virtual ~SpriteSheetList() = default;

    void addSheet(SpriteSheet* sheet) { sheets.push_back(sheet); }
    int getNumSheets() const noexcept { return (int) sheets.size(); }
    // Null for a number outside the list.
    SpriteSheet* getSheet(int n) const noexcept;

    // With begin: one new linear, clamped texture per sheet, filled from its
    // image (R, G, B, A bytes), appended to textures and recorded as the
    // sheet's textureId; a sheet without an image gets an empty texture.
    // Without begin: each sheet's textureId is taken again from textures by
    // position. Either way no sheet is bound afterwards.
    void createTextures(bool begin);
    // Deletes every texture of the list and empties it.
    void deleteTextures();
    // Binds sheet n's texture on unit 4 unless it is bound already. False
    // (nothing bound) when the list has no texture for n.
    bool bindSheet(int n);
    bool hasTexture(int n) const noexcept { return n >= 0 && n < (int) textures.size(); }

    // Resizes every sheet image to the largest width and height among them
    // (bilinear) and scales its frames with it; sets equalised.
    void equaliseSheetSizes();

    std::vector<SpriteSheet*> sheets;
    bool equalised = false;
    std::vector<GLuint> textures;
    int boundIndex = noBoundSheet;
};

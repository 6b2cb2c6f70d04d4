/*
 * Uploads the images of a list of sheets as GL textures, switches between them during a draw and
 * can bring them all to one size. textures runs parallel to sheets, so one number serves both, and
 * boundIndex remembers the last bind to save repeats. Equalising belongs before the upload, since
 * a texture already filled keeps its old pixels.
 */
#include "gpu/sprites/SpriteSheetList.h"

#include "gpu/sprites/SpriteSheet.h"

#include "core/SxImageRgbaBytes.h"

#include <algorithm>

SpriteSheet* SpriteSheetList::getSheet(int n) const noexcept
{
    return n >= 0 && n < getNumSheets() ? sheets[(size_t) n] : nullptr;
}

void SpriteSheetList::createTextures(bool begin)
{
    if (begin)
    {
        // A sequence begun again without finishing would leave the old ones.
        deleteTextures();
        glActiveTexture(sheetTextureUnit);
        for (SpriteSheet* sheet : sheets)
        {
            GLuint texture = 0;
            glGenTextures(1, &texture);
            // A null sheet gets a texture name as well; skipping it would shift the numbers of the
            // sheets after it.
            textures.push_back(texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            if (sheet == nullptr)
                continue;
            sheet->textureId = texture;
            if (sheet->image != nullptr && sheet->image->isValid())
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sheet->image->width, sheet->image->height, 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, sheet->image->getPixels());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    else
    {
        // Points the sheets back at this list's textures, as textureId may have been overwritten
        // through another list holding the same sheet.
        for (size_t i = 0; i < sheets.size() && i < textures.size(); ++i)
            if (sheets[i] != nullptr)
                sheets[i]->textureId = textures[i];
    }
    // Makes the next bindSheet really bind instead of trusting a stale index.
    boundIndex = noBoundSheet;
}

void SpriteSheetList::deleteTextures()
{
    // Copies of the list hold the same texture names, so this ends the textures for them too.
    if (! textures.empty())
        glDeleteTextures((GLsizei) textures.size(), textures.data());
    textures.clear();
    boundIndex = noBoundSheet;
}

bool SpriteSheetList::bindSheet(int n)
{
    if (! hasTexture(n))
        return false;
    // Relies on nothing else binding a 2D texture on this unit in between. The active texture unit
    // is left unchanged on this path.
    if (n == boundIndex)
        return true;
    glActiveTexture(sheetTextureUnit);
    glBindTexture(GL_TEXTURE_2D, textures[(size_t) n]);
    boundIndex = n;
    return true;
}

void SpriteSheetList::equaliseSheetSizes()
{
    int width = 0, height = 0;
    for (const SpriteSheet* sheet : sheets)
        if (sheet != nullptr && sheet->image != nullptr && sheet->image->isValid())
        {
            width = std::max(width, sheet->image->width);
            height = std::max(height, sheet->image->height);
        }

    for (SpriteSheet* sheet : sheets)
    {
        if (sheet == nullptr || sheet->image == nullptr || ! sheet->image->isValid())
            continue;
        // Must come before resize, because scaleFrames works out its factors from the old image
        // size.
        sheet->scaleFrames((float) width, (float) height);
        sheet->image->resize(width, height, SxRgbaResample::bilinear);
    }
    equalised = true;
}

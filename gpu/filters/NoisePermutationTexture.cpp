/*
 * Builds the lookup table for gradient noise and keeps it in one texture for the process.
 * fillNoisePermutationTable computes the bytes on the CPU; bindNoisePermutationTexture uploads
 * them on the first successful call and afterwards only binds the result. The texture name, the
 * made flag and the upload count are shared state that changes together, after the upload has
 * passed its error check.
 */
#include "gpu/filters/NoisePermutationTexture.h"

#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"

#include <vector>

namespace
{
    constexpr std::array<uint8_t, 256> permutation {
        151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
        8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
        117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
        71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
        55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
        18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
        124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
        28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
        129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
        242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
        181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
        67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180
    };

    // The sixteen gradients of improved noise, by number.
    constexpr int gradients[16][3] = {
        { 0, 1, 1 },  { 0, 1, -1 }, { 0, -1, 1 },  { 0, -1, -1 }, { 1, 0, 1 },  { 1, 0, -1 }, { -1, 0, 1 }, { -1, 0, -1 },
        { 1, 1, 0 },  { 1, -1, 0 }, { -1, 1, 0 },  { -1, -1, 0 }, { 1, 0, -1 }, { -1, 0, -1 }, { 0, -1, 1 }, { 0, 1, 1 }
    };

    constexpr int tableSide = 256;

    // permutationTexture is valid only while permutationTextureMade is true.
    GLuint permutationTexture = 0;
    bool permutationTextureMade = false;
    int uploadCount = 0;
}

const std::array<uint8_t, 256>& improvedNoisePermutation() noexcept
{
    return permutation;
}

void fillNoisePermutationTable(uint8_t* bytes) noexcept
{
    for (int y = 0; y < tableSide; ++y)
        for (int x = 0; x < tableSide; ++x)
        {
            // The sum is formed as int, so it wraps by the modulus and not by byte overflow: a
            // permutation value of 250 with x = 10 reads entry 4.
            const uint8_t h = permutation[(size_t) ((permutation[(size_t) y] + x) % tableSide)];
            const int* gradient = gradients[h % 16];
            uint8_t* texel = bytes + ((size_t) y * tableSide + (size_t) x) * 4;
            // Components -1, 0 and 1 become 0, 64 and 128. For h = 17 gradient 1, (0, 1, -1), is
            // stored as 64, 128, 0.
            for (int c = 0; c < 3; ++c)
                texel[c] = (uint8_t) ((gradient[c] + 1) * 64);
            texel[3] = h;
        }
}

GLuint bindNoisePermutationTexture()
{
    // Binding acts on the active unit, so the unit is chosen before either path binds.
    glActiveTexture(GL_TEXTURE4);
    if (permutationTextureMade)
    {
        glBindTexture(GL_TEXTURE_2D, permutationTexture);
        return permutationTexture;
    }

    std::vector<uint8_t> bytes((size_t) tableSide * tableSide * 4);
    fillNoisePermutationTable(bytes.data());

    // Drops errors left by earlier calls, so that the check below judges this upload alone.
    clearGLErrors();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tableSide, tableSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    // Texels are separate table entries, and blending neighbours would give values the table does
    // not hold. The default minifying filter would also need mipmaps, which are not supplied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (texture == 0 || ! checkGLErrors("noise permutation texture"))
    {
        // The made flag stays false, so the next call tries again. Deleting name 0 is ignored by
        // GL.
        glDeleteTextures(1, &texture);
        return 0;
    }
    permutationTexture = texture;
    permutationTextureMade = true;
    // Failed attempts are not counted.
    ++uploadCount;
    return permutationTexture;
}

int getNoisePermutationUploadCount() noexcept
{
    return uploadCount;
}

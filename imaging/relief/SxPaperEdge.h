#pragma once

#include <cstdint>

class FloatPlane;
class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxShading;

// The edge styles of renderPaperEdge; other values give no edge band.
namespace SxPaperEdgeStyle
{
    constexpr int torn = 0;       // ragged rips of a grown outline, relief shaded
    constexpr int straight = 1;
    constexpr int ripped = 2;
    constexpr int plainCutOut = 3;
}

struct SxPaperEdgeSettings
{
    float edgeWidth = 0.5f;
    float roughness = 0.5f;
    uint32_t edgeColour = 0xffffffffu;   // packed, alpha in bits 0-7
    int32_t seed = 0;
    int style = SxPaperEdgeStyle::straight;
    float heightScale = 1.0f;
    float scale = 1.0f;
    bool reducedTextureRelief = false;
    float textureStrength = 1.0f;
};

// The archive item of the paper texture the torn style's relief uses.
constexpr const char* paperEdgeTextureGroup = "Generic_Shared_Content";
constexpr const char* paperEdgeTextureItem = "Newsprint_t";

// Cuts source out along the shape mask as a sheet of paper and lays it over
// destination: a band of the edge colour along the edge (straight, ripped or
// torn by the style) and the inner area of the source on top. The shape mask
// is first limited to the source's alpha and at the end becomes the edge
// band and the inner area together. The edge mask, when given, receives the
// edge band less the inner area. In the torn style the height plane (a
// temporary one when none is given) receives the bevel's heights, and with
// a shading the destination is relief lit through the edge mask with the
// "Newsprint_t" paper texture (none when the archive lacks it).
//
// False, with every raster unchanged, when the rasters differ in size, one
// is empty, or a setting that sizes the edge is not finite.
bool renderPaperEdge(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, SxImageAlphaByte& shape,
                     FloatPlane* heights, SxImageAlphaByte* edgeMask, const SxPaperEdgeSettings& settings,
                     SxShading* shading);

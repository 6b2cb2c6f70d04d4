#pragma once

#include "imaging/mosaic/SxMosaicParameters.h"
#include "imaging/mosaic/detail/SxMosaicGrid.h"
#include "imaging/raster/SxBlurArea.h"

#include <array>
#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;
struct MosaicEdgeMaps;

// One tile of the mosaic and everything a tile needs to paint itself.
//
// A pixel (x, y) lies inside a polygon when row y is one of floor(y1) ..
// floor(y2) - 1 of an edge crossing it and x one of floor(min) ..
// floor(max) - 1 of that row's extents (polygonSegmentExtents). With
// antialiasing the same rule runs on 3 x 3 samples a pixel.

constexpr int mosaicPolygonMaximumPoints = 12;
constexpr uint8_t mosaicBackColour = 0;
constexpr uint8_t mosaicFrontColour = 255;

// Per polygon edge: its start, unit normal and the normal's dot product with
// the light vector.
struct MosaicShading
{
    float startX = 0.0f;
    float startY = 0.0f;
    float normalX = 0.0f;
    float normalY = 0.0f;
    float light = 0.0f;
};

struct MosaicRenderContext
{
    SxMosaicParameters parameters;
    MosaicVertex light;          // (-cos d, sin d) of the light direction d
    float shrinkScale = 1.0f;
    const MosaicEdgeMaps* edges = nullptr;
    SxImageRgbaBytes* image = nullptr;
    SxImageAlphaByte* mask = nullptr;         // receives the tile shapes when given
    SxImageRgbaBytes* shadedResult = nullptr; // receives the shaded tiles when given
    SxBlurArea area;                          // shared by the image and the edge maps
    std::vector<MosaicShading> shading;
};

// A context over the overlap of the image and the edge maps, with the light
// vector and shrink scale of the parameters.
MosaicRenderContext makeMosaicRenderContext(const SxMosaicParameters& parameters, const MosaicEdgeMaps& edges,
                                            SxImageRgbaBytes& image, SxImageAlphaByte* mask);

// The mean edge direction (derivative bytes, 128 flat) of a polygon's
// strong-edge pixels and their mean position.
struct MosaicEdgeDirection
{
    MosaicVertex direction { 128.0f, 128.0f };
    MosaicVertex centre { 0.0f, 0.0f };
};

struct MosaicPolygon
{
    uint32_t count = 0;
    std::array<MosaicVertex, mosaicPolygonMaximumPoints> points {};

    // Points beyond the twelfth are dropped.
    void add(const MosaicVertex& point) noexcept;
    // The mean of the points.
    MosaicVertex centroid() const noexcept;

    // Paints the tile: a colour shift (a counted draw x 127, negated when a
    // second counted draw is below 0.5; 0 without vary, the second draw still
    // taken), then splitAlongEdge when splitting is allowed and a strong edge
    // (|direction - 128| > 5.5) passes within a quarter tile of the centroid,
    // processWhole otherwise.
    void process(MosaicRenderContext& context, bool allowSplit, bool vary);
    // Mean colour (with colour averaging), shrink about the centroid, fill.
    // A polygon without inside pixels is skipped.
    void processWhole(MosaicRenderContext& context, int colourShift);
    // Cuts a band of 2t, t = spacing / (2 x shrink scale), along the edge
    // through the centroid and paints each half as processWhole does, shrunk
    // about the whole tile's centroid.
    void splitAlongEdge(MosaicRenderContext& context, const MosaicEdgeDirection& edge, int colourShift);
    // Mean derivative bytes and position of the inside pixels with magnitude
    // above 5.5, when more than a tenth of the inside pixels are such.
    MosaicEdgeDirection findDirection(const MosaicRenderContext& context) const;
    // Mean of A, R, G, B over the inside pixels (integer division) plus the
    // shift, clamped; false when no pixel is inside.
    bool averageColour(const MosaicRenderContext& context, int colourShift, uint8_t* argbOut) const;
    void scaleAbout(const MosaicVertex& centre, float scale) noexcept;
    // Covered pixels take the colour (opaque black when tiles are painted
    // black); the shaded colour goes to the context's result when it has one,
    // the shape to its mask.
    void fillWithColour(MosaicRenderContext& context, const uint8_t* argb);
    // Covered pixels are shaded from their own colour plus the shift, into
    // the image or the context's result when it has one.
    void fillWithImage(MosaicRenderContext& context, int colourShift);
};

// One Sutherland-Hodgman step against the line through q along g, keeping
// the side where g.x (p.y - q.y) - g.y (p.x - q.x) >= 0.
void clipPolygonPoint(const MosaicVertex& q, const MosaicVertex& g, const MosaicVertex& a, const MosaicVertex& b,
                      MosaicPolygon& output) noexcept;

// Widens the extents of rows floor(y1) .. floor(y2) - 1 (the segment ordered
// by y) by x, which starts at x1 + step / 2 and advances by step =
// (x2 - x1) / (y2 - y1) a row. Rows outside firstRow .. firstRow +
// minimum.size() - 1 are left.
void polygonSegmentExtents(const MosaicVertex& a, const MosaicVertex& b, int firstRow, std::vector<float>& minimum,
                           std::vector<float>& maximum);

// The shading vector of the edge from a to b: normal ((a.y - b.y) / r,
// (b.x - a.x) / r), r its length, (0, 0) for a point.
MosaicShading specularVector(const MosaicVertex& a, const MosaicVertex& b, const MosaicVertex& light) noexcept;

// 0.25 x the sum over the context's shading of: the light term where the
// distance e to the edge is below 1, (1 - e / tile height) x the light term
// where it is up to the tile height. A rough surface first shortens each e by
// a counted draw x e.
float specularContribution(const MosaicRenderContext& context, float x, float y);

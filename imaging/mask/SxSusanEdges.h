#pragma once

#include <cstdint>

class SxImageAlphaByte;

// The SUSAN edge detector of Smith and Brady on 8-bit images of width x
// height bytes (stride = width). Working data, allocated by the caller:
// - the response plane, one int per pixel, zero-filled;
// - the edge-mark plane, one byte per pixel, filled with susanNoEdge; a
//   value below susanEdgeLimit marks an edge point (1 and 2 from detection,
//   3 and 4 or more from thinning);
// - the similarity table of susanTableSize bytes for brightness differences
//   -256 .. 256, read at susanTableCentre + (centre - neighbour).
// Every pass keeps to its margin: responses 1 pixel in (3 for the 37-pixel
// disc), marks 2 in (4), thinning 4 in; images smaller than the margins are
// left as they were.

constexpr int susanTableSize = 513;
constexpr int susanTableCentre = 256;
constexpr uint8_t susanNoEdge = 100;
constexpr uint8_t susanEdgeLimit = 8;
// The limit the 3 x 3 form always uses.
constexpr int susanSmallLimit = 730;

// Entry d = trunc(100 exp(-(d / t)^6)) for form 6, trunc(100 exp(-(d / t)^2))
// for any other form. A threshold that is not above 0 gives 100 at d = 0
// only.
void buildSusanBrightnessTable(uint8_t* table, float threshold, int form);

// Response (limit - n where the similar area n, the nucleus counting 100, is
// at most the limit) and edge marks over the 37-pixel disc.
void computeSusanEdgeResponse(const uint8_t* image, int* response, uint8_t* marks, const uint8_t* table, int limit,
                              int width, int height);
// The same over the 3 x 3 block, with the limit susanSmallLimit whatever is
// passed.
void computeSusanEdgeResponseSmall(const uint8_t* image, int* response, uint8_t* marks, const uint8_t* table,
                                   int limit, int width, int height);

// Thins the marks in place: removes isolated points, extends line ends along
// the strongest response, moves points back into line and drops points that
// lines do not need for their connection.
void thinSusanEdges(const int* response, uint8_t* marks, int width, int height);

enum class SxSusanDrawing
{
    whitenAroundMarks = 0, // first whitens the 3 x 3 block around every mark
    marksOnly = 1
};

// Every mark becomes 0 in the image, after the whitening when asked.
void drawSusanEdges(uint8_t* image, const uint8_t* marks, int width, int height, SxSusanDrawing drawing);

// The mask becomes black one-pixel SUSAN edges (threshold 20, form 6, the
// 3 x 3 response, thinned) on white.
void detectSusanEdges(SxImageAlphaByte& mask);

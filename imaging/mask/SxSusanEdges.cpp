/*
 * Finds edges by measuring how many neighbours resemble each pixel, and draws them as thin lines.
 * A table turns grey differences into similarities; where their sum is low a response remains, and
 * pixels whose response peaks across the local edge get a mark. Thinning edits the marks in place,
 * guided by the responses, and drawing paints them. detectSusanEdges runs this chain on a mask
 * with the 3 x 3 form. Response arrays must start at 0 and marks at susanNoEdge, because the steps
 * write only where they find something.
 */
#include "imaging/mask/SxSusanEdges.h"

#include "core/SxImageAlphaByte.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace susanDetail
{
    struct Offset
    {
        int row;
        int column;
    };

    // The 36 neighbours of the 37-pixel disc (rows 3, 5, 7, 7, 7, 5, 3 wide).
    std::vector<Offset> discOffsets()
    {
        std::vector<Offset> offsets;
        const int halfWidths[7] = { 1, 2, 3, 3, 3, 2, 1 };
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -halfWidths[dy + 3]; dx <= halfWidths[dy + 3]; ++dx)
                if (dx != 0 || dy != 0)
                    offsets.push_back({ dy, dx });
        return offsets;
    }

    // The 8 neighbours of a 3 x 3 block. The centre is left out because the sum already starts
    // with its 100.
    std::vector<Offset> blockOffsets()
    {
        std::vector<Offset> offsets;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx != 0 || dy != 0)
                    offsets.push_back({ dy, dx });
        return offsets;
    }

    // What differs between the two forms of the detector.
    struct Form
    {
        std::vector<Offset> offsets;
        int responseMargin;   // responses for rows and columns margin .. size - margin - 1
        // One more than responseMargin in both forms, so the first step across an edge lands where
        // responses were computed.
        int markMargin;
        int interLimit;       // n above which the inter-pixel case is tried
        float interSpread;    // |(X, Y)| above spread x n
        bool secondStep;      // compare at 2 (a, b) as well
    };

    const Form& largeForm()
    {
        static const Form form { discOffsets(), 3, 4, 600, 0.9f, true };
        return form;
    }

    const Form& smallForm()
    {
        static const Form form { blockOffsets(), 1, 2, 250, 0.4f, false };
        return form;
    }

    void responses(const uint8_t* image, int* response, const uint8_t* table, int limit, int width, int height,
                   const Form& form)
    {
        const int m = form.responseMargin;
        // Grey differences run from -255 to 255, so the table is addressed from its middle.
        const uint8_t* similar = table + susanTableCentre;
        forEachBand(height - 2 * m, (double) width * (double) form.offsets.size(), [&](int begin, int end) {
            for (int y = m + begin; y < m + end; ++y)
                for (int x = m; x < width - m; ++x)
                {
                    const ptrdiff_t i = (ptrdiff_t) y * width + x;
                    const int centre = image[i];
                    // The pixel counts as similar to itself. With table values up to 100 the sum
                    // runs from 100 to 900 for the block and to 3700 for the disc.
                    int n = 100;
                    for (const Offset& o : form.offsets)
                        n += similar[centre - image[i + (ptrdiff_t) o.row * width + o.column]];
                    // A pixel above the limit keeps what the caller put in its entry. In the
                    // block, a pixel beside a sharp vertical edge has five like neighbours and n =
                    // 600, against 900 on a flat area.
                    if (n <= limit)
                        response[i] = limit - n;
                }
        });
    }

    // The (row, column) step across the edge at one pixel.
    Offset edgeDirection(const uint8_t* image, const uint8_t* table, ptrdiff_t i, int width, int n, const Form& form,
                         uint8_t& kind)
    {
        const uint8_t* similar = table + susanTableCentre;
        const int centre = image[i];
        // The first moments tell to which side the like neighbours lean, the second ones along
        // which axis they spread.
        int sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (const Offset& o : form.offsets)
        {
            const int c = similar[centre - image[i + (ptrdiff_t) o.row * width + o.column]];
            sx += c * o.column;
            sy += c * o.row;
            sxx += c * o.column * o.column;
            syy += c * o.row * o.row;
            sxy += c * o.column * o.row;
        }
        // A strong lean means the edge runs between pixels. With an unlike right column in the
        // block, sx = -300, sy = 0 and n = 600; 300 exceeds 0.4 x 600 = 240, and z = 0 gives a
        // step of one column, across the vertical edge.
        if (n > form.interLimit && std::sqrt((float) sx * (float) sx + (float) sy * (float) sy) > form.interSpread * (float) n)
        {
            kind = 1;
            if (sx == 0)
                return { 1, 0 };
            const float z = (float) sy / (float) sx;
            if (std::abs(z) < 0.5f)
                return { 0, 1 };
            if (std::abs(z) > 2.0f)
                return { 1, 0 };
            return z > 0.0f ? Offset { 1, 1 } : Offset { -1, 1 };
        }
        // A balanced neighbourhood is treated as a thin line through the pixel. For a vertical
        // line in the block only the pixels above and below are alike, so sxx = 0, syy = 200 and z
        // = 0, again a step of one column.
        kind = 2;
        if (syy == 0)
            return { 1, 0 };
        const float z = (float) sxx / (float) syy;
        if (z < 0.5f)
            return { 0, 1 };
        if (z > 2.0f)
            return { 1, 0 };
        // A positive sxy means a line falling to the right, so the step across it rises to the
        // right.
        return sxy > 0 ? Offset { -1, 1 } : Offset { 1, 1 };
    }

    void edgeMarks(const uint8_t* image, const int* response, uint8_t* marks, const uint8_t* table, int limit,
                   int width, int height, const Form& form)
    {
        const int m = form.markMargin;
        forEachBand(height - 2 * m, (double) width * 4.0, [&](int begin, int end) {
            for (int y = m + begin; y < m + end; ++y)
                for (int x = m; x < width - m; ++x)
                {
                    const ptrdiff_t i = (ptrdiff_t) y * width + x;
                    const int r = response[i];
                    if (r <= 0)
                        continue;
                    uint8_t kind = 0;
                    // limit - r gives back the sum n, so limit must be the one the responses were
                    // computed with.
                    const Offset d = edgeDirection(image, table, i, width, limit - r, form, kind);
                    const ptrdiff_t step = (ptrdiff_t) d.row * width + d.column;
                    // Strict on one side only: of two equal responses side by side along the step,
                    // the first fails and the second can still be marked, so an edge is not marked
                    // twice.
                    bool peak = r > response[i + step] && r >= response[i - step];
                    // From margin 4 the second step can reach row or column 2, where the large
                    // form computes no response and the caller's starting value is compared.
                    if (form.secondStep)
                        peak = peak && r > response[i + 2 * step] && r >= response[i - 2 * step];
                    if (peak)
                        marks[i] = kind;
                }
        });
    }

    void computeForm(const uint8_t* image, int* response, uint8_t* marks, const uint8_t* table, int limit, int width,
                     int height, const Form& form)
    {
        if (image == nullptr || response == nullptr || marks == nullptr || table == nullptr)
            return;
        // No pixel has a full neighbourhood at this size. A 7 x 7 image in the large form passes,
        // but has room for one response and no marks.
        if (width <= 2 * form.responseMargin || height <= 2 * form.responseMargin)
            return;
        responses(image, response, table, limit, width, height, form);
        if (width > 2 * form.markMargin && height > 2 * form.markMargin)
            edgeMarks(image, response, marks, table, limit, width, height, form);
    }

    // The 3 x 3 cells in row-major order.
    enum Cell
    {
        // The values index cellOffsets and extensionWeights. Those below centre come earlier in
        // the scan, which extendLineEnd relies on.
        topLeft, top, topRight, left, centre, right, bottomLeft, bottom, bottomRight
    };

    constexpr Offset cellOffsets[9] = { { -1, -1 }, { -1, 0 }, { -1, 1 }, { 0, -1 }, { 0, 0 },
                                        { 0, 1 },   { 1, -1 }, { 1, 0 },  { 1, 1 } };

    // Weights of the responses around a line end by the place of its one
    // marked neighbour: the cells beside that neighbour drop out and the far
    // side counts most.
    constexpr uint8_t extensionWeights[9][9] = {
        { 0, 0, 2, 0, 0, 3, 2, 3, 4 }, // top left
        { 0, 0, 0, 2, 0, 2, 3, 4, 3 }, // top
        { 2, 0, 0, 3, 0, 0, 4, 3, 2 }, // top right
        { 0, 2, 3, 0, 0, 4, 0, 2, 3 }, // left
        { 0, 0, 0, 0, 0, 0, 0, 0, 0 }, // centre (never a neighbour)
        { 3, 2, 0, 4, 0, 0, 3, 2, 0 }, // right
        { 2, 3, 4, 0, 0, 3, 0, 0, 2 }, // bottom left
        { 3, 4, 3, 2, 0, 2, 0, 0, 0 }, // bottom
        { 4, 3, 2, 3, 0, 0, 2, 0, 0 }, // bottom right
    };

    // Scans the marks in row order and edits them in place, so each decision builds on earlier
    // ones. The arrays stay the caller's, and response is only read. Mark values carry state:
    // edgeMarks leaves 1 and 2, a moved point gets 3, and points added to a line end get 4 to 6.
    class Thinning
    {
    public:
        Thinning(const int* responseIn, uint8_t* marksIn, int widthIn, int heightIn)
            : response(responseIn), marks(marksIn), width(widthIn), height(heightIn)
        {
        }

        void run()
        {
            // The tests look up to two pixels away and a point can mark a direct neighbour; the
            // margin keeps all of that inside the raster.
            constexpr int margin = 4;
            if (width <= 2 * margin || height <= 2 * margin)
                return;
            // Backward resumes are bounded by the marks there are to change;
            // the budget only guards against a pattern that would cycle.
            long long budget = 64LL * (long long) width * (long long) height;
            int y = margin, x = margin;
            while (y < height - margin && budget-- > 0)
            {
                if (x >= width - margin)
                {
                    x = margin;
                    ++y;
                    continue;
                }
                Offset resume { -1, -1 };
                if (marked(y, x, 0, 0))
                    resume = thinPoint(y, x);
                // Scanned points start at row 4, so a real resume row is at least 3 and cannot be
                // confused with -1.
                if (resume.row >= 0)
                {
                    y = std::max(margin, resume.row);
                    x = std::max(margin, resume.column);
                    continue;
                }
                ++x;
            }
        }

    private:
        size_t index(int y, int x, int dy, int dx) const
        {
            return (size_t) (y + dy) * (size_t) width + (size_t) (x + dx);
        }
        bool marked(int y, int x, int dy, int dx) const { return marks[index(y, x, dy, dx)] < susanEdgeLimit; }
        bool markedCell(int y, int x, int cell) const
        {
            return marked(y, x, cellOffsets[cell].row, cellOffsets[cell].column);
        }

        // Handles one marked point; the place to resume scanning from, or
        // (-1, -1) to go on with the next pixel.
        Offset thinPoint(int y, int x)
        {
            bool neighbour[9] = {};
            int count = 0, last = -1;
            for (int c = 0; c < 9; ++c)
                if (c != centre && markedCell(y, x, c))
                {
                    neighbour[c] = true;
                    ++count;
                    last = c;
                }
            const Offset noResume { -1, -1 };
            // Removing a point changes the neighbourhood of pixels already passed; the first of
            // these in scan order is the upper left one.
            const Offset upLeft { y - 1, x - 1 };
            uint8_t& mark = marks[index(y, x, 0, 0)];
            if (count == 0)
            {
                mark = susanNoEdge;
                return noResume;
            }
            // An added point gets 4, the next 5, then 6, where this test stops, so a line end
            // grows by at most three points.
            if (count == 1)
                return mark < 6 ? extendLineEnd(y, x, last) : noResume;
            if (count == 2)
            {
                if (moveIntoLine(y, x, neighbour))
                    return noResume;
                if (cutCorner(y, x, neighbour))
                {
                    mark = susanNoEdge;
                    return upLeft;
                }
                return noResume;
            }
            const int sides = neighbour[top] + neighbour[right] + neighbour[bottom] + neighbour[left];
            if (sides >= 2)
            {
                const int p1 = neighbour[topLeft] || neighbour[top];
                const int p2 = neighbour[topRight] || neighbour[right];
                const int p3 = neighbour[bottomRight] || neighbour[bottom];
                const int p4 = neighbour[bottomLeft] || neighbour[left];
                // Counts the separate groups of neighbours: four corner-and-side pairs, less the
                // links between pairs that touch. Top, top right and right give 2 - 1 = 1, so the
                // point can go. Left, right and top right give 2: the point joins them and must
                // stay.
                const int joins = p1 + p2 + p3 + p4 - (neighbour[top] && p2) - (neighbour[right] && p3)
                                  - (neighbour[bottom] && p4) - (neighbour[left] && p1);
                if (joins < 2)
                {
                    mark = susanNoEdge;
                    return upLeft;
                }
            }
            return noResume;
        }

        Offset extendLineEnd(int y, int x, int neighbourCell)
        {
            int best = 0, bestCell = -1;
            for (int c = 0; c < 9; ++c)
            {
                const int r = c == centre ? 0 : response[index(y, x, cellOffsets[c].row, cellOffsets[c].column)];
                // With the neighbour on the left, a response of 100 on the right scores 400 and
                // beats 130 at the bottom right with 390, so a line tends to go straight on. The
                // neighbour's own weight is 0, so it is never chosen.
                const int weighted = r * extensionWeights[neighbourCell][c];
                if (weighted > best)
                {
                    best = weighted;
                    bestCell = c;
                }
            }
            if (bestCell < 0)
                return { -1, -1 };
            const uint8_t current = marks[index(y, x, 0, 0)];
            const Offset o = cellOffsets[bestCell];
            marks[index(y, x, o.row, o.column)] = current < 4 ? 4 : (uint8_t) (current + 1);
            // A cell already passed needs a jump back to be handled as the new line end; the scan
            // reaches the others by itself.
            if (bestCell < centre)
                return { y + o.row, x + o.column };
            return { -1, -1 };
        }

        // Two corner neighbours on one side: the point steps to the middle of
        // that side when its response is close and the line beyond is free.
        bool moveIntoLine(int y, int x, const bool* neighbour)
        {
            Offset step { 0, 0 };
            if (neighbour[topLeft] && neighbour[topRight])
                step = { -1, 0 };
            else if (neighbour[topLeft] && neighbour[bottomLeft])
                step = { 0, -1 };
            else if (neighbour[topRight] && neighbour[bottomRight])
                step = { 0, 1 };
            else if (neighbour[bottomLeft] && neighbour[bottomRight])
                step = { 1, 0 };
            else
                return false;
            const int here = response[index(y, x, 0, 0)];
            const int there = response[index(y, x, step.row, step.column)];
            // With 100 here, a response of 80 there is close enough and 60 is not. The test on
            // here avoids dividing by 0.
            const bool close = here > 0 ? (float) there / (float) here > 0.7f : there > 0;
            if (! close)
                return false;
            for (int k = -1; k <= 1; ++k)
            {
                // Looks at the three cells just beyond the new place; a mark there would make the
                // moved point touch another line.
                const int dy = step.row != 0 ? 2 * step.row : k;
                const int dx = step.column != 0 ? 2 * step.column : k;
                if (marked(y, x, dy, dx))
                    return false;
            }
            marks[index(y, x, 0, 0)] = susanNoEdge;
            // A mark of 3 is below the added ones, so the moved point can still grow by three as a
            // line end.
            marks[index(y, x, step.row, step.column)] = 3;
            return true;
        }

        // Two side neighbours at a right angle, one of which runs on away
        // from the corner: the point only rounds the corner.
        bool cutCorner(int y, int x, const bool* neighbour) const
        {
            // Each is true when exactly one of its two sides is marked. The caller has counted two
            // neighbours, which then touch diagonally, so the line stays joined without the point.
            const bool vertical = neighbour[top] != neighbour[bottom];
            const bool horizontal = neighbour[left] != neighbour[right];
            if (! vertical || ! horizontal)
                return false;
            auto runsOn = [&](int cell) {
                switch (cell)
                {
                    // With top and right marked, a mark two up and one left forms a straight
                    // diagonal with them, and the corner point is not needed.
                    case top: return marked(y, x, -2, -1) || marked(y, x, -2, 1);
                    case bottom: return marked(y, x, 2, -1) || marked(y, x, 2, 1);
                    case left: return marked(y, x, -1, -2) || marked(y, x, 1, -2);
                    default: return marked(y, x, -1, 2) || marked(y, x, 1, 2);
                }
            };
            return runsOn(neighbour[top] ? top : bottom) || runsOn(neighbour[left] ? left : right);
        }

        const int* response;
        uint8_t* marks;
        int width;
        int height;
    };
}

void buildSusanBrightnessTable(uint8_t* table, float threshold, int form)
{
    if (table == nullptr)
        return;
    const bool usable = threshold > 0.0f && std::isfinite(threshold);
    for (int d = -256; d <= 256; ++d)
    {
        // Without a usable threshold only equal greys count as similar.
        uint8_t value = d == 0 ? 100 : 0;
        if (usable)
        {
            const double t = (double) d / (double) threshold;
            // Both powers are even, so the table is symmetric. With threshold 20 and form 6,
            // differences of 10, 20 and 30 give 98, 36 and 0; the square gives 77 for 10, a softer
            // fall.
            const double power = form == 6 ? std::pow(t, 6.0) : t * t;
            value = (uint8_t) std::trunc(100.0 * std::exp(-power));
        }
        table[susanTableCentre + d] = value;
    }
}

void computeSusanEdgeResponse(const uint8_t* image, int* response, uint8_t* marks, const uint8_t* table, int limit,
                              int width, int height)
{
    susanDetail::computeForm(image, response, marks, table, limit, width, height, susanDetail::largeForm());
}

// The limit passed in is ignored: susanSmallLimit serves both the responses and the marks.
void computeSusanEdgeResponseSmall(const uint8_t* image, int* response, uint8_t* marks, const uint8_t* table, int,
                                   int width, int height)
{
    susanDetail::computeForm(image, response, marks, table, susanSmallLimit, width, height, susanDetail::smallForm());
}

void thinSusanEdges(const int* response, uint8_t* marks, int width, int height)
{
    if (response == nullptr || marks == nullptr)
        return;
    susanDetail::Thinning(response, marks, width, height).run();
}

void drawSusanEdges(uint8_t* image, const uint8_t* marks, int width, int height, SxSusanDrawing drawing)
{
    if (image == nullptr || marks == nullptr || width <= 0 || height <= 0)
        return;
    auto isMark = [&](int x, int y) { return marks[(size_t) y * (size_t) width + (size_t) x] < susanEdgeLimit; };
    // All whitening comes before the black pass; in a single pass the white block of a later mark
    // would erase black pixels drawn beside it.
    if (drawing == SxSusanDrawing::whitenAroundMarks)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (isMark(x, y))
                    for (int dy = std::max(0, y - 1); dy <= std::min(height - 1, y + 1); ++dy)
                        for (int dx = std::max(0, x - 1); dx <= std::min(width - 1, x + 1); ++dx)
                            image[(size_t) dy * (size_t) width + (size_t) dx] = 255;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (isMark(x, y))
                image[(size_t) y * (size_t) width + (size_t) x] = 0;
}

void detectSusanEdges(SxImageAlphaByte& mask)
{
    if (! mask.isValid())
        return;
    const size_t count = (size_t) mask.width * (size_t) mask.height;
    std::array<uint8_t, susanTableSize> table {};
    buildSusanBrightnessTable(table.data(), 20.0f, 6);
    std::vector<int> response(count, 0);
    std::vector<uint8_t> marks(count, susanNoEdge);
    computeSusanEdgeResponseSmall(mask.pixels, response.data(), marks.data(), table.data(), susanSmallLimit,
                                  mask.width, mask.height);
    thinSusanEdges(response.data(), marks.data(), mask.width, mask.height);
    // The pixels were the input of the response step, so they can be cleared only after it. A mask
    // of 4 pixels or fewer on a side gets no marks and ends up all white.
    std::memset(mask.pixels, 255, count);
    drawSusanEdges(mask.pixels, marks.data(), mask.width, mask.height, SxSusanDrawing::whitenAroundMarks);
}

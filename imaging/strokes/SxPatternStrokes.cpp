/*
 * Turns a photo into a list of procedural strokes: hatch lines angled by the photo's grey,
 * randomly placed lines, or copies of a small curved figure on a jittered grid. patternStrokes
 * checks the settings and runs one PatternBuilder method chosen by type. Each method works out a
 * mark's points, colour and opacity and passes it to take, which prepares the brush at the first
 * mark and drops marks that are too faint. Random values are looked up by a running index and the
 * seed, so the number and order of draws per mark decide the whole pattern.
 */
#include "SxPatternStrokes.h"

#include "SxBezierCurve.h"
#include "SxBrush.h"
#include "SxPencilBrush.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/maths/SxSharedRandom.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
    constexpr float patternPi = 3.14159265358979f;
    constexpr double patternFullTurn = 6.283185307179586;
    // Marks whose colour alpha or mask value is this or less are dropped.
    constexpr int patternLeastValue = 10;
    constexpr float patternFigureSteps = 20.0f;
    constexpr float patternFigureUnit = 70.0f;
    constexpr float patternFigureAScale = 0.75f;

    struct PatternMark
    {
        SxPointList points;
        // Packed with alpha in the lowest byte and the three colour channels above it.
        uint32_t colour = 0;
        int maskValue = 255;
        float opacity = 1.0f;
    };

    // Keeps references to the photo, settings, brush and stroke list, which must outlive it. The
    // draw index and the first-mark flag are not reset, so each pattern needs a new builder.
    class PatternBuilder
    {
    public:
        PatternBuilder(const SxImageRgbaBytes& p, const SxImageAlphaByte* m, const SxPatternSettings& s, SxBrush& b,
                       SxStrokeList& out)
            : photo(p), mask(m), settings(s), brush(b), strokes(out), width((float) p.width),
              height((float) p.height), spread(0.7f * s.variation + 0.2f)
        {
        }

        float draw(int index) const { return seededRandomFloat(index, settings.seed); }

        // Spread is the random share of the size. With variation 0 it is 0.2, so for size 100 a
        // draw of 0.5 gives 10 + 80 = 90; a draw of 1 gives the full size.
        float markLength(int index) const
        {
            return draw(index) * settings.size * spread + (1.0f - spread) * settings.size;
        }

        uint32_t colourAt(const SxPoint& p) const
        {
            if (! settings.colourFromImage)
                return settings.fixedColour;
            return photo.getPixel(pixelIndex(p.x), pixelIndex(p.y));
        }

        // The mask at the nearest mask pixel; 255 without a mask.
        int maskValueAt(const SxPoint& p) const
        {
            if (mask == nullptr || ! mask->isValid())
                return 255;
            // Clamped because mark midpoints can lie outside the photo, and the row pointer below
            // is indexed without a check.
            const int x = std::clamp(pixelIndex(p.x), 0, mask->width - 1);
            const int y = std::clamp(pixelIndex(p.y), 0, mask->height - 1);
            return mask->getRowPointer(y)[x];
        }

        float opacityFor(int maskValue) const
        {
            return settings.opacityFromMask ? (float) maskValue / 255.0f : 1.0f;
        }

        bool isInsidePhoto(const SxPoint& p) const
        {
            return p.x >= 0.0f && p.x <= width && p.y >= 0.0f && p.y <= height;
        }

        void take(PatternMark& mark)
        {
            // The first mark sets up the brush even if it is dropped below, so the brush strength
            // comes from that mark's opacity. The stamp is built last, after the values it is to
            // use are in place.
            if (isFirstMark)
            {
                isFirstMark = false;
                brush.diameter = settings.diameter;
                brush.strength = mark.opacity;
                brush.softness = 1.0f;
                brush.buildStamp();
            }
            // A value of 10 is dropped and 11 is kept. Callers advance the draw index before
            // coming here, so a dropped mark does not shift the random values of later ones.
            if ((int) (mark.colour & 0xffu) <= patternLeastValue || mark.maskValue <= patternLeastValue)
                return;
            SxStroke stroke(std::move(mark.points), mark.colour, mark.opacity);
            stroke.setDiameter(settings.diameter);
            stroke.setSoftness(1.0f);
            strokes.push_back(std::move(stroke));
        }

        // The jittered point of every grid cell, column by column.
        void forEachCell(const std::function<void(const SxPoint&)>& cell)
        {
            // Splits the count into a grid in the photo's proportions: 100 marks on 200 x 100
            // pixels give 20 columns and 5 rows, cells of 10 x 20. The cap keeps the int
            // conversion in range and the minimum of 1 avoids dividing by zero. The walk starts
            // half a mark size before the edges, so it can visit more cells than that.
            const float s = std::sqrt((float) settings.count), aspect = width / height;
            const int columns = std::max((int) std::min(s * aspect, 1.0e6f), 1);
            const int rows = std::max((int) std::min(s / aspect, 1.0e6f), 1);
            const float cellWidth = width / (float) columns, cellHeight = height / (float) rows;
            const float jitter = settings.diameter * spread;
            // A step too small to move the coordinate ends the walk.
            for (float x = -settings.size / 2.0f; x < width && x + cellWidth > x; x += cellWidth)
                for (float y = -settings.size / 2.0f; y < height && y + cellHeight > y; y += cellHeight)
                {
                    // Reads draws k + 1 and k + 2 without advancing k. The callback must use k + 3
                    // onwards and then advance k past everything used, or the next cell would
                    // repeat this jitter.
                    const SxPoint p(x + draw(k + 1) * jitter, y + draw(k + 2) * jitter);
                    cell(p);
                }
        }

        void hatchGrid()
        {
            forEachCell([this](const SxPoint& p)
            {
                const uint32_t pixel = photo.getPixel(pixelIndex(p.x), pixelIndex(p.y));
                // Averages the three colour channels and leaves out alpha: 90, 120 and 150 sum to
                // 360 and give grey 120.
                const int sum = (int) ((pixel >> 8) & 0xffu) + (int) ((pixel >> 16) & 0xffu) + (int) (pixel >> 24);
                const uint8_t grey = (uint8_t) (int) ((float) sum * 0.33333334f);
                // Degrees are divided by 360 but multiplied by pi, so a setting of 360 means half
                // a turn: grey 255 with range 180 and offset 0 gives pi / 2.
                const float theta = ((float) grey / 255.0f * settings.angleRange + settings.angleOffset) / 360.0f
                                  * patternPi;
                const float length = markLength(k + 3);
                k += 3;
                const SxPoint end = markEnd(p, theta, length);

                PatternMark mark;
                mark.points = { p, end };
                mark.colour = settings.colourFromImage ? pixel : settings.fixedColour;
                // The mask is sampled at the middle of the line, while the colour comes from its
                // start point.
                mark.maskValue = maskValueAt(SxPoint((p.x + end.x) / 2.0f, (p.y + end.y) / 2.0f));
                mark.opacity = opacityFor(mark.maskValue);
                take(mark);
            });
        }

        void randomMarks()
        {
            for (int i = 0; i < settings.count; ++i)
            {
                // Each mark uses four draws, for x, y, angle and length, and starts on a whole
                // pixel.
                const SxPoint p(std::trunc(draw(k + 1) * width), std::trunc(draw(k + 2) * height));
                const float theta = draw(k + 3) * patternPi;
                const float length = markLength(k + 4);
                k += 4;
                const SxPoint end = markEnd(p, theta, length);

                SxPoint colourPoint((p.x + end.x) / 2.0f, (p.y + end.y) / 2.0f);
                // Falls back from the middle to the start and then to the end. On a photo 200
                // wide, a level line from x = 190 of length 40 has its middle at 210, so the
                // colour and mask are read at 190.
                if (! isInsidePhoto(colourPoint))
                    colourPoint = isInsidePhoto(p) ? p : end;

                PatternMark mark;
                mark.points = { p, end };
                mark.colour = colourAt(colourPoint);
                mark.maskValue = maskValueAt(colourPoint);
                mark.opacity = opacityFor(mark.maskValue);
                take(mark);
            }
        }

        void figureGrid(SxBezierCurve figure)
        {
            forEachCell([this, &figure](const SxPoint& p)
            {
                const double theta = (double) draw(k + 3) * patternFullTurn;
                // A mark length of 70 leaves the figure at its prepared size; 35 halves it.
                const float scale = markLength(k + 4) / patternFigureUnit;
                k += 4;
                SxBezierCurve copy = figure;
                // The figure is centred on the origin, so moving it first puts its centre on p,
                // and turning and scaling about p then keep it there.
                copy.translate(p);
                copy.rotateAndScale(theta, p, scale);

                // The mask is not consulted here: the mark keeps its default mask value of 255 and
                // opacity of 1, so only the colour's alpha can drop it.
                PatternMark mark;
                copy.flatten(mark.points, patternFigureSteps);
                SxPoint colourPoint = p;
                if (! isInsidePhoto(colourPoint) && ! mark.points.empty())
                    colourPoint = isInsidePhoto(mark.points.front()) ? mark.points.front() : mark.points.back();
                mark.colour = colourAt(colourPoint);
                take(mark);
            });
        }

    private:
        // Limits the value before the cast, since converting a float beyond the int range is
        // undefined. Truncation sends -0.5 to 0.
        static int pixelIndex(float v) noexcept { return (int) std::clamp(v, -1.0e9f, 1.0e9f); }

        // p + (cos theta, sin theta) / its length x length.
        static SxPoint markEnd(const SxPoint& p, float theta, float length) noexcept
        {
            const float c = std::cos(theta), s = std::sin(theta);
            // Sine and cosine are rounded floats, so dividing by their length keeps the line at
            // exactly the requested direction vector scale instead of relying on them forming a
            // unit vector.
            const float n = std::sqrt(c * c + s * s);
            return SxPoint(p.x + c / n * length, p.y + s / n * length);
        }

        const SxImageRgbaBytes& photo;
        const SxImageAlphaByte* mask;
        const SxPatternSettings& settings;
        SxBrush& brush;
        SxStrokeList& strokes;
        const float width, height, spread;
        // Index of the last draw used; a mark reads from k + 1 and then moves k on.
        int k = 0;
        bool isFirstMark = true;
    };

    SxBezierCurve patternFigure(int type)
    {
        SxBezierCurve figure;
        auto add = [&figure](SxPoint anchor, SxPoint handle1, SxPoint handle2)
        {
            figure.controlPoints.push_back({ anchor, handle1, handle2 });
        };
        if (type == SxPatternType::figureAGrid)
        {
            add({ 50, 50 }, { 50, 25 }, { 75, 75 });
            add({ 75, 75 }, { 25, 50 }, { 25, 100 });
            add({ 50, 100 }, { 75, 50 }, { 50, 125 });
        }
        else
        {
            add({ 704, 158 }, { 707, 207 }, { 701, 109 });
            add({ 635, 158.2774f }, { 633, 116 }, { 638, 200 });
        }
        // Moves the figure's centre to the origin, which figureGrid relies on when it places
        // copies.
        const SxPoint centre = figure.getCentre();
        figure.translate(SxPoint(-centre.x, -centre.y));
        if (type == SxPatternType::figureAGrid)
            figure.rotateAndScale(0.0, figure.getCentre(), patternFigureAScale);
        return figure;
    }

    bool arePatternSettingsUsable(const SxPatternSettings& s) noexcept
    {
        // A negative count would give the grid a NaN square root, and infinite sizes or angles
        // would spoil the walk and the mark ends. A count of 0 is accepted.
        return s.count >= 0 && std::isfinite(s.size) && std::isfinite(s.variation) && isUsableBrushDiameter(s.diameter)
            && std::isfinite(s.angleOffset) && std::isfinite(s.angleRange);
    }
}

void patternStrokes(const SxImageRgbaBytes& photo, const SxImageAlphaByte* mask, const SxPatternSettings& settings,
                    SxBrush& brush, SxStrokeList& strokes)
{
    // Cleared before the checks, so rejected input leaves an empty list rather than the strokes of
    // an earlier call.
    strokes.clear();
    if (! photo.isValid() || ! arePatternSettingsUsable(settings))
        return;

    PatternBuilder builder(photo, mask, settings, brush, strokes);
    switch (settings.type)
    {
        case SxPatternType::hatchGrid: builder.hatchGrid(); break;
        case SxPatternType::randomMarks: builder.randomMarks(); break;
        case SxPatternType::figureAGrid:
        case SxPatternType::figureBGrid: builder.figureGrid(patternFigure(settings.type)); break;
        // An unknown type leaves the list empty and the brush as it was, because the brush is set
        // up only when a mark reaches take.
        default: break;
    }
}

/*
 * Implements the drawing, copying and measuring operations of an 8-bit mask whose rows are packed,
 * one byte a pixel, so row y starts at y x width. Rectangles and points are truncated to whole
 * pixels and clipped to the mask before memory is touched, and the last row and column of a
 * rectangle belong to it. Turning the mask and taking grey values from a raster both fill a
 * temporary mask first and then swap its buffer in, so pixels, width and height have to change
 * together. A mask without pixels is left alone by the drawing and copying calls.
 */
#include "SxImageAlphaByte.h"
#include "SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
    // Small enough that adding or subtracting several clamped values stays far inside 64 bits, and
    // far larger than an int mask side, so clamping never moves a coordinate that lies within the
    // mask.
    constexpr double coordinateLimit = 1.0e12;

    // trunc toward zero into a 64-bit index; far-out values are clamped first
    // so the conversion stays defined (callers reject NaN before).
    long long truncIndex(double v) noexcept { return (long long) std::clamp(v, -coordinateLimit, coordinateLimit); }

    // Rows trunc(top)..trunc(bottom), columns trunc(left)..trunc(right),
    // clipped to a w x h mask; the null-rect rule does not apply here.
    SxPixelSpan literalSpan(const SxRect& rect, int w, int h) noexcept
    {
        SxPixelSpan span;
        if (w <= 0 || h <= 0 || ! rect.isFinite())
            return span;
        const long long left = std::max(truncIndex(rect.left), 0LL);
        const long long top = std::max(truncIndex(rect.top), 0LL);
        // The right and bottom edges are inclusive: on a mask 10 wide, left 2.7 and right 5.2 give
        // columns 2 to 5, four in all. Truncation goes toward zero, so an edge at -0.5 still
        // counts as column 0.
        const long long right = std::min(truncIndex(rect.right), (long long) w - 1);
        const long long bottom = std::min(truncIndex(rect.bottom), (long long) h - 1);
        if (right < left || bottom < top)
            return span;
        span.left = (int) left;
        span.top = (int) top;
        span.right = (int) right;
        span.bottom = (int) bottom;
        return span;
    }

    // Clockwise quarter turns.
    enum class Turn { quarter, half, threeQuarters };

    // Clips the segment a-b to the box [lo, hi] (Liang-Barsky); false when
    // nothing of it lies inside.
    bool clipSegment(double& ax, double& ay, double& bx, double& by, double loX, double loY, double hiX,
                     double hiY) noexcept
    {
        // The part kept is a + t x (b - a) for t from t0 to t1. A negative p means the segment
        // enters across that side and raises t0, a positive p means it leaves and lowers t1. Going
        // from x = -10 to 10 in a box from 0 to 5, t0 becomes 10/20 = 0.5 and t1 15/20 = 0.75,
        // which gives x = 0 to 5.
        double t0 = 0.0, t1 = 1.0;
        const double dx = bx - ax, dy = by - ay;
        const double p[4] = { -dx, dx, -dy, dy };
        const double q[4] = { ax - loX, hiX - ax, ay - loY, hiY - ay };
        for (int i = 0; i < 4; ++i)
        {
            // Parallel to this side, so there is no crossing to divide for; the segment is either
            // wholly on the inner side or lost.
            if (p[i] == 0.0)
            {
                if (q[i] < 0.0)
                    return false;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0.0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 > t1)
                return false;
        }
        // The new start is held back until the new end is worked out, because both are measured
        // from the old start.
        const double nax = ax + t0 * dx, nay = ay + t0 * dy;
        bx = ax + t1 * dx;
        by = ay + t1 * dy;
        ax = nax;
        ay = nay;
        return true;
    }
}

void SxImageAlphaByte::clear() noexcept
{
    if (pixels != nullptr)
        std::memset(pixels, 0, (size_t) width * (size_t) height);
}

void SxImageAlphaByte::fillRect(const SxRect& rect, uint8_t value) noexcept
{
    if (pixels == nullptr)
        return;
    // Uses the literal span, so an all-zero rect sets the single pixel (0, 0) instead of the whole
    // mask.
    const SxPixelSpan span = literalSpan(rect, width, height);
    for (int y = span.top; y <= span.bottom && ! span.isEmpty(); ++y)
        std::memset(getRowPointer(y) + span.left, value, (size_t) span.width());
}

void SxImageAlphaByte::invertInRect(SxRect* rect) noexcept
{
    if (pixels == nullptr)
        return;

    // Without a rect the default one stands for the whole mask. With one, r refers to the caller's
    // own object, which the clipping may change.
    SxRect whole;
    SxRect& r = rect != nullptr ? *rect : whole;
    const SxPixelSpan span = clipRectToImage(r, width, height);
    if (span.isEmpty())
        return;

    for (int y = span.top; y <= span.bottom; ++y)
    {
        uint8_t* row = getRowPointer(y);
        for (int x = span.left; x <= span.right; ++x)
            row[x] = (uint8_t) (255 - row[x]);
    }
}

void SxImageAlphaByte::copyPixelsFrom(const SxImageAlphaByte& source) noexcept
{
    // Copying a mask onto itself has to stop here, since memcpy may not be given overlapping
    // memory.
    if (pixels == nullptr || source.pixels == nullptr || &source == this)
        return;

    if (source.width == width && source.height == height)
    {
        std::memcpy(pixels, source.pixels, (size_t) width * (size_t) height);
        return;
    }

    // With different sizes only the shared top-left area is copied; bytes of this mask beyond it
    // keep their values.
    const int copyWidth = std::min(width, source.width);
    const int copyHeight = std::min(height, source.height);
    for (int y = 0; y < copyHeight; ++y)
        std::memcpy(getRowPointer(y), source.getRowPointer(y), (size_t) copyWidth);
}

void SxImageAlphaByte::copyRectFrom(const SxImageAlphaByte& source, SxRect& rect, const SxPoint& point) noexcept
{
    if (! rect.isFinite() || ! point.isFinite())
        return;

    // The caller's rect is truncated in place, even when one of the masks turns out to have no
    // pixels.
    rect = { std::trunc(rect.left), std::trunc(rect.top), std::trunc(rect.right), std::trunc(rect.bottom) };
    if (pixels == nullptr || source.pixels == nullptr)
        return;

    // dx and dy are the shift from source to destination, so destination column c reads source
    // column c - dx. With rect.left 2 and point.x 5, dx is 3 and column 5 reads column 2.
    const long long px = truncIndex(point.x), py = truncIndex(point.y);
    const long long dx = px - truncIndex(rect.left), dy = py - truncIndex(rect.top);

    // The dx term keeps the source column from going below 0: with rect.left -2 and point.x 5, dx
    // is 7, so writing starts at column 7, which reads source column 0. The last column is bounded
    // in the same way by the source's width.
    const long long firstColumn = std::max({ px, 0LL, dx });
    const long long lastColumn = std::min({ dx + truncIndex(rect.right), (long long) width - 1,
                                            dx + source.width - 1 });
    const long long firstRow = std::max({ py, 0LL, dy });
    const long long lastRow = std::min({ dy + truncIndex(rect.bottom), (long long) height - 1,
                                         dy + source.height - 1 });
    if (lastColumn < firstColumn || lastRow < firstRow)
        return;

    if (source.width == width && source.height == height && firstColumn == 0 && firstRow == 0
        && lastColumn == width - 1 && lastRow == height - 1 && point.x == 0.0f && point.y == 0.0f)
    {
        copyPixelsFrom(source);
        return;
    }

    const size_t count = (size_t) (lastColumn - firstColumn + 1);
    // When source is this same mask and dy is 0, the two pieces of a row can overlap, which
    // memmove allows.
    for (long long row = firstRow; row <= lastRow; ++row)
        std::memmove(getRowPointer((int) row) + firstColumn, source.getRowPointer((int) (row - dy)) + (firstColumn - dx),
                     count);
}

SxImageAlphaByte* SxImageAlphaByte::clone() const
{
    // Null means that memory ran out for the object or its pixels. Cloning a mask that has no
    // pixels is not a failure and returns the copy as it is.
    auto* copy = new (std::nothrow) SxImageAlphaByte(*this);
    if (copy != nullptr && pixels != nullptr && ! copy->isValid())
    {
        copy->release();
        return nullptr;
    }
    return copy;
}

SxRect& SxImageAlphaByte::getBoundsAboveThreshold(SxRect& out, uint8_t threshold) const noexcept
{
    // Starts from reversed bounds that any hit replaces. When no byte exceeds the threshold, a
    // mask with pixels reports (width, height, 0, 0), so callers can recognise the empty result by
    // left > right. Hits at (3, 2) and (7, 5) give 3, 2, 7, 5, with the right and bottom pixels
    // included.
    int left = width, top = height, right = 0, bottom = 0;
    for (int y = 0; y < height && pixels != nullptr; ++y)
    {
        const uint8_t* row = getRowPointer(y);
        for (int x = 0; x < width; ++x)
        {
            if (row[x] <= threshold)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    out = { (float) left, (float) top, (float) right, (float) bottom };
    return out;
}

namespace
{
    bool turnMask(SxImageAlphaByte& mask, Turn turn)
    {
        // Nothing to turn counts as success; false is kept for a failed allocation, which leaves
        // the mask as it was.
        if (mask.pixels == nullptr)
            return true;

        const int width = mask.width, height = mask.height;
        const bool swapsSides = turn != Turn::half;
        SxImageAlphaByte turned(swapsSides ? height : width, swapsSides ? width : height);
        if (! turned.isValid())
            return false;

        for (int y = 0; y < height; ++y)
        {
            const uint8_t* row = mask.getRowPointer(y);
            for (int x = 0; x < width; ++x)
            {
                // Each source pixel is sent to its turned place. In a mask 3 wide and 2 high,
                // pixel (0, 0) goes to (1, 0), the top right, for a quarter turn, to (2, 1) for a
                // half turn and to (0, 2), the bottom left, for three quarters.
                int tx = 0, ty = 0;
                switch (turn)
                {
                    case Turn::quarter:       tx = height - 1 - y; ty = x; break;
                    case Turn::half:          tx = width - 1 - x;  ty = height - 1 - y; break;
                    case Turn::threeQuarters: tx = y;              ty = width - 1 - x; break;
                }
                turned.getRowPointer(ty)[tx] = row[x];
            }
        }

        // The turned mask takes the old bytes with it when it goes.
        std::swap(mask.pixels, turned.pixels);
        std::swap(mask.width, turned.width);
        std::swap(mask.height, turned.height);
        return true;
    }
}

bool SxImageAlphaByte::rotate90() { return turnMask(*this, Turn::quarter); }
bool SxImageAlphaByte::rotate180() { return turnMask(*this, Turn::half); }
bool SxImageAlphaByte::rotate270() { return turnMask(*this, Turn::threeQuarters); }

void SxImageAlphaByte::drawThickLine(const SxPoint& from, const SxPoint& to, uint8_t value, float lineWidth) noexcept
{
    if (pixels == nullptr || ! from.isFinite() || ! to.isFinite() || ! std::isfinite(lineWidth))
        return;

    // Width 1 is handed to the plain line routine, so the walk below serves only the other widths.
    if (lineWidth == 1.0f)
    {
        drawLine(from, to, value);
        return;
    }

    // A line wider than the mask's diagonal covers every pixel it can reach;
    // capping the width keeps the walk bounded by the mask's size.
    const double span = (double) width + (double) height + 4.0;
    const double wd = std::min(((double) lineWidth + 1.0) / 2.0, span);

    // Endpoints far outside are brought in to the mask grown by the half
    // width, so the walk covers only the part that can touch the mask.
    double ax = from.x, ay = from.y, bx = to.x, by = to.y;
    const double margin = wd + 2.0;
    const double loX = -margin, loY = -margin, hiX = width - 1 + margin, hiY = height - 1 + margin;
    auto outside = [&](double x, double y) { return x < loX || x > hiX || y < loY || y > hiY; };
    // Clipping is done only when an end lies outside the grown box, so other lines keep their
    // exact end points.
    if (outside(ax, ay) || outside(bx, by))
        if (! clipSegment(ax, ay, bx, by, loX, loY, hiX, hiY))
            return;

    long long x0 = (long long) ax, y0 = (long long) ay;
    const long long x1 = (long long) bx, y1 = (long long) by;
    const long long dx = std::llabs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const long long dy = std::llabs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    long long err = dx - dy;
    // The line's length in pixels. Dividing an error term by it gives a distance from the ideal
    // line; a line of one point uses 1 to avoid dividing by zero.
    const float ed = dx + dy == 0 ? 1.0f : std::sqrt((float) dx * (float) dx + (float) dy * (float) dy);
    const float halfWidth = (float) wd;

    // Sets the pixel unless its intensity (255 = outside the line) truncates to 255.
    auto plot = [&](long long x, long long y, long long e)
    {
        // Nothing is blended: a pixel gets the full value or stays. With halfWidth 2, a distance
        // of 1 gives 0 and is written, while a distance of 2 gives 255 and is skipped.
        const float intensity = std::max(0.0f, 255.0f * ((float) std::llabs(e) / ed - halfWidth + 1.0f));
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        if (intensity < 256.0f && (int) intensity == 255)
            return;
        pixels[(size_t) y * (size_t) width + (size_t) x] = value;
    };

    const float reach = ed * halfWidth;
    for (;;)
    {
        plot(x0, y0, err - dx + dy);
        long long e2 = err;
        const long long x2 = x0;
        if (2 * e2 >= -dx)
        {
            long long y2 = y0;
            // Before the walk moves to the next column, this widens the line vertically from the
            // current pixel. From (0, 5) to (10, 5) with lineWidth 3, reach is 20 and e2 starts at
            // 10, so row 4 is plotted; e2 then becomes 20 and the run ends.
            for (e2 += dy; (float) e2 < reach && (y1 != y2 || dx > dy); e2 += dx)
                plot(x0, y2 += sy, e2);
            // Tested after the widening run, so the last column gets its run too.
            if (x0 == x1)
                break;
            // The run above used e2 up, so it is reloaded with the error from before this step,
            // which the row test below needs.
            e2 = err;
            err -= dy;
            x0 += sx;
        }
        if (2 * e2 <= dy)
        {
            // Widens sideways from x2, the column before this pass's step, because x0 may already
            // have moved on.
            long long xx = x2;
            for (e2 = dx - e2; (float) e2 < reach && (x1 != xx || dx < dy); e2 += dy)
                plot(xx += sx, y0, e2);
            if (y0 == y1)
                break;
            err += dx;
            y0 += sy;
        }
    }
}

void SxImageAlphaByte::setFromGrey(const SxImageRgbaBytes& image)
{
    SxImageAlphaByte grey(image.width, image.height);
    if (! grey.isValid())
    {
        // On failure the old pixels leave with the temporary and this mask ends up empty, not with
        // its former content.
        std::swap(pixels, grey.pixels);
        width = height = 0;
        return;
    }

    for (int y = 0; y < image.height; ++y)
    {
        const uint8_t* source = image.getRow(y);
        uint8_t* destination = grey.getRowPointer(y);
        // Byte 0, the alpha, plays no part. The mean is cut to a whole number: 10, 20 and 31 give
        // 61 / 3 = 20.
        for (int x = 0; x < image.width; ++x, source += 4)
            destination[x] = (uint8_t) ((source[1] + source[2] + source[3]) / 3);
    }

    std::swap(pixels, grey.pixels);
    width = grey.width;
    height = grey.height;
}

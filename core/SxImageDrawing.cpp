#include "SxImageAlphaByte.h"
#include "SxImageRgbaBytes.h"
#include "SxPixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // Endpoints are truncated; the walk visits only the part of the line's
    // bounding box inside the w x h raster, so far-out coordinates cost no
    // more than the raster's size. Products are taken in 64 bits.
    template <typename Put>
    void walkLine(int w, int h, const SxPoint& from, const SxPoint& to, Put&& put) noexcept
    {
        if (w <= 0 || h <= 0 || ! from.isFinite() || ! to.isFinite())
            return;

        auto toIndex = [](float v) { return (long long) std::clamp(v, -1.0e9f, 1.0e9f); };
        const long long x0 = toIndex(from.x), y0 = toIndex(from.y);
        const long long x1 = toIndex(to.x), y1 = toIndex(to.y);

        if (x0 == x1 && y0 == y1)
        {
            if (from.x >= 0.0f && from.y >= 0.0f && from.x < (float) w && from.y < (float) h)
                put(x0, y0);
            return;
        }

        const long long firstColumn = std::max(std::min(x0, x1), 0LL);
        const long long lastColumn = std::min(std::max(x0, x1), (long long) w - 1);
        const long long firstRow = std::max(std::min(y0, y1), 0LL);
        const long long lastRow = std::min(std::max(y0, y1), (long long) h - 1);
        const long long dx = x1 - x0, dy = y1 - y0;

        if (std::llabs(dx) < std::llabs(dy))
        {
            for (long long row = firstRow; row <= lastRow; ++row)
            {
                const long long column = x0 + ((row - y0) * dx) / dy;
                if (column >= firstColumn && column <= lastColumn)
                    put(column, row);
            }
            return;
        }

        for (long long column = firstColumn; column <= lastColumn; ++column)
        {
            const long long row = y0 + ((column - x0) * dy) / dx;
            if (row >= firstRow && row <= lastRow)
                put(column, row);
        }
    }

    long long integerSquareRoot(long long n) noexcept
    {
        if (n <= 0)
            return 0;
        long long s = (long long) std::sqrt((double) n);
        while (s > 0 && s * s > n)
            --s;
        while ((s + 1) * (s + 1) <= n)
            ++s;
        return s;
    }

    // The midpoint circle walk of radius r in closed form: the walk steps
    // x = 1 .. lastStep(), and at step x its y is yAt(x), exactly as the
    // incremental walk (x = 0, y = r, f = 1 - r, g = -2r; while x < y ...)
    // would give. Being able to jump to any step lets the drawing visit only
    // the steps that land inside the raster.
    class MidpointCircle
    {
    public:
        explicit MidpointCircle(long long radius) noexcept : r(radius)
        {
            if (r <= 0)
                return;

            // The walk continues past step k while k < y(k); y(k) = g(k) there.
            long long lo = 0, hi = r;
            while (lo < hi)
            {
                const long long mid = (lo + hi + 1) / 2;
                if (mid < g(mid))
                    lo = mid;
                else
                    hi = mid - 1;
            }
            xEnd = lo + 1;
            // The last step may lag the curve by one row: y moves at most one a step.
            yEnd = std::max(g(xEnd), g(lo) - 1);
        }

        long long lastStep() const noexcept { return xEnd; }
        long long yAt(long long x) const noexcept { return x == xEnd ? yEnd : g(x); }

        // The last step whose y is at least y (0 when there is none).
        long long lastStepWithYAtLeast(long long y) const noexcept
        {
            if (xEnd < 1 || yAt(1) < y)
                return 0;
            long long lo = 1, hi = xEnd;
            while (lo < hi)
            {
                const long long mid = (lo + hi + 1) / 2;
                if (yAt(mid) >= y)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            return lo;
        }

    private:
        static constexpr long long none = -(1LL << 62);

        // The largest y with y (y - 1) < r^2 - x^2: the row the walk chooses
        // while its slope stays below one (g(0) = r).
        long long g(long long x) const noexcept
        {
            if (x == 0)
                return r;
            const long long t = r * r - x * x;
            if (t <= 0)
                return none;
            long long y = (1 + integerSquareRoot(1 + 4 * t)) / 2 + 1;
            while (y * y - y >= t)
                --y;
            return y;
        }

        long long r = 0;
        long long xEnd = 0;
        long long yEnd = 0;
    };

    // Circles of a larger radius, or centred farther out, draw nothing.
    constexpr float circleLimit = (float) (1 << 30);

    struct CircleSetup
    {
        bool visible = false;
        float cx = 0, cy = 0;
        long long r = 0;
    };

    CircleSetup setUpCircle(const SxPoint& centre, float radius, int w, int h) noexcept
    {
        CircleSetup c;
        if (w <= 0 || h <= 0 || ! centre.isFinite() || ! std::isfinite(radius))
            return c;
        if (std::abs(radius) > circleLimit || std::abs(centre.x) > 2 * circleLimit || std::abs(centre.y) > 2 * circleLimit)
            return c;

        c.cx = centre.x;
        c.cy = centre.y;
        c.r = (long long) radius;
        const float reach = (float) std::llabs(c.r) + 2.0f;
        c.visible = c.cx + reach >= 0.0f && c.cx - reach <= (float) w && c.cy + reach >= 0.0f && c.cy - reach <= (float) h;
        return c;
    }

    // The steps x in 1..last for which trunc(centre + sign x x) may fall in
    // 0..size-1 (a little wider, to allow for float rounding).
    void stepRangeFor(float centre, int sign, int size, long long last, long long& first, long long& end) noexcept
    {
        const double margin = 2.0 + (std::abs((double) centre) + (double) last) * 1.0e-6;
        double lo, hi;
        if (sign > 0)
        {
            lo = -1.0 - centre;
            hi = (double) size - centre;
        }
        else
        {
            lo = centre - (double) size;
            hi = centre + 1.0;
        }
        first = std::max<long long>(1, (long long) std::floor(lo - margin));
        end = std::min<long long>(last, (long long) std::ceil(hi + margin));
    }

    // The union of horizontal spans per row, each span plotted as the line
    // walk would plot it, for the rows first..first + rows - 1.
    class RowSpans
    {
    public:
        RowSpans(int w, int h, long long firstRow, long long lastRow)
            : width(w), height(h), first(std::max(firstRow, 0LL))
        {
            const long long last = std::min(lastRow, (long long) h - 1);
            if (last >= first)
            {
                lefts.assign((size_t) (last - first + 1), (long long) w);
                rights.assign((size_t) (last - first + 1), -1);
            }
        }

        // The line from (ax, y) to (bx, y).
        void add(float ax, float y, float bx) noexcept
        {
            const long long row = (long long) y, x0 = (long long) ax, x1 = (long long) bx;
            if (x0 == x1)
            {
                if (ax >= 0.0f && y >= 0.0f && ax < (float) width && y < (float) height)
                    widen(row, x0, x0);
                return;
            }
            widen(row, std::max(std::min(x0, x1), 0LL), std::min(std::max(x0, x1), (long long) width - 1));
        }

        template <typename Fill>
        void forEach(Fill&& fill) const
        {
            for (size_t i = 0; i < lefts.size(); ++i)
                if (rights[i] >= lefts[i])
                    fill(first + (long long) i, lefts[i], rights[i]);
        }

    private:
        void widen(long long row, long long left, long long right) noexcept
        {
            if (row < first || row >= first + (long long) lefts.size() || right < left)
                return;
            const size_t i = (size_t) (row - first);
            lefts[i] = std::min(lefts[i], left);
            rights[i] = std::max(rights[i], right);
        }

        int width, height;
        long long first;
        std::vector<long long> lefts, rights;
    };
}

void SxImageRgbaBytes::drawLine(const SxPoint& from, const SxPoint& to, uint32_t value) noexcept
{
    if (pixels == nullptr)
        return;
    walkLine(width, height, from, to, [this, value](long long x, long long y)
    {
        storePixelWord(getRow((int) y) + (size_t) x * 4, value);
    });
}

void SxImageRgbaBytes::drawCircle(const SxPoint& centre, float radius, uint32_t value) noexcept
{
    if (pixels == nullptr)
        return;
    const CircleSetup c = setUpCircle(centre, radius, width, height);
    if (! c.visible)
        return;

    auto plot = [this, value](float x, float y)
    {
        const long long column = (long long) x, row = (long long) y;
        if (column >= 0 && row >= 0 && column < width && row < height)
            storePixelWord(getRow((int) row) + (size_t) column * 4, value);
    };

    const float r = (float) c.r;
    plot(c.cx, c.cy + r);
    plot(c.cx, c.cy - r);
    plot(c.cx + r, c.cy);
    plot(c.cx - r, c.cy);

    const MidpointCircle walk(c.r);
    const long long last = walk.lastStep();
    for (int sign : { 1, -1 })
    {
        long long first, end;
        // Steps whose column is cx +- x.
        stepRangeFor(c.cx, sign, width, last, first, end);
        for (long long x = first; x <= end; ++x)
        {
            const float fx = c.cx + (float) (sign * x), fy = (float) walk.yAt(x);
            plot(fx, c.cy + fy);
            plot(fx, c.cy - fy);
        }
        // Steps whose row is cy +- x.
        stepRangeFor(c.cy, sign, height, last, first, end);
        for (long long x = first; x <= end; ++x)
        {
            const float fy = c.cy + (float) (sign * x), fx = (float) walk.yAt(x);
            plot(c.cx + fx, fy);
            plot(c.cx - fx, fy);
        }
    }
}

void SxImageRgbaBytes::fillCircle(const SxPoint& centre, float radius, uint32_t value) noexcept
{
    if (pixels == nullptr)
        return;
    const CircleSetup c = setUpCircle(centre, radius, width, height);
    if (! c.visible)
        return;

    const float r = (float) c.r;
    drawLine({ c.cx, c.cy - r }, { c.cx, c.cy + r }, value);

    const long long reach = std::llabs(c.r) + 2;
    RowSpans spans(width, height, (long long) std::floor(c.cy) - reach, (long long) std::ceil(c.cy) + reach);
    spans.add(c.cx - r, c.cy, c.cx + r);

    const MidpointCircle walk(c.r);
    const long long last = walk.lastStep();
    for (int sign : { 1, -1 })
    {
        // Spans on the rows cy +- x, half as wide as that step's y.
        long long first, end;
        stepRangeFor(c.cy, sign, height, last, first, end);
        for (long long x = first; x <= end; ++x)
        {
            const float halfWidth = (float) walk.yAt(x), y = c.cy + (float) (sign * x);
            spans.add(c.cx - halfWidth, y, c.cx + halfWidth);
        }

        // Spans on the rows cy +- y, half as wide as the step: of the steps
        // sharing one y the last is the widest and covers the others.
        if (last < 1)
            continue;
        const long long lowestY = walk.yAt(last), highestY = walk.yAt(1);
        stepRangeFor(c.cy, sign, height, highestY, first, end);
        first = std::max(first, lowestY);
        for (long long y = first; y <= end; ++y)
        {
            const long long x = walk.lastStepWithYAtLeast(y);
            if (x < 1 || walk.yAt(x) != y)
                continue;
            spans.add(c.cx - (float) x, c.cy + (float) (sign * y), c.cx + (float) x);
        }
    }

    spans.forEach([this, value](long long row, long long left, long long right)
    {
        uint8_t* p = getRow((int) row);
        for (long long x = left; x <= right; ++x)
            storePixelWord(p + (size_t) x * 4, value);
    });
}

// --- Rounded rectangles ---------------------------------------------------------

namespace
{
    // The part of a raster that a rectangle and its antialiased edge can touch.
    struct PaintRegion
    {
        int left = 0, top = 0, width = 0, height = 0;
        bool isEmpty() const noexcept { return width <= 0 || height <= 0; }
    };

    bool usableRoundedRect(const SxRect& rect, float cornerSize, float thickness) noexcept
    {
        return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right)
            && std::isfinite(rect.bottom) && std::isfinite(cornerSize) && std::isfinite(thickness)
            && rect.right - rect.left + 1.0f > 0.0f && rect.bottom - rect.top + 1.0f > 0.0f;
    }

    PaintRegion regionFor(const SxRect& rect, float thickness, int w, int h) noexcept
    {
        const double margin = std::ceil(std::max(0.0f, thickness)) + 2.0;
        const double left = std::max(std::floor((double) rect.left) - margin, 0.0);
        const double top = std::max(std::floor((double) rect.top) - margin, 0.0);
        const double right = std::min(std::ceil((double) rect.right) + 1.0 + margin, (double) w - 1);
        const double bottom = std::min(std::ceil((double) rect.bottom) + 1.0 + margin, (double) h - 1);
        PaintRegion region;
        if (right < left || bottom < top)
            return region;
        region.left = (int) left;
        region.top = (int) top;
        region.width = (int) right - region.left + 1;
        region.height = (int) bottom - region.top + 1;
        return region;
    }

    // rect's left and top are the drawing origin; it spans right - left + 1
    // by bottom - top + 1 pixels, so integral bounds fill whole pixels.
    void paintRoundedRect(juce::Image& image, const PaintRegion& region, const SxRect& rect, juce::Colour fill,
                          juce::Colour outline, float cornerSize, float thickness)
    {
        thickness = std::max(0.0f, thickness);
        juce::Graphics g(image);
        g.setOrigin({ -region.left, -region.top });

        const float w = rect.right - rect.left + 1.0f, h = rect.bottom - rect.top + 1.0f;
        if (cornerSize > 0.0f)
        {
            const juce::Rectangle<float> inner(rect.left + thickness * 0.5f, rect.top + thickness * 0.5f,
                                               std::max(0.0f, w - thickness), std::max(0.0f, h - thickness));
            g.setColour(fill);
            g.fillRoundedRectangle(inner, cornerSize);
            g.setColour(outline);
            g.drawRoundedRectangle(inner, cornerSize, thickness);
            return;
        }

        const juce::Rectangle<float> whole(rect.left, rect.top, w, h);
        g.setColour(fill);
        g.fillRect(whole);
        g.setColour(outline);
        g.drawRect(whole, thickness);
    }

    juce::Colour colourFromPacked(uint32_t packed) noexcept
    {
        return juce::Colour((uint8_t) (packed >> 8), (uint8_t) (packed >> 16), (uint8_t) (packed >> 24),
                            (uint8_t) packed);
    }

    // Draws through a framework image of the region: load(x, y) gives the
    // premultiplied pixel to start from, store(x, y, colour) takes back every
    // pixel the drawing changed. Untouched pixels are never written back, so
    // they keep their exact bytes.
    template <typename Load, typename Store>
    void drawThroughFramework(const PaintRegion& region, const SxRect& rect, juce::Colour fill, juce::Colour outline,
                              float cornerSize, float thickness, Load&& load, Store&& store)
    {
        juce::Image image(juce::Image::ARGB, region.width, region.height, false, juce::SoftwareImageType());
        std::vector<uint32_t> before((size_t) region.width * (size_t) region.height);
        {
            juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < region.height; ++y)
                for (int x = 0; x < region.width; ++x)
                {
                    auto* p = reinterpret_cast<juce::PixelARGB*>(data.getPixelPointer(x, y));
                    *p = load(region.left + x, region.top + y);
                    before[(size_t) y * region.width + x] = p->getNativeARGB();
                }
        }

        paintRoundedRect(image, region, rect, fill, outline, cornerSize, thickness);

        juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < region.height; ++y)
            for (int x = 0; x < region.width; ++x)
            {
                const auto* p = reinterpret_cast<const juce::PixelARGB*>(data.getPixelPointer(x, y));
                if (p->getNativeARGB() != before[(size_t) y * region.width + x])
                    store(region.left + x, region.top + y, data.getPixelColour(x, y));
            }
    }
}

void SxImageRgbaBytes::drawRoundedRect(const SxRect& rect, uint32_t fillColour, uint32_t outlineColour,
                                       float cornerSize, float lineThickness)
{
    if (pixels == nullptr || ! usableRoundedRect(rect, cornerSize, lineThickness))
        return;
    const PaintRegion region = regionFor(rect, lineThickness, width, height);
    if (region.isEmpty())
        return;

    auto load = [this](int x, int y)
    {
        const uint8_t* s = getRow(y) + (size_t) x * 4;
        const float alpha = (float) s[0] / 255.0f;
        juce::PixelARGB p;
        p.setARGB(s[0], (uint8_t) ((float) s[1] * alpha), (uint8_t) ((float) s[2] * alpha),
                  (uint8_t) ((float) s[3] * alpha));
        return p;
    };
    auto store = [this](int x, int y, juce::Colour c)
    {
        uint8_t* d = getRow(y) + (size_t) x * 4;
        d[0] = c.getAlpha();
        d[1] = c.getRed();
        d[2] = c.getGreen();
        d[3] = c.getBlue();
    };
    drawThroughFramework(region, rect, colourFromPacked(fillColour), colourFromPacked(outlineColour), cornerSize,
                         lineThickness, load, store);
}

void SxImageAlphaByte::drawRoundedRect(const SxRect& rect, uint8_t fillGrey, uint8_t outlineGrey, float cornerSize,
                                       float lineThickness)
{
    if (pixels == nullptr || ! usableRoundedRect(rect, cornerSize, lineThickness))
        return;
    const PaintRegion region = regionFor(rect, lineThickness, width, height);
    if (region.isEmpty())
        return;

    auto load = [this](int x, int y)
    {
        const uint8_t v = getRowPointer(y)[x];
        juce::PixelARGB p;
        p.setARGB(255, v, v, v);
        return p;
    };
    auto store = [this](int x, int y, juce::Colour c) { getRowPointer(y)[x] = c.getRed(); };
    drawThroughFramework(region, rect, juce::Colour(fillGrey, fillGrey, fillGrey),
                         juce::Colour(outlineGrey, outlineGrey, outlineGrey), cornerSize, lineThickness, load, store);
}

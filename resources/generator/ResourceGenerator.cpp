// Build-time generator of the program's embedded resources.
//
// It draws every interface image named in the art list, the 200 x 200
// thumbnail of every built-in preset and the application icon in code,
// encodes them as PNG or JPEG, turns each preset source file into a "VER2"
// settings stream, and writes one C++ file of constant byte tables.
//
//   resource_generator <art list> <preset folder> <output .cpp>
//   resource_generator --thumbnail-start-values
//
// The second form prints, one "key value" line each, the effect settings a
// thumbnail is drawn with when its preset file names none of them: the
// effect's start values, taken from the effect's own parameter table.
//
// Art list lines: name width height png|jpg style [arguments...]; "#" starts
// a comment. Preset files: "<NN> <name>.preset", one "key = value" per line,
// written in file order.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "layers/effect/TessarynParameters.h"

namespace
{
    //==========================================================================
    // Colours and a small anti-aliased rasteriser.

    struct Colour
    {
        float r = 0, g = 0, b = 0, a = 1;
    };

    Colour mix(const Colour& x, const Colour& y, float t)
    {
        return { x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t };
    }

    Colour lighter(const Colour& c, float amount) { return mix(c, { 1, 1, 1, c.a }, amount); }
    Colour darker(const Colour& c, float amount) { return mix(c, { 0, 0, 0, c.a }, amount); }
    Colour withAlpha(Colour c, float a) { c.a = a; return c; }

    Colour parseColour(const std::string& text)
    {
        Colour c;
        unsigned value = 0;
        std::stringstream in;
        in << std::hex << text;
        in >> value;
        if (text.size() == 8)
        {
            c.r = ((value >> 24) & 255) / 255.0f;
            c.g = ((value >> 16) & 255) / 255.0f;
            c.b = ((value >> 8) & 255) / 255.0f;
            c.a = (value & 255) / 255.0f;
        }
        else
        {
            c.r = ((value >> 16) & 255) / 255.0f;
            c.g = ((value >> 8) & 255) / 255.0f;
            c.b = (value & 255) / 255.0f;
        }
        return c;
    }

    float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

    // Premultiplied float RGBA.
    struct Canvas
    {
        int width, height;
        std::vector<float> pixels;

        Canvas(int w, int h) : width(w), height(h), pixels((size_t) w * (size_t) h * 4, 0.0f) {}

        void blend(int x, int y, const Colour& c, float coverage)
        {
            const float a = clamp01(c.a * coverage);
            if (a <= 0)
                return;
            float* p = &pixels[((size_t) y * (size_t) width + (size_t) x) * 4];
            p[0] = c.r * a + p[0] * (1 - a);
            p[1] = c.g * a + p[1] * (1 - a);
            p[2] = c.b * a + p[2] * (1 - a);
            p[3] = a + p[3] * (1 - a);
        }
    };

    using Shape = std::function<float(float, float)>; // signed distance in pixels, negative inside
    using Paint = std::function<Colour(float, float)>;

    Paint solid(const Colour& c)
    {
        return [c](float, float) { return c; };
    }

    Paint verticalGradient(const Colour& top, const Colour& bottom, float y0, float y1)
    {
        return [=](float, float y) { return mix(top, bottom, clamp01((y - y0) / std::max(1.0f, y1 - y0))); };
    }

    // softness widens the edge ramp (1 = one pixel of anti-aliasing).
    void fill(Canvas& canvas, const Shape& shape, const Paint& paint, float softness = 1.0f)
    {
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
            {
                const float px = x + 0.5f, py = y + 0.5f;
                const float coverage = clamp01(0.5f - shape(px, py) / softness);
                if (coverage > 0)
                    canvas.blend(x, y, paint(px, py), coverage);
            }
    }

    Shape roundRect(float left, float top, float right, float bottom, float radius)
    {
        const float cx = (left + right) / 2, cy = (top + bottom) / 2;
        const float hw = (right - left) / 2, hh = (bottom - top) / 2;
        radius = std::min(radius, std::min(hw, hh));
        return [=](float x, float y)
        {
            const float qx = std::fabs(x - cx) - (hw - radius);
            const float qy = std::fabs(y - cy) - (hh - radius);
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
        };
    }

    Shape circle(float cx, float cy, float radius)
    {
        return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
    }

    Shape ring(float cx, float cy, float radius, float thickness)
    {
        return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - radius) - thickness / 2; };
    }

    Shape segment(float ax, float ay, float bx, float by, float thickness)
    {
        return [=](float x, float y)
        {
            const float dx = bx - ax, dy = by - ay;
            const float length2 = dx * dx + dy * dy;
            const float t = length2 > 0 ? clamp01(((x - ax) * dx + (y - ay) * dy) / length2) : 0.0f;
            return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) - thickness / 2;
        };
    }

    struct Point
    {
        float x, y;
    };

    // Any simple polygon: even-odd inside test and the distance to the edges.
    Shape polygon(std::vector<Point> points)
    {
        return [points](float x, float y)
        {
            float best = 1e9f;
            bool inside = false;
            for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
            {
                const Point& a = points[j];
                const Point& b = points[i];
                if (((b.y > y) != (a.y > y)) && (x < (a.x - b.x) * (y - b.y) / (a.y - b.y) + b.x))
                    inside = ! inside;
                const float dx = b.x - a.x, dy = b.y - a.y;
                const float length2 = dx * dx + dy * dy;
                const float t = length2 > 0 ? clamp01(((x - a.x) * dx + (y - a.y) * dy) / length2) : 0.0f;
                best = std::min(best, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
            }
            return inside ? -best : best;
        };
    }

    Shape unite(Shape a, Shape b)
    {
        return [a, b](float x, float y) { return std::min(a(x, y), b(x, y)); };
    }

    Shape subtract(Shape a, Shape b)
    {
        return [a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); };
    }

    std::vector<Point> starPoints(float cx, float cy, float outer, float inner)
    {
        std::vector<Point> points;
        for (int i = 0; i < 10; ++i)
        {
            const float angle = (float) (-M_PI / 2 + i * M_PI / 5);
            const float r = (i % 2 == 0) ? outer : inner;
            points.push_back({ cx + r * std::cos(angle), cy + r * std::sin(angle) });
        }
        return points;
    }

    // Deterministic noise for the photographic pictures.
    struct Random
    {
        uint32_t state;
        explicit Random(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
        float next()
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return (state & 0xffffff) / (float) 0x1000000;
        }
    };

    float hashNoise(int x, int y, uint32_t seed)
    {
        uint32_t h = (uint32_t) x * 374761393u + (uint32_t) y * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return ((h ^ (h >> 16)) & 0xffff) / 65535.0f;
    }

    float smoothNoise(float x, float y, uint32_t seed)
    {
        const int ix = (int) std::floor(x), iy = (int) std::floor(y);
        const float fx = x - ix, fy = y - iy;
        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const float a = hashNoise(ix, iy, seed), b = hashNoise(ix + 1, iy, seed);
        const float c = hashNoise(ix, iy + 1, seed), d = hashNoise(ix + 1, iy + 1, seed);
        return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
    }

    float fractalNoise(float x, float y, uint32_t seed)
    {
        float sum = 0, amplitude = 0.5f, frequency = 1;
        for (int octave = 0; octave < 4; ++octave)
        {
            sum += amplitude * smoothNoise(x * frequency, y * frequency, seed + (uint32_t) octave);
            frequency *= 2;
            amplitude *= 0.5f;
        }
        return sum;
    }

    // A landscape: sky, sun, hills and a textured foreground.
    void drawPhoto(Canvas& canvas, uint32_t seed)
    {
        Random random(seed);
        const float w = (float) canvas.width, h = (float) canvas.height;
        const Colour skyTop = mix({ 0.20f, 0.40f, 0.75f }, { 0.85f, 0.45f, 0.30f }, random.next() * 0.6f);
        const Colour skyBottom = lighter(skyTop, 0.55f);
        const Colour hillNear = mix({ 0.18f, 0.42f, 0.16f }, { 0.55f, 0.45f, 0.20f }, random.next());
        const Colour hillFar = mix(hillNear, skyBottom, 0.55f);
        const float sunX = w * (0.2f + 0.6f * random.next()), sunY = h * (0.15f + 0.2f * random.next());
        const float sunR = std::min(w, h) * 0.08f;
        const float farBase = h * (0.45f + 0.1f * random.next()), nearBase = h * (0.62f + 0.1f * random.next());
        const float scale = 6.0f / std::max(w, h);

        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
            {
                const float fx = (float) x, fy = (float) y;
                Colour c = mix(skyTop, skyBottom, fy / h);
                const float sunDistance = std::hypot(fx - sunX, fy - sunY);
                c = mix(c, { 1.0f, 0.95f, 0.75f }, clamp01(1.4f - sunDistance / sunR) * 0.9f);
                c = mix(c, lighter(c, 0.6f), clamp01(fractalNoise(fx * scale * 2, fy * scale * 6, seed) - 0.45f));

                const float far = farBase + (fractalNoise(fx * scale, 0.5f, seed + 7) - 0.5f) * h * 0.25f;
                if (fy > far)
                    c = mix(hillFar, darker(hillFar, 0.25f), clamp01((fy - far) / (h * 0.3f)));

                const float near = nearBase + (fractalNoise(fx * scale * 1.5f, 2.5f, seed + 11) - 0.5f) * h * 0.2f;
                if (fy > near)
                {
                    const float texture = fractalNoise(fx * scale * 12, fy * scale * 12, seed + 3);
                    c = mix(hillNear, darker(hillNear, 0.5f), clamp01((fy - near) / (h * 0.4f)));
                    c = mix(c, lighter(c, 0.35f), texture * 0.6f);
                }
                canvas.blend(x, y, c, 1.0f);
            }
    }

    // A tips page of the selective mask: a photo with a round subject, keep
    // strokes across it (step 1), a remove stroke around it (step 2), and the
    // subject tinted blue as the selection (step 3).
    void drawMaskTip(Canvas& canvas, uint32_t seed, int step)
    {
        drawPhoto(canvas, seed);
        const float w = (float) canvas.width, h = (float) canvas.height, s = std::min(w, h);
        const float cx = w * 0.5f, cy = h * 0.55f, r = s * 0.28f, t = s * 0.035f;
        const auto subject = circle(cx, cy, r);
        fill(canvas, subject, verticalGradient({ 0.90f, 0.62f, 0.30f }, { 0.62f, 0.36f, 0.16f }, cy - r, cy + r), 2.0f);
        if (step >= 3)
            fill(canvas, subject, solid({ 0.0f, 0.0f, 1.0f, 0.65f }), 2.0f);
        fill(canvas, unite(segment(cx - r * 0.5f, cy - r * 0.2f, cx + r * 0.45f, cy - r * 0.3f, t),
                           segment(cx - r * 0.35f, cy + r * 0.35f, cx + r * 0.4f, cy + r * 0.3f, t)),
             solid({ 0.0f, 1.0f, 0.0f, 0.5f }));
        if (step >= 2)
            fill(canvas, ring(cx, cy, r * 1.35f, t), solid({ 1.0f, 0.0f, 0.0f, 0.5f }));
    }

    //==========================================================================
    // Interface art styles.

    struct ArtItem
    {
        std::string name;
        int width = 0, height = 0;
        bool jpeg = false;
        std::string style;
        std::vector<std::string> args;
    };

    std::string argument(const ArtItem& item, size_t index, const std::string& fallback)
    {
        return index < item.args.size() ? item.args[index] : fallback;
    }

    Colour colourArgument(const ArtItem& item, size_t index, const std::string& fallback)
    {
        return parseColour(argument(item, index, fallback));
    }

    // One piece of a horizontal pill: "left" and "right" round one end each.
    void drawPillPiece(Canvas& canvas, const std::string& piece, const Colour& colour)
    {
        const float w = (float) canvas.width, h = (float) canvas.height;
        const float inset = std::max(1.0f, h * 0.06f);
        const float radius = h / 2 - inset;
        float left = 0, right = w;
        if (piece == "left")
            left = inset, right = w + radius * 2;
        else if (piece == "right")
            left = -radius * 2, right = w - inset;
        else
            left = -radius * 2, right = w + radius * 2;

        const auto body = roundRect(left, inset, right, h - inset, radius);
        fill(canvas, body, verticalGradient(lighter(colour, 0.25f), darker(colour, 0.2f), inset, h - inset));
        fill(canvas, [body](float x, float y) { return std::fabs(body(x, y) + 0.75f) - 0.75f; },
             solid(withAlpha(darker(colour, 0.45f), 0.8f)));
    }

    void drawButton(Canvas& canvas, const Colour& colour, bool pressed)
    {
        const float w = (float) canvas.width, h = (float) canvas.height;
        const float inset = std::max(1.0f, std::min(w, h) * 0.05f);
        const auto body = roundRect(inset, inset, w - inset, h - inset, std::min(w, h) * 0.22f);
        const Colour top = pressed ? darker(colour, 0.2f) : lighter(colour, 0.25f);
        const Colour bottom = pressed ? darker(colour, 0.05f) : darker(colour, 0.2f);
        fill(canvas, body, verticalGradient(top, bottom, inset, h - inset));
        fill(canvas, [body](float x, float y) { return std::fabs(body(x, y) + 0.75f) - 0.75f; },
             solid(withAlpha(darker(colour, 0.5f), 0.9f)));
    }

    void drawChevron(Canvas& canvas, char direction, const Colour& colour, float cx, float cy, float size)
    {
        const float s = size * 0.22f, t = std::max(1.5f, size * 0.09f);
        Point a, b, c;
        switch (direction)
        {
            case 'l': a = { cx + s * 0.5f, cy - s }; b = { cx - s * 0.5f, cy }; c = { cx + s * 0.5f, cy + s }; break;
            case 'u': a = { cx - s, cy + s * 0.5f }; b = { cx, cy - s * 0.5f }; c = { cx + s, cy + s * 0.5f }; break;
            case 'd': a = { cx - s, cy - s * 0.5f }; b = { cx, cy + s * 0.5f }; c = { cx + s, cy - s * 0.5f }; break;
            default:  a = { cx - s * 0.5f, cy - s }; b = { cx + s * 0.5f, cy }; c = { cx - s * 0.5f, cy + s }; break;
        }
        fill(canvas, unite(segment(a.x, a.y, b.x, b.y, t), segment(b.x, b.y, c.x, c.y, t)), solid(colour));
    }

    // Simple pictograms centred in the canvas.
    void drawGlyph(Canvas& canvas, const std::string& glyph, const Colour& colour)
    {
        const float w = (float) canvas.width, h = (float) canvas.height;
        const float cx = w / 2, cy = h / 2, s = std::min(w, h) / 2;
        const float t = std::max(1.5f, s * 0.14f);
        const Paint paint = solid(colour);

        if (glyph == "plus" || glyph == "add")
            fill(canvas, unite(segment(cx - s * 0.5f, cy, cx + s * 0.5f, cy, t), segment(cx, cy - s * 0.5f, cx, cy + s * 0.5f, t)), paint);
        else if (glyph == "minus")
            fill(canvas, segment(cx - s * 0.5f, cy, cx + s * 0.5f, cy, t), paint);
        else if (glyph == "cross")
            fill(canvas, unite(segment(cx - s * 0.4f, cy - s * 0.4f, cx + s * 0.4f, cy + s * 0.4f, t),
                               segment(cx - s * 0.4f, cy + s * 0.4f, cx + s * 0.4f, cy - s * 0.4f, t)), paint);
        else if (glyph == "check")
            fill(canvas, unite(segment(cx - s * 0.5f, cy, cx - s * 0.12f, cy + s * 0.4f, t),
                               segment(cx - s * 0.12f, cy + s * 0.4f, cx + s * 0.55f, cy - s * 0.45f, t)), paint);
        else if (glyph == "home")
            fill(canvas, unite(polygon({ { cx, cy - s * 0.65f }, { cx + s * 0.65f, cy - s * 0.05f }, { cx - s * 0.65f, cy - s * 0.05f } }),
                               subtract(roundRect(cx - s * 0.45f, cy - s * 0.1f, cx + s * 0.45f, cy + s * 0.6f, s * 0.05f),
                                        roundRect(cx - s * 0.12f, cy + s * 0.2f, cx + s * 0.12f, cy + s * 0.7f, 1))), paint);
        else if (glyph == "reset" || glyph == "redo" || glyph == "undo")
        {
            // "reset" and "redo" turn clockwise; "undo" is their mirror image,
            // turning back.
            const float m = glyph == "undo" ? -s : s;
            const auto arc = subtract(ring(cx, cy, s * 0.5f, t), polygon({ { cx, cy }, { cx + m, cy - s * 0.2f }, { cx + m, cy - s } }));
            fill(canvas, unite(arc, polygon({ { cx + m * 0.25f, cy - s * 0.75f }, { cx + m * 0.7f, cy - s * 0.6f }, { cx + m * 0.35f, cy - s * 0.25f } })), paint);
        }
        else if (glyph == "adjust")
        {
            Shape bars = segment(cx - s * 0.6f, cy - s * 0.4f, cx + s * 0.6f, cy - s * 0.4f, t * 0.6f);
            bars = unite(bars, segment(cx - s * 0.6f, cy + s * 0.4f, cx + s * 0.6f, cy + s * 0.4f, t * 0.6f));
            bars = unite(bars, circle(cx - s * 0.25f, cy - s * 0.4f, s * 0.16f));
            bars = unite(bars, circle(cx + s * 0.3f, cy + s * 0.4f, s * 0.16f));
            fill(canvas, bars, paint);
        }
        else if (glyph == "brush")
            fill(canvas, unite(segment(cx + s * 0.55f, cy - s * 0.55f, cx - s * 0.05f, cy + s * 0.05f, t),
                               circle(cx - s * 0.3f, cy + s * 0.3f, s * 0.25f)), paint);
        else if (glyph == "eraser")
            fill(canvas, polygon({ { cx - s * 0.6f, cy + s * 0.15f }, { cx + s * 0.1f, cy - s * 0.55f }, { cx + s * 0.6f, cy - s * 0.05f },
                                   { cx - s * 0.1f, cy + s * 0.65f } }), paint);
        else if (glyph == "duplicate" || glyph == "clone")
            fill(canvas, unite(subtract(roundRect(cx - s * 0.6f, cy - s * 0.6f, cx + s * 0.2f, cy + s * 0.2f, s * 0.08f),
                                        roundRect(cx - s * 0.6f + t, cy - s * 0.6f + t, cx + s * 0.2f - t, cy + s * 0.2f - t, 1)),
                               subtract(roundRect(cx - s * 0.2f, cy - s * 0.2f, cx + s * 0.6f, cy + s * 0.6f, s * 0.08f),
                                        roundRect(cx - s * 0.2f + t, cy - s * 0.2f + t, cx + s * 0.6f - t, cy + s * 0.6f - t, 1))), paint);
        else if (glyph == "star")
            fill(canvas, polygon(starPoints(cx, cy + s * 0.05f, s * 0.75f, s * 0.32f)), paint);
        else if (glyph == "star-outline")
        {
            const auto star = polygon(starPoints(cx, cy + s * 0.05f, s * 0.75f, s * 0.32f));
            fill(canvas, [star, t](float x, float y) { return std::fabs(star(x, y)) - t / 3; }, paint);
        }
        else if (glyph == "save")
            fill(canvas, unite(segment(cx, cy - s * 0.6f, cx, cy + s * 0.15f, t),
                               unite(polygon({ { cx - s * 0.35f, cy - s * 0.05f }, { cx + s * 0.35f, cy - s * 0.05f }, { cx, cy + s * 0.35f } }),
                                     segment(cx - s * 0.6f, cy + s * 0.6f, cx + s * 0.6f, cy + s * 0.6f, t))), paint);
        else if (glyph == "lock" || glyph == "unlock")
        {
            const float shift = glyph == "unlock" ? s * 0.3f : 0.0f;
            fill(canvas, unite(roundRect(cx - s * 0.45f, cy - s * 0.05f, cx + s * 0.45f, cy + s * 0.6f, s * 0.08f),
                               subtract(ring(cx + shift, cy - s * 0.15f, s * 0.3f, t), roundRect(cx - s, cy - s * 0.1f, cx + s, cy + s, 1))), paint);
        }
        else if (glyph == "pencil" || glyph == "edit")
            fill(canvas, unite(segment(cx + s * 0.45f, cy - s * 0.45f, cx - s * 0.3f, cy + s * 0.3f, t * 1.4f),
                               polygon({ { cx - s * 0.42f, cy + s * 0.18f }, { cx - s * 0.18f, cy + s * 0.42f }, { cx - s * 0.55f, cy + s * 0.55f } })), paint);
        else if (glyph == "info")
            fill(canvas, unite(circle(cx, cy - s * 0.45f, t * 0.8f), segment(cx, cy - s * 0.1f, cx, cy + s * 0.55f, t)), paint);
        else if (glyph == "layers" || glyph == "append")
        {
            Shape layers = polygon({ { cx, cy - s * 0.6f }, { cx + s * 0.6f, cy - s * 0.25f }, { cx, cy + s * 0.1f }, { cx - s * 0.6f, cy - s * 0.25f } });
            layers = unite(layers, subtract(polygon({ { cx - s * 0.6f, cy + s * 0.05f }, { cx, cy + s * 0.4f }, { cx + s * 0.6f, cy + s * 0.05f },
                                                      { cx + s * 0.6f, cy + s * 0.2f }, { cx, cy + s * 0.55f }, { cx - s * 0.6f, cy + s * 0.2f } }),
                                            circle(cx, cy, 0)));
            fill(canvas, layers, paint);
        }
        else if (glyph == "crop")
        {
            // Two corner marks overlapping like the frame of a cut-out, clear in the middle.
            const float near = s * 0.35f, far = s * 0.7f;
            const auto first = unite(segment(cx - near, cy - far, cx - near, cy + near, t), segment(cx - near, cy + near, cx + far, cy + near, t));
            const auto second = unite(segment(cx - far, cy - near, cx + near, cy - near, t), segment(cx + near, cy - near, cx + near, cy + far, t));
            fill(canvas, unite(first, second), paint);
        }
        else if (glyph == "person")
        {
            const float shoulderLine = cy + s * 0.6f;
            const auto body = roundRect(cx - s * 0.55f, cy + s * 0.02f, cx + s * 0.55f, cy + s * 1.1f, s * 0.5f);
            const Shape shoulders = [body, shoulderLine](float x, float y) { return std::max(body(x, y), y - shoulderLine); };
            fill(canvas, unite(circle(cx, cy - s * 0.32f, s * 0.26f), shoulders), paint);
        }
        else if (glyph == "newsletter")
        {
            Shape page = subtract(roundRect(cx - s * 0.45f, cy - s * 0.62f, cx + s * 0.45f, cy + s * 0.62f, s * 0.06f),
                                  roundRect(cx - s * 0.45f + t, cy - s * 0.62f + t, cx + s * 0.45f - t, cy + s * 0.62f - t, 1));
            for (const float row : { -0.3f, 0.0f, 0.3f })
                page = unite(page, segment(cx - s * 0.22f, cy + s * row, cx + s * 0.22f, cy + s * row, t * 0.7f));
            fill(canvas, page, paint);
        }
        else if (glyph == "mail")
        {
            const auto envelope = subtract(roundRect(cx - s * 0.65f, cy - s * 0.42f, cx + s * 0.65f, cy + s * 0.42f, s * 0.06f),
                                           roundRect(cx - s * 0.65f + t, cy - s * 0.42f + t, cx + s * 0.65f - t, cy + s * 0.42f - t, 1));
            const auto flap = unite(segment(cx - s * 0.6f, cy - s * 0.36f, cx, cy + s * 0.06f, t * 0.8f),
                                    segment(cx, cy + s * 0.06f, cx + s * 0.6f, cy - s * 0.36f, t * 0.8f));
            fill(canvas, unite(envelope, flap), paint);
        }
        else if (glyph == "share")
        {
            const float dot = s * 0.17f;
            Shape nodes = unite(circle(cx + s * 0.4f, cy - s * 0.45f, dot), circle(cx - s * 0.4f, cy, dot));
            nodes = unite(nodes, circle(cx + s * 0.4f, cy + s * 0.45f, dot));
            nodes = unite(nodes, segment(cx - s * 0.4f, cy, cx + s * 0.4f, cy - s * 0.45f, t * 0.6f));
            fill(canvas, unite(nodes, segment(cx - s * 0.4f, cy, cx + s * 0.4f, cy + s * 0.45f, t * 0.6f)), paint);
        }
        else if (glyph == "ellipse")
            fill(canvas, [=](float x, float y) { return (std::hypot((x - cx) / 1.4f, y - cy) - s * 0.4f); }, paint);
        else if (glyph == "picture")
        {
            const auto frame = subtract(roundRect(cx - s * 0.7f, cy - s * 0.55f, cx + s * 0.7f, cy + s * 0.55f, s * 0.06f),
                                        roundRect(cx - s * 0.7f + t, cy - s * 0.55f + t, cx + s * 0.7f - t, cy + s * 0.55f - t, 1));
            fill(canvas, unite(frame, unite(circle(cx - s * 0.3f, cy - s * 0.2f, s * 0.12f),
                                            polygon({ { cx - s * 0.55f, cy + s * 0.4f }, { cx - s * 0.1f, cy - s * 0.05f },
                                                      { cx + s * 0.15f, cy + s * 0.2f }, { cx + s * 0.35f, cy }, { cx + s * 0.55f, cy + s * 0.4f } }))), paint);
        }
        else if (glyph == "align-left" || glyph == "align-center" || glyph == "align-right")
        {
            // Four text lines, long and short in turn, flush with one side or centred.
            const float rows[] = { -0.5f, -0.17f, 0.17f, 0.5f };
            Shape lines = circle(cx, cy, 0);
            for (int i = 0; i < 4; ++i)
            {
                const float length = s * (i % 2 == 0 ? 1.2f : 0.75f);
                float left = cx - s * 0.6f;
                if (glyph == "align-right")
                    left = cx + s * 0.6f - length;
                else if (glyph == "align-center")
                    left = cx - length / 2;
                lines = unite(lines, segment(left, cy + s * rows[i], left + length, cy + s * rows[i], t * 0.8f));
            }
            fill(canvas, lines, paint);
        }
        else if (glyph == "calendar")
        {
            const float left = cx - s * 0.65f, right = cx + s * 0.65f, top = cy - s * 0.5f, bottom = cy + s * 0.65f;
            Shape page = subtract(roundRect(left, top, right, bottom, s * 0.08f),
                                  roundRect(left + t * 0.7f, top + s * 0.32f, right - t * 0.7f, bottom - t * 0.7f, 1));
            page = unite(page, segment(cx - s * 0.3f, top - s * 0.2f, cx - s * 0.3f, top + s * 0.12f, t * 0.8f));
            page = unite(page, segment(cx + s * 0.3f, top - s * 0.2f, cx + s * 0.3f, top + s * 0.12f, t * 0.8f));
            for (int row = 0; row < 2; ++row)
                for (int column = 0; column < 3; ++column)
                    page = unite(page, roundRect(cx + s * (-0.45f + 0.33f * column), cy + s * (0.0f + 0.3f * row),
                                                 cx + s * (-0.25f + 0.33f * column), cy + s * (0.17f + 0.3f * row), 1));
            fill(canvas, page, paint);
        }
        else if (glyph == "text")
            fill(canvas, unite(segment(cx - s * 0.55f, cy - s * 0.55f, cx + s * 0.55f, cy - s * 0.55f, t * 1.2f),
                               segment(cx, cy - s * 0.55f, cx, cy + s * 0.6f, t * 1.2f)), paint);
        else if (glyph == "text-wrap")
        {
            // A line running out to the right edge and turning back under itself.
            Shape wrap = segment(cx - s * 0.6f, cy - s * 0.45f, cx + s * 0.6f, cy - s * 0.45f, t);
            wrap = unite(wrap, subtract(ring(cx + s * 0.25f, cy - s * 0.05f, s * 0.4f, t),
                                        roundRect(cx - s, cy - s, cx + s * 0.25f, cy + s, 1)));
            wrap = unite(wrap, segment(cx + s * 0.25f, cy + s * 0.35f, cx - s * 0.05f, cy + s * 0.35f, t));
            wrap = unite(wrap, polygon({ { cx - s * 0.35f, cy + s * 0.35f }, { cx - s * 0.02f, cy + s * 0.12f },
                                         { cx - s * 0.02f, cy + s * 0.58f } }));
            fill(canvas, unite(wrap, segment(cx - s * 0.6f, cy + s * 0.35f, cx - s * 0.45f, cy + s * 0.35f, t)), paint);
        }
        else if (glyph == "keyboard")
        {
            const float left = cx - s * 0.8f, right = cx + s * 0.8f, top = cy - s * 0.5f, bottom = cy + s * 0.5f;
            Shape keys = subtract(roundRect(left, top, right, bottom, s * 0.1f),
                                  roundRect(left + t * 0.7f, top + t * 0.7f, right - t * 0.7f, bottom - t * 0.7f, 1));
            for (int row = 0; row < 2; ++row)
                for (int column = 0; column < 5; ++column)
                    keys = unite(keys, roundRect(cx + s * (-0.6f + 0.25f * column), cy + s * (-0.3f + 0.25f * row),
                                                 cx + s * (-0.45f + 0.25f * column), cy + s * (-0.15f + 0.25f * row), 1));
            fill(canvas, unite(keys, segment(cx - s * 0.35f, cy + s * 0.28f, cx + s * 0.35f, cy + s * 0.28f, t * 0.8f)), paint);
        }
        else
            fill(canvas, circle(cx, cy, s * 0.3f), paint); // "dot" and anything unnamed
    }

    void drawShadowEdge(Canvas& canvas, const std::string& side, float strength)
    {
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
            {
                float t = 0;
                if (side == "top")         t = 1 - (y + 0.5f) / canvas.height;
                else if (side == "bottom") t = (y + 0.5f) / canvas.height;
                else if (side == "left")   t = 1 - (x + 0.5f) / canvas.width;
                else                       t = (x + 0.5f) / canvas.width;
                canvas.blend(x, y, { 0, 0, 0, strength }, t * t);
            }
    }

    void drawShadowCorner(Canvas& canvas, const std::string& corner, float strength)
    {
        const float ox = (corner == "tl" || corner == "bl") ? (float) canvas.width : 0.0f;
        const float oy = (corner == "tl" || corner == "tr") ? (float) canvas.height : 0.0f;
        const float radius = (float) std::max(canvas.width, canvas.height);
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
            {
                const float t = clamp01(1 - std::hypot(x + 0.5f - ox, y + 0.5f - oy) / radius);
                canvas.blend(x, y, { 0, 0, 0, strength }, t * t);
            }
    }

    void drawPanelPiece(Canvas& canvas, const std::string& piece, const Colour& colour)
    {
        const float w = (float) canvas.width, h = (float) canvas.height;
        const float r = std::min(w, h) * 0.6f;
        float left = -r * 2, top = -r * 2, right = w + r * 2, bottom = h + r * 2;
        if (piece.find('l') != std::string::npos && piece != "bl" && piece != "tl") left = 0;
        if (piece == "tl" || piece == "bl" || piece == "l") left = 1;
        if (piece == "tr" || piece == "br" || piece == "r") right = w - 1;
        if (piece == "tl" || piece == "tr" || piece == "t") top = 1;
        if (piece == "bl" || piece == "br" || piece == "b") bottom = h - 1;
        const auto body = roundRect(left, top, right, bottom, r);
        fill(canvas, body, solid(colour));
        fill(canvas, [body](float x, float y) { return std::fabs(body(x, y) + 0.5f) - 0.5f; },
             solid(withAlpha(lighter(colour, 0.3f), 0.7f)));
    }

    void drawArt(Canvas& canvas, const ArtItem& item)
    {
        const float w = (float) canvas.width, h = (float) canvas.height;
        const std::string& style = item.style;

        if (style == "pill")
            drawPillPiece(canvas, argument(item, 0, "center"), colourArgument(item, 1, "2bb3c8"));
        else if (style == "button")
            drawButton(canvas, colourArgument(item, 0, "3a3f46"), argument(item, 1, "up") == "down");
        else if (style == "chevron")
            drawChevron(canvas, argument(item, 0, "r")[0], colourArgument(item, 1, "e6e6e6"), w / 2, h / 2, std::min(w, h));
        else if (style == "round-arrow")
        {
            fill(canvas, circle(w / 2, h / 2, std::min(w, h) / 2 - 1.5f), solid(colourArgument(item, 2, "00000080")));
            drawChevron(canvas, argument(item, 0, "r")[0], colourArgument(item, 1, "ffffff"), w / 2, h / 2, std::min(w, h));
        }
        else if (style == "line-h" || style == "line-v")
        {
            const Colour colour = colourArgument(item, 0, "5a5f66");
            const bool horizontal = style == "line-h";
            const float thickness = std::max(1.0f, (horizontal ? h : w) * 0.5f);
            fill(canvas, horizontal ? segment(0, h / 2, w, h / 2, thickness) : segment(w / 2, 0, w / 2, h, thickness),
                 [=](float x, float y)
                 {
                     const float along = horizontal ? x / w : y / h;
                     return withAlpha(colour, colour.a * clamp01(std::min(along, 1 - along) * 6));
                 });
        }
        else if (style == "gradient")
            fill(canvas, roundRect(-2, -2, w + 2, h + 2, 0),
                 verticalGradient(colourArgument(item, 0, "3a3f46"), colourArgument(item, 1, "202327"), 0, h));
        else if (style == "shadow-edge")
            drawShadowEdge(canvas, argument(item, 0, "top"), std::stof(argument(item, 1, "0.45")));
        else if (style == "shadow-corner")
            drawShadowCorner(canvas, argument(item, 0, "tl"), std::stof(argument(item, 1, "0.45")));
        else if (style == "shadow-box")
        {
            const float margin = std::min(w, h) * 0.06f;
            fill(canvas, roundRect(margin, margin, w - margin, h - margin, margin), solid({ 0, 0, 0, 0.55f }), margin);
        }
        else if (style == "panel")
            drawPanelPiece(canvas, argument(item, 0, "c"), colourArgument(item, 1, "2b2e33"));
        else if (style == "glyph")
        {
            if (item.args.size() > 2)
            {
                const Colour background = colourArgument(item, 2, "00000000");
                if (argument(item, 3, "round") == "round")
                    fill(canvas, circle(w / 2, h / 2, std::min(w, h) / 2 - 1), solid(background));
                else
                    fill(canvas, roundRect(1, 1, w - 1, h - 1, std::min(w, h) * 0.18f), solid(background));
            }
            drawGlyph(canvas, argument(item, 0, "dot"), colourArgument(item, 1, "e6e6e6"));
        }
        else if (style == "circle")
            fill(canvas, circle(w / 2, h / 2, std::min(w, h) / 2 - 1), solid(colourArgument(item, 0, "e0463c")));
        else if (style == "ring")
            fill(canvas, ring(w / 2, h / 2, std::min(w, h) / 2 - 2, std::max(1.5f, std::min(w, h) * 0.08f)),
                 solid(colourArgument(item, 0, "e6e6e6")));
        else if (style == "checkbox")
        {
            const bool on = argument(item, 0, "off") == "on";
            const auto box = roundRect(2, 2, w - 2, h - 2, std::min(w, h) * 0.15f);
            fill(canvas, box, solid(on ? parseColour("2bb3c8") : parseColour("1e2024")));
            fill(canvas, [box](float x, float y) { return std::fabs(box(x, y) + 1) - 1; }, solid(parseColour("8a9099")));
            if (on)
                drawGlyph(canvas, "check", parseColour("ffffff"));
        }
        else if (style == "window")
        {
            const Colour colour = colourArgument(item, 0, "1b1d21e6");
            const auto body = roundRect(2, 2, w - 2, h - 2, std::min(w, h) * 0.08f);
            fill(canvas, body, solid(colour));
            fill(canvas, [body](float x, float y) { return std::fabs(body(x, y) + 1) - 1; }, solid(parseColour("5a5f66")));
        }
        else if (style == "frame")
        {
            const auto body = roundRect(1, 1, w - 1, h - 1, std::min(w, h) * 0.04f);
            const float t = std::max(1.5f, std::min(w, h) * 0.03f);
            fill(canvas, [body, t](float x, float y) { return std::fabs(body(x, y) + t / 2) - t / 2; },
                 solid(colourArgument(item, 0, "e6e6e6")));
        }
        else if (style == "placeholder")
        {
            const float t = std::max(2.0f, std::min(w, h) * 0.015f);
            const auto body = roundRect(t, t, w - t, h - t, std::min(w, h) * 0.06f);
            fill(canvas, [=](float x, float y)
                 {
                     const float edge = std::fabs(body(x, y) + t / 2) - t / 2;
                     const bool gap = std::fmod(std::floor((x + y) / (t * 4)), 2.0f) == 0;
                     return gap ? 1e9f : edge;
                 },
                 solid(colourArgument(item, 0, "8a9099")));
            drawGlyph(canvas, argument(item, 1, "plus"), colourArgument(item, 0, "8a9099"));
        }
        else if (style == "photo")
            drawPhoto(canvas, (uint32_t) std::stoul(argument(item, 0, "1")));
        else if (style == "mask-tip")
            drawMaskTip(canvas, (uint32_t) std::stoul(argument(item, 0, "1")), std::stoi(argument(item, 1, "1")));
        else
            fill(canvas, roundRect(0, 0, w, h, 0), solid(colourArgument(item, 0, "808080")));
    }

    //==========================================================================
    // Preset thumbnails and the icon.

    struct Preset
    {
        std::string name; // "05 Colorize Medium"
        std::vector<std::pair<std::string, std::string>> values;
    };

    // The effect's settings as the preset gives them; a key it leaves out (or
    // leaves empty) keeps the effect's start value.
    TessarynSettings effectSettingsOf(const Preset& preset)
    {
        auto settings = tessarynStartSettings();
        for (const auto& entry : preset.values)
            if (const auto* parameter = findTessarynParameter(entry.first.c_str()); parameter != nullptr && ! entry.second.empty())
                tessarynSetValue(settings, *parameter, std::stof(entry.second));
        return settings;
    }

    int printThumbnailStartValues()
    {
        const auto settings = effectSettingsOf(Preset {});
        for (const auto& parameter : tessarynParameters)
            std::printf("%s %.9g\n", parameter.key, (double) tessarynValueOf(settings, parameter));
        return 0;
    }

    // A photo overlaid with directional strokes in the preset's character:
    // stroke length, colour and light or dark strokes follow its settings.
    void drawThumbnail(Canvas& canvas, const Preset& preset, uint32_t seed)
    {
        Canvas photo(canvas.width, canvas.height);
        drawPhoto(photo, seed);

        const auto settings = effectSettingsOf(preset);
        const bool dark = settings.strokeStyle >= 1;
        const float colourAmount = clamp01(settings.colorizeEdges * 0.7f + settings.saturation * 0.3f);
        const float length = 4 + settings.strokeLength * 18;
        const float brighten = settings.brightenLight;

        // The picture shows through faintly, in as much colour as the preset gives.
        for (size_t i = 0; i < canvas.pixels.size(); i += 4)
        {
            const float grey = (photo.pixels[i] + photo.pixels[i + 1] + photo.pixels[i + 2]) / 3;
            for (size_t c = 0; c < 3; ++c)
            {
                const float tone = grey + (photo.pixels[i + c] - grey) * colourAmount;
                canvas.pixels[i + c] = dark ? 0.8f + tone * 0.2f : tone * 0.35f;
            }
            canvas.pixels[i + 3] = 1;
        }

        Random random(seed * 7 + 1);
        const int strokes = canvas.width * canvas.height / 18;
        for (int n = 0; n < strokes; ++n)
        {
            const float x = random.next() * canvas.width, y = random.next() * canvas.height;
            const float angle = (fractalNoise(x * 0.02f, y * 0.02f, seed) - 0.5f) * 6.0f;
            const float dx = std::cos(angle) * length / 2, dy = std::sin(angle) * length / 2;
            const size_t index = ((size_t) y * (size_t) canvas.width + (size_t) x) * 4;
            const Colour source { photo.pixels[index], photo.pixels[index + 1], photo.pixels[index + 2], 1 };
            const float grey = (source.r + source.g + source.b) / 3;
            Colour stroke = mix({ grey, grey, grey, 1 }, source, colourAmount);
            stroke = dark ? darker(stroke, 0.6f) : lighter(stroke, 0.15f + brighten * 0.4f);
            stroke.a = 0.35f + random.next() * 0.4f;

            const auto shape = segment(x - dx, y - dy, x + dx, y + dy, 1.2f);
            const int x0 = std::max(0, (int) (x - length)), x1 = std::min(canvas.width - 1, (int) (x + length));
            const int y0 = std::max(0, (int) (y - length)), y1 = std::min(canvas.height - 1, (int) (y + length));
            for (int py = y0; py <= y1; ++py)
                for (int px = x0; px <= x1; ++px)
                {
                    const float coverage = clamp01(0.5f - shape(px + 0.5f, py + 0.5f));
                    if (coverage > 0)
                        canvas.blend(px, py, stroke, coverage);
                }
        }
    }

    void drawIcon(Canvas& canvas)
    {
        const float w = (float) canvas.width, h = (float) canvas.height;
        const auto body = roundRect(w * 0.06f, h * 0.06f, w * 0.94f, h * 0.94f, w * 0.2f);
        fill(canvas, body, verticalGradient(parseColour("1d2a44"), parseColour("0b0f18"), 0, h));

        Random random(2024);
        for (int n = 0; n < 90; ++n)
        {
            const float angle = (float) (n * 2 * M_PI / 90) + random.next() * 0.05f;
            const float inner = w * (0.08f + random.next() * 0.08f), outer = w * (0.26f + random.next() * 0.14f);
            const Colour colour = mix(parseColour("ffd56b"), parseColour("4fd1ff"), (std::sin(angle * 2) + 1) / 2);
            const auto stroke = segment(w / 2 + std::cos(angle) * inner, h / 2 + std::sin(angle) * inner,
                                        w / 2 + std::cos(angle) * outer, h / 2 + std::sin(angle) * outer, w * 0.012f);
            fill(canvas, [stroke, body](float x, float y) { return std::max(stroke(x, y), body(x, y)); },
                 solid(withAlpha(colour, 0.8f)));
        }
        fill(canvas, circle(w / 2, h / 2, w * 0.07f), solid(parseColour("fff4d6")));
    }

    //==========================================================================
    // Encoders.

    std::vector<uint8_t> straightRgba(const Canvas& canvas)
    {
        std::vector<uint8_t> bytes(canvas.pixels.size());
        for (size_t i = 0; i < canvas.pixels.size(); i += 4)
        {
            const float a = canvas.pixels[i + 3];
            for (int c = 0; c < 3; ++c)
                bytes[i + c] = (uint8_t) std::lround(clamp01(a > 0 ? canvas.pixels[i + c] / a : 0) * 255);
            bytes[i + 3] = (uint8_t) std::lround(clamp01(a) * 255);
        }
        return bytes;
    }

    void appendBytes(png_structp png, png_bytep data, png_size_t length)
    {
        auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
        out->insert(out->end(), data, data + length);
    }

    bool encodePng(const Canvas& canvas, std::vector<uint8_t>& out)
    {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
        if (png == nullptr || info == nullptr)
        {
            png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
            return false;
        }

        const auto rgba = straightRgba(canvas);
        std::vector<png_bytep> rows((size_t) canvas.height);
        if (setjmp(png_jmpbuf(png)) != 0)
        {
            png_destroy_write_struct(&png, &info);
            return false;
        }

        png_set_write_fn(png, &out, appendBytes, nullptr);
        png_set_IHDR(png, info, (png_uint_32) canvas.width, (png_uint_32) canvas.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 9);
        for (int y = 0; y < canvas.height; ++y)
            rows[(size_t) y] = const_cast<png_bytep>(rgba.data() + (size_t) y * (size_t) canvas.width * 4);
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        png_destroy_write_struct(&png, &info);
        return true;
    }

    bool encodeJpeg(const Canvas& canvas, std::vector<uint8_t>& out, int quality)
    {
        // Transparent parts are laid over black, as a JPEG has no alpha.
        std::vector<uint8_t> rgb((size_t) canvas.width * (size_t) canvas.height * 3);
        for (size_t i = 0, j = 0; i < canvas.pixels.size(); i += 4, j += 3)
            for (int c = 0; c < 3; ++c)
                rgb[j + (size_t) c] = (uint8_t) std::lround(clamp01(canvas.pixels[i + (size_t) c]) * 255);

        jpeg_compress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);

        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = (JDIMENSION) canvas.width;
        info.image_height = (JDIMENSION) canvas.height;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        info.density_unit = 1;
        info.X_density = info.Y_density = 72;
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height)
        {
            JSAMPROW row = rgb.data() + (size_t) info.next_scanline * (size_t) canvas.width * 3;
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);

        out.assign(buffer, buffer + size);
        free(buffer);
        return true;
    }

    //==========================================================================
    // Inputs.

    bool readArtList(const std::string& path, std::vector<ArtItem>& items)
    {
        std::ifstream in(path);
        if (! in)
        {
            std::cerr << "resource generator: can't read " << path << "\n";
            return false;
        }

        std::string line;
        int lineNumber = 0;
        while (std::getline(in, line))
        {
            ++lineNumber;
            const auto hash = line.find('#');
            if (hash != std::string::npos)
                line.erase(hash);

            std::istringstream fields(line);
            ArtItem item;
            std::string format;
            if (! (fields >> item.name))
                continue;
            if (! (fields >> item.width >> item.height >> format >> item.style) || item.width <= 0 || item.height <= 0
                || (format != "png" && format != "jpg"))
            {
                std::cerr << path << ":" << lineNumber << ": expected name width height png|jpg style [arguments]\n";
                return false;
            }
            item.jpeg = format == "jpg";
            for (std::string argument; fields >> argument;)
                item.args.push_back(argument);
            items.push_back(item);
        }
        return true;
    }

    std::string trim(const std::string& text)
    {
        const auto first = text.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            return {};
        const auto last = text.find_last_not_of(" \t\r");
        return text.substr(first, last - first + 1);
    }

    bool readPresets(const std::string& folder, std::vector<Preset>& presets)
    {
        DIR* directory = opendir(folder.c_str());
        if (directory == nullptr)
        {
            std::cerr << "resource generator: can't read the folder " << folder << "\n";
            return false;
        }

        std::vector<std::string> names;
        while (dirent* entry = readdir(directory))
        {
            const std::string name = entry->d_name;
            const std::string suffix = ".preset";
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(name);
        }
        closedir(directory);
        std::sort(names.begin(), names.end());

        for (const auto& fileName : names)
        {
            std::ifstream in(folder + "/" + fileName);
            Preset preset;
            preset.name = fileName.substr(0, fileName.size() - 7);
            std::string line;
            while (std::getline(in, line))
            {
                const auto hash = line.find('#');
                if (hash != std::string::npos)
                    line.erase(hash);
                if (trim(line).empty())
                    continue;
                const auto equals = line.find('=');
                if (equals == std::string::npos)
                {
                    std::cerr << fileName << ": expected key = value, found \"" << line << "\"\n";
                    return false;
                }
                preset.values.emplace_back(trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
            }
            presets.push_back(preset);
        }
        return true;
    }

    // "VER2", then the property-set byte stream: little-endian 32-bit pair
    // count, then each key and value as NUL-terminated UTF-8.
    std::vector<uint8_t> presetStream(const Preset& preset)
    {
        std::vector<uint8_t> bytes { 'V', 'E', 'R', '2' };
        const auto count = (uint32_t) preset.values.size();
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back((uint8_t) (count >> shift));
        for (const auto& entry : preset.values)
        {
            bytes.insert(bytes.end(), entry.first.begin(), entry.first.end());
            bytes.push_back(0);
            bytes.insert(bytes.end(), entry.second.begin(), entry.second.end());
            bytes.push_back(0);
        }
        return bytes;
    }

    //==========================================================================
    // Output.

    struct Blob
    {
        std::string name;
        std::vector<uint8_t> bytes;
    };

    std::string cString(const std::string& text)
    {
        std::string out = "\"";
        for (char c : text)
        {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + "\"";
    }

    void writeByteArray(std::ostream& out, const std::string& symbol, const std::vector<uint8_t>& bytes, bool external)
    {
        static const char* digits = "0123456789abcdef";
        out << (external ? "extern const unsigned char " : "static const unsigned char ") << symbol << "["
            << bytes.size() + 1 << "] =\n";
        for (size_t i = 0; i < bytes.size(); i += 32)
        {
            out << "    \"";
            for (size_t j = i; j < std::min(bytes.size(), i + 32); ++j)
                out << "\\x" << digits[bytes[j] >> 4] << digits[bytes[j] & 15];
            out << "\"\n";
        }
        if (bytes.empty())
            out << "    \"\"\n";
        out << ";\n\n";
    }

    void writeTable(std::ostream& out, const std::string& table, const std::string& prefix, const std::vector<Blob>& blobs)
    {
        for (size_t i = 0; i < blobs.size(); ++i)
            writeByteArray(out, prefix + std::to_string(i), blobs[i].bytes, false);

        out << "const SxEmbeddedResourceEntry " << table << "[] = {\n";
        for (size_t i = 0; i < blobs.size(); ++i)
            out << "    { " << cString(blobs[i].name) << ", " << blobs[i].bytes.size() << ", " << prefix << i << " },\n";
        if (blobs.empty())
            out << "    { \"\", 0, nullptr },\n";
        out << "};\nconst int " << table << "Size = " << blobs.size() << ";\n\n";
    }

    bool writeIfChanged(const std::string& path, const std::string& text)
    {
        {
            std::ifstream existing(path, std::ios::binary);
            if (existing)
            {
                std::stringstream current;
                current << existing.rdbuf();
                if (current.str() == text)
                    return true;
            }
        }

        const std::string temporary = path + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary);
            out << text;
            if (! out)
            {
                std::cerr << "resource generator: can't write " << temporary << "\n";
                return false;
            }
        }
        return std::rename(temporary.c_str(), path.c_str()) == 0;
    }
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--thumbnail-start-values") == 0)
        return printThumbnailStartValues();

    if (argc != 4)
    {
        std::cerr << "usage: resource_generator <art list> <preset folder> <output .cpp>\n"
                     "       resource_generator --thumbnail-start-values\n";
        return 2;
    }

    std::vector<ArtItem> art;
    std::vector<Preset> presets;
    if (! readArtList(argv[1], art) || ! readPresets(argv[2], presets))
        return 1;

    std::vector<Blob> interfaceArt;
    for (const auto& item : art)
    {
        Canvas canvas(item.width, item.height);
        drawArt(canvas, item);
        Blob blob { item.name, {} };
        if (! (item.jpeg ? encodeJpeg(canvas, blob.bytes, 90) : encodePng(canvas, blob.bytes)))
        {
            std::cerr << "resource generator: can't encode " << item.name << "\n";
            return 1;
        }
        interfaceArt.push_back(std::move(blob));
    }

    std::vector<Blob> productResources;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        Canvas thumbnail(200, 200);
        drawThumbnail(thumbnail, presets[i], (uint32_t) i + 101);
        Blob image { presets[i].name + ".jpg", {} };
        if (! encodeJpeg(thumbnail, image.bytes, 85))
            return 1;
        productResources.push_back(std::move(image));
        productResources.push_back({ presets[i].name + ".pre", presetStream(presets[i]) });
    }

    Canvas iconCanvas(256, 256);
    drawIcon(iconCanvas);
    std::vector<uint8_t> icon;
    if (! encodePng(iconCanvas, icon))
        return 1;

    std::ostringstream out;
    out << "// Generated at build time by resources/generator; do not edit.\n"
        << "#include \"core/SxEmbeddedResources.h\"\n#include \"core/SxGeneratedResourceData.h\"\n\n";
    writeTable(out, "interfaceImageTable", "interfaceArt", interfaceArt);
    writeTable(out, "productResourceTable", "productResource", productResources);
    writeByteArray(out, "sxGeneratedIconPng", icon, true);
    out << "extern const int sxGeneratedIconPngSize = " << icon.size() << ";\n";

    return writeIfChanged(argv[3], out.str()) ? 0 : 1;
}

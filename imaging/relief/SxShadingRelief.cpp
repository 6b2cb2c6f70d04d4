// The relief kernel of SxShading: images lit as embossed paper, the per-light
// planes and the light mask.
#include "SxShading.h"

#include "SxMaterial.h"
#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "core/SxResampling.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/raster/SxRectClipping.h"
#include "imaging/texture/SxMaskUtilities.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace SxReliefDetail
{
    // Rough float operations a pixel costs, for splitting rows into bands.
    constexpr double workPerPixel = 80.0;

    // A spot light's pool on the image plane, with its prepared colour.
    struct SpotPool
    {
        float centreX, centreY, radius;
        float red, green, blue, intensity;
    };

    std::vector<SpotPool> spotPoolsOf(const SxShading& shading)
    {
        std::vector<SpotPool> pools;
        for (const SxLight* light : shading.lights)
        {
            if (light->lightType != 1)
                continue;
            // The azimuth sets the side and the elevation pulls the pool inward; the light's
            // elevation modifiers play no part. On a 1000 x 500 image, azimuth 0 and elevation 0.5
            // give px = 0.7071 x 1.4142 = 1, a centre at (1000, 250) on the right edge. Elevation
            // 1 centres the pool on the image, and elevation 0 puts it at x = 1207, outside.
            constexpr double reach = 1.4142133;
            const double a = (double) light->azimuth * juce::MathConstants<double>::twoPi;
            const double e = (double) light->elevation * juce::MathConstants<double>::halfPi;
            const double px = std::clamp(std::cos(a) * std::cos(e) * reach, -reach, reach);
            const double py = std::clamp(std::sin(a) * std::cos(e) * reach, -reach, reach);
            const float halfWidth = shading.imageWidth * 0.5f, halfHeight = shading.imageHeight * 0.5f;
            // The centre and radius come from the image size fields and the colours from the
            // prepared terms, so prepareLights must have run for this image. A feather distance of
            // 0.5 on a longer side of 1000 gives a radius of 500 pixels.
            pools.push_back({ halfWidth * (float) px + halfWidth, halfHeight * (float) py + halfHeight,
                              std::max(shading.imageWidth, shading.imageHeight) * light->featherDistance,
                              light->preparedRed, light->preparedGreen, light->preparedBlue,
                              light->preparedIntensity });
        }
        return pools;
    }

    // How much of a pool reaches a point: 1 within half the radius, then a
    // smooth fall to 0 at the radius.
    float poolFactor(const SpotPool& pool, float x, float y) noexcept
    {
        const float dist = std::hypot(x - pool.centreX, y - pool.centreY);
        // Written as a negated test so that a distance or radius that is not a number counts as
        // out of reach. A radius of 0 gets past it only at the exact centre, where the next test
        // returns 1 before the division by half.
        if (! (dist <= pool.radius))
            return 0.0f;
        const float half = pool.radius * 0.5f;
        if (dist <= half)
            return 1.0f;
        // For a radius of 100 and a distance of 75, t = 25 / 50 = 0.5 and the factor is 1 - 2 x
        // 0.25 = 0.5.
        const float t = (dist - half) / half;
        return 1.0f - (3.0f - 2.0f * t) * t * t;
    }

    uint32_t packBytes(const uint8_t* bytes) noexcept
    {
        // Pixel bytes lie in memory as A, R, G, B, which is the order of the packed colours from
        // the low bits up. Shifting byte by byte keeps that true on a machine of either byte
        // order.
        return (uint32_t) bytes[0] | (uint32_t) bytes[1] << 8 | (uint32_t) bytes[2] << 16 | (uint32_t) bytes[3] << 24;
    }

    // Sample positions of the lookups: below 0 (or not a number) gives 0,
    // otherwise at most limit.
    float lookupWithin(float v, float limit) noexcept { return v > 0.0f ? std::min(v, limit) : 0.0f; }

    // Mixes the image's bilinear sample at (u, v) into the colour bytes of c.
    void mixLookup(uint8_t* c, const SxImageRgbaBytes& image, float u, float v, float mix) noexcept
    {
        uint8_t t[4];
        image.sample(t, lookupWithin(u, (float) (image.width - 1)), lookupWithin(v, (float) (image.height - 1)),
                     SxRgbaSample::bilinear);
        // Starts at 1 because byte 0 is alpha: a reflection changes the colour of the surface, not
        // its coverage.
        for (int ch = 1; ch < 4; ++ch)
            c[ch] = SxOverRule::truncToByte((float) c[ch] * (1.0f - mix) + (float) t[ch] * mix);
    }

    // The surface colour before lighting: the fill colour, the refracted
    // source and the two reflected images.
    void surfaceColour(const SxShading& shading, const SxImageRgbaBytes* source, uint8_t* c, const float* n,
                       const SxMaterial& material, float height, int x, int y) noexcept
    {
        // The layers build on one another in this order: fill, refraction, far reflection, near
        // reflection. Changing the order changes what the reflections are mixed into.
        if (shading.useFillColour)
            compositePixelOverWeighted(c, shading.fillColour, 1.0f);

        const bool haveSource = source != nullptr && source->isValid();
        if (material.refraction > 0.0f && haveSource)
        {
            // The shift grows with height and tilt: height 2, a normal x of 0.3 and refraction 0.5
            // read the source 0.3 pixels to the left. A flat spot, or one at height 0, reads its
            // own position.
            const float sx = (float) x - height * n[0] * material.refraction;
            const float sy = (float) y - height * n[1] * material.refraction;
            uint8_t t[4];
            source->sample(t, lookupWithin(sx, (float) (source->width - 1)),
                           lookupWithin(sy, (float) (source->height - 1)), SxRgbaSample::bilinear);
            // The refracted sample goes over the fill laid down above, so the fill has to be put
            // over the sample as well to tint it.
            if (shading.useFillColour)
                compositePixelOver(t, shading.fillColour);
            compositePixelOverWeighted(c, packBytes(t), 1.0f);
        }

        // The far reflection scales the position by the source's size, so it
        // needs a source.
        const SxImageRgbaBytes* far = material.reflectionImage;
        if (material.reflectionMix != 0.0f && far != nullptr && far->isValid() && haveSource)
        {
            const float w = (float) far->width, h = (float) far->height;
            // The pixel is first mapped to its matching place in the reflection image, and the
            // tilt then moves it toward an edge. For x = 100 in a source 400 wide and a reflection
            // 200 wide, u = 50. A normal x of 0.5 reads at 50 + 0.5 x 150 = 125, and -0.5 reads at
            // 50 - 0.5 x 50 = 25.
            const float u = w / (float) source->width * (float) x, v = h / (float) source->height * (float) y;
            const float rx = n[0] * (n[0] >= 0.0f ? w - u : u) + u;
            const float ry = n[1] * (n[1] >= 0.0f ? h - v : v) + v;
            mixLookup(c, *far, rx, ry, material.reflectionMix);
        }

        const SxImageRgbaBytes* near = material.nearReflectionImage;
        if (material.nearReflectionMix != 0.0f && near != nullptr && near->isValid())
        {
            const float w = (float) near->width, h = (float) near->height, fx = (float) x, fy = (float) y;
            // Pixel positions are used unscaled and the tilt counts a quarter as much: x = 100,
            // width 200 and a normal x of 0.5 read at 100 + 0.125 x 100 = 112.5. Where the image
            // is smaller than the picture, mixLookup holds the position to its last column or row.
            const float rx = n[0] * 0.25f * (n[0] >= 0.0f ? w - fx : fx) + fx;
            const float ry = n[1] * 0.25f * (n[1] >= 0.0f ? h - fy : fy) + fy;
            mixLookup(c, *near, rx, ry, material.nearReflectionMix);
        }
    }

    void shadeRelief(const SxShading& shading, const std::vector<SpotPool>& pools, const SxImageRgbaBytes* source,
                     uint8_t* p, const float* n, const SxMaterial& material, float strength, float height, int x,
                     int y) noexcept
    {
        // The surface is built and lit in a copy, because p must keep its starting value until the
        // last line, where it is moved toward the result by strength.
        uint8_t c[4] = { p[0], p[1], p[2], p[3] };
        surfaceColour(shading, source, c, n, material, height, x, y);

        const float a = (float) c[0] / 255.0f, r = (float) c[1] / 255.0f, g = (float) c[2] / 255.0f,
                    b = (float) c[3] / 255.0f;
        float R = r * shading.ambientRed, G = g * shading.ambientGreen, B = b * shading.ambientBlue,
              A = a * shading.ambientIntensity;
        const float highlightScale = material.specularMultiplier * 2.0f * material.specularStrength;

        for (const SxLight* light : shading.lights)
        {
            if (light->lightType != 0)
                continue;
            const auto& L = light->direction;
            const float d = n[1] * L[1] + n[0] * L[0] + n[2] * L[2];
            if (d > 0.0f)
            {
                // The cosine is above 0 here, so the power is a real number. The highlight is
                // added without the surface colour, which lets it show on black paper, while the
                // diffuse term is multiplied by that colour.
                const float k = std::pow(d, material.specularExponent) * highlightScale;
                R += light->preparedRed * r * d + light->preparedRed * k;
                G += light->preparedGreen * g * d + light->preparedGreen * k;
                B += light->preparedBlue * b * d + light->preparedBlue * k;
                A += light->preparedIntensity * a * d + light->preparedIntensity * k;
            }
            if (shading.caustic > 0.0f)
            {
                // The light's y is mirrored, so this term brightens slopes on the other side from
                // the diffuse one. It stands outside the test on d for that reason: a spot turned
                // away from the light can still receive it.
                const float q = L[0] * n[0] - L[1] * n[1] + L[2] * n[2];
                if (q > 0.0f)
                {
                    // The offset cuts off weak angles, with q below about 0.0098 adding nothing,
                    // and q = 1 gives 0.976 x caustic. Holding the value at 0 matters for the
                    // fractional power two lines down, which is not a number for a negative base.
                    const float e = std::max(std::sqrt(q) * 0.16f + q * 0.84f - 0.024f, 0.0f) * shading.caustic;
                    const float f = light->lightStrength * 0.667f;
                    // The exponent comes to about 5.5, so this white glint shows only near the
                    // peak of e. Both caustic terms use the light's strength and leave out its
                    // colour.
                    const float s = std::pow(e, 2.346f * 2.346f) * 2.346f * 0.44f * f;
                    R += f * r * e + s;
                    G += f * g * e + s;
                    B += f * b * e + s;
                    A += f * a * e + s;
                }
            }
        }

        float spotRed = 0.0f, spotGreen = 0.0f, spotBlue = 0.0f, spotIntensity = 0.0f;
        for (const SpotPool& pool : pools)
        {
            // Overlapping pools add up, colour and intensity each weighted by the same factor.
            // Pixel positions are those of the whole image, the space the pool centres are in.
            const float f = poolFactor(pool, (float) x, (float) y);
            spotRed += f * pool.red;
            spotGreen += f * pool.green;
            spotBlue += f * pool.blue;
            spotIntensity += f * pool.intensity;
        }

        // Applied before the pools are laid on: the factor was measured from ambient and type 0
        // lights alone, so the pools keep their own brightness.
        const float N = shading.brightnessNormalisation;
        R *= N;
        G *= N;
        B *= N;
        A *= N;
        if (spotIntensity > 0.0f)
        {
            // The summed pools are composited over the lit colour. With A = 0.5 and a spot
            // intensity of 0.5, over is 0.75 and red becomes (0.25 x R + 0.5 x spotRed) / 0.75.
            // The test above skips this when no pool reaches the pixel, which also avoids dividing
            // by 0 when A is 0.
            const float over = (1.0f - A) * spotIntensity + A;
            R = ((over - spotIntensity) * R + spotIntensity * spotRed) / over;
            G = ((over - spotIntensity) * G + spotIntensity * spotGreen) / over;
            B = ((over - spotIntensity) * B + spotIntensity * spotBlue) / over;
            A = over;
        }

        // The surface's own alpha is added to the lit alpha, as in shadeFlatPixel. Callers that
        // must keep the old alpha restore it themselves.
        const uint8_t shaded[4] = { SxOverRule::truncToByte(std::max(0.0f, A + a) * 255.0f),
                                    SxOverRule::truncToByte(std::max(0.0f, R) * 255.0f),
                                    SxOverRule::truncToByte(std::max(0.0f, G) * 255.0f),
                                    SxOverRule::truncToByte(std::max(0.0f, B) * 255.0f) };
        mixPixelTowardColour(p, packBytes(shaded), strength);
    }

    // Texture-adjusted heights, three rows at a time (previous, current,
    // next), each row read and adjusted once. Columns and rows outside the
    // plane are clamped to it; without a plane every height is 0.
    class HeightRows
    {
    public:
        // One extra column on either side is loaded because normalAt looks at both neighbours. The
        // rows are still as wide as the area, so a column number indexes them directly, but only
        // first to last are filled: queries must stay within left to right.
        HeightRows(const FloatPlane* plane, const SxMaterial& material, int textureWidth, int textureHeight,
                   int width, int height, int left, int right)
            : plane(plane), material(material), textureWidth(textureWidth), textureHeight(textureHeight),
              width(width), height(height), first(std::max(left - 1, 0)), last(std::min(right + 1, width - 1)),
              textured(material.texture != nullptr && material.textureStrength != 0.0f)
        {
            for (auto& row : rows)
                row.assign((size_t) width, 0.0f);
        }

        void startAt(int y)
        {
            // At row 0 the previous row is row 0 again, and at the last row the next one repeats
            // it. The vertical difference there spans one pixel instead of two, so border slopes
            // come out gentler.
            fill(rows[0], std::max(y - 1, 0));
            fill(rows[1], y);
            fill(rows[2], std::min(y + 1, height - 1));
            currentRow = y;
        }

        void advance()
        {
            ++currentRow;
            // The two swaps rotate the buffers without copying heights: current becomes previous,
            // next becomes current, and the old previous row is refilled as the new next.
            // currentRow has to be raised first because the refill reads the row after it. Call
            // this only after startAt and for consecutive rows.
            std::swap(rows[0], rows[1]);
            std::swap(rows[1], rows[2]);
            fill(rows[2], std::min(currentRow + 1, height - 1));
        }

        float at(int x) const noexcept { return rows[1][(size_t) x]; }

        // The unit normal at column x of the current row for a depth.
        void normalAt(int x, float depth, float* n) const noexcept
        {
            const size_t before = (size_t) std::max(x - 1, 0), after = (size_t) std::min(x + 1, width - 1);
            // The normal leans toward the lower side. Heights of 1.0 on the left and 0.9 on the
            // right with a depth of 0.1 give (0.1, 0, 0.1), or (0.707, 0, 0.707) at unit length.
            // Equal neighbours leave only the depth, a normal facing straight out.
            n[0] = rows[1][before] - rows[1][after];
            n[1] = rows[0][(size_t) x] - rows[2][(size_t) x];
            n[2] = depth;
            normalizeVector3(n);
        }

    private:
        void fill(std::vector<float>& row, int y) const noexcept
        {
            // Rows are addressed by the plane's own width, which may be larger than the area. The
            // area must not exceed the plane, or this would read past its samples.
            const float* samples = plane != nullptr ? plane->data + (size_t) y * (size_t) plane->width : nullptr;
            for (int x = first; x <= last; ++x)
            {
                float z = samples != nullptr ? samples[x] : 0.0f;
                // The texture is looked up at the pixel's position in the whole area, not in the
                // band, so two bands that load the same row get the same heights.
                if (textured)
                    z -= material.textureHeightAt((float) x, (float) y, textureWidth, textureHeight);
                row[(size_t) x] = z;
            }
        }

        const FloatPlane* plane;
        const SxMaterial& material;
        int textureWidth, textureHeight, width, height, first, last;
        bool textured;
        std::vector<float> rows[3];
        int currentRow = 0;
    };

    // The area the heights are clamped to: the plane's and the target's
    // common extent.
    struct ReliefArea
    {
        int width, height;
    };

    // Runs visit(x, y, rows) over every pixel of rect (already clipped to
    // area), rows split into bands; each band keeps its own height rows.
    template <typename Visit>
    void forEachReliefPixel(const FloatPlane* plane, const SxMaterial& material, int textureWidth,
                            int textureHeight, ReliefArea area, const SxRect& rect, Visit&& visit)
    {
        // The rectangle's edges are inclusive, hence the + 1 in the row and column counts: top 10
        // and bottom 19 make ten rows.
        const int left = (int) rect.left, right = (int) rect.right, top = (int) rect.top, bottom = (int) rect.bottom;
        forEachBand(bottom - top + 1, workPerPixel * (double) (right - left + 1),
                    [&](int begin, int end)
                    {
                        // Each band loads its own neighbouring rows straight from the plane, so
                        // the split does not show in the result. Bands may run at the same time,
                        // so visit should write only to the pixel it is given and must not change
                        // the plane.
                        HeightRows rows(plane, material, textureWidth, textureHeight, area.width, area.height,
                                        left, right);
                        rows.startAt(top + begin);
                        for (int y = top + begin; y < top + end; ++y)
                        {
                            if (y > top + begin)
                                rows.advance();
                            for (int x = left; x <= right; ++x)
                                visit(x, y, rows);
                        }
                    });
    }

    // rect (null: fallback) clipped in place to every size given.
    bool clipToAll(SxRect* rect, SxRect& working, int fallbackWidth, int fallbackHeight,
                   std::initializer_list<std::pair<int, int>> sizes) noexcept
    {
        // Works on a copy and hands it back only once every size has left something, so a false
        // answer leaves the caller's rectangle as it was. Columns 0..99 against an image 80 wide
        // and a map 60 wide come back as 0..59.
        working = rect != nullptr ? *rect : SxRect::forImage(fallbackWidth, fallbackHeight);
        if (! clipRectToSize(working, fallbackWidth, fallbackHeight))
            return false;
        for (const auto& size : sizes)
            if (! clipRectToSize(working, size.first, size.second))
                return false;
        if (rect != nullptr)
            *rect = working;
        return true;
    }
}

void SxShading::shadeReliefPixel(const SxImageRgbaBytes* source, uint8_t* pixel, const float* normal,
                                 const SxMaterial& material, float strength, float height, int x,
                                 int y) const noexcept
{
    if (pixel == nullptr || normal == nullptr)
        return;
    // The pools are rebuilt for each call, which suits single pixels. A loop over an image should
    // build them once, as render does.
    SxReliefDetail::shadeRelief(*this, SxReliefDetail::spotPoolsOf(*this), source, pixel, normal, material, strength,
                                height, x, y);
}

void SxShading::render(const SxImageRgbaBytes* source, SxImageRgbaBytes& destination, const SxImageAlphaByte* mask,
                       const FloatPlane& heightMap, const SxMaterial& material, float strength, SxRect* rect) const
{
    if (! destination.isValid() || ! heightMap.isValid() || std::isnan(strength))
        return;
    const bool haveSource = source != nullptr && source->isValid();
    const int areaWidth = haveSource ? source->width : destination.width;
    const int areaHeight = haveSource ? source->height : destination.height;
    const bool haveMask = mask != nullptr && mask->isValid();
    // A mask that was passed but has no pixels stops the operation; it is not treated as no mask,
    // which would light the whole area at full strength.
    if (mask != nullptr && ! haveMask)
        return;

    SxRect working;
    if (! SxReliefDetail::clipToAll(rect, working, areaWidth, areaHeight,
                    { { destination.width, destination.height }, { heightMap.width, heightMap.height },
                      { haveMask ? mask->width : destination.width, haveMask ? mask->height : destination.height } }))
        return;

    const std::vector<SxReliefDetail::SpotPool> pools = SxReliefDetail::spotPoolsOf(*this);
    // Only the height map and the destination limit the neighbour lookups. Pixels just outside the
    // rectangle still shape the normals at its border, so lighting a picture in pieces gives the
    // same slopes as lighting it whole.
    const SxReliefDetail::ReliefArea area { std::min(destination.width, heightMap.width),
                                            std::min(destination.height, heightMap.height) };
    // computeLightPlanes and renderLightMask use the same halved depth. Change all of them
    // together, or the planes and the light mask will no longer match the relief drawn here.
    const float depth = normalDepth * 0.5f;
    SxReliefDetail::forEachReliefPixel(&heightMap, material, destination.width, destination.height, area, working,
                                       [&](int x, int y, const SxReliefDetail::HeightRows& rows)
                                       {
                                           const int m = haveMask ? mask->getRowPointer(y)[x] : 255;
                                           if (m == 0)
                                               return;
                                           // A mask value of 128 gives 0.502, which with a
                                           // strength of 0.8 moves the pixel about 0.4 of the way
                                           // to its shaded colour.
                                           const float coverage = (float) m / 255.0f;
                                           float n[3];
                                           rows.normalAt(x, depth, n);

                                           uint8_t* target = destination.getRow(y) + (size_t) x * 4;
                                           uint8_t p[4];
                                           if (useFillColour)
                                           {
                                               // With a fill colour the old destination pixel is
                                               // not read but replaced, so the mask has to act
                                               // through alpha as well: a fill alpha of 200 under a
                                               // mask value of 128 becomes 100.
                                               unpackColour(fillColour, p);
                                               p[0] = (uint8_t) (int) ((float) p[0] * coverage);
                                           }
                                           else
                                           {
                                               std::copy(target, target + 4, p);
                                           }
                                           // Taken after the fill has been scaled by the mask, so
                                           // what is restored below is that scaled alpha, or the
                                           // destination's own when there is no fill. Shading
                                           // would otherwise add the lights' intensity to it.
                                           const uint8_t keptAlpha = p[0];
                                           SxReliefDetail::shadeRelief(*this, pools, source, p, n, material, coverage * strength,
                                                                       rows.at(x), x, y);
                                           if (! illuminateAsTranslucent)
                                               p[0] = keptAlpha;
                                           std::copy(p, p + 4, target);
                                       });
}

void SxShading::computeLightPlanes(FloatPlane& diffuse, FloatPlane& highlight, const FloatPlane& heightMap,
                                   const SxMaterial& material, float lightIndex, SxRect* rect) const
{
    const SxLight* light = lightAt(lightIndex);
    if (light == nullptr || ! heightMap.isValid() || ! diffuse.isValid() || ! highlight.isValid())
        return;
    SxRect working;
    if (! SxReliefDetail::clipToAll(rect, working, heightMap.width, heightMap.height,
                    { { diffuse.width, diffuse.height }, { highlight.width, highlight.height } }))
        return;

    // The light's type is not looked at, so a spot light's direction works here too. Colour and
    // strength stay out of the planes and are added in applyLightPlanes, which means that changing
    // them does not require new planes.
    const auto L = light->direction;
    const float depth = normalDepth * 0.5f;
    const float highlightScale = material.specularMultiplier * 2.0f * material.specularStrength;
    SxReliefDetail::forEachReliefPixel(&heightMap, material, heightMap.width, heightMap.height,
                                       SxReliefDetail::ReliefArea { heightMap.width, heightMap.height }, working,
                                       [&](int x, int y, const SxReliefDetail::HeightRows& rows)
                                       {
                                           float n[3];
                                           rows.normalAt(x, depth, n);
                                           const float d = n[1] * L[1] + n[0] * L[0] + n[2] * L[2];
                                           // Negative cosines are stored as they are.
                                           // applyLightPlanes depends on the sign to leave out
                                           // surfaces turned away from the light.
                                           diffuse.data[(size_t) y * (size_t) diffuse.width + (size_t) x] = d;
                                           // For a negative cosine and a fractional exponent this
                                           // is not a number; applyLightPlanes reads the highlight
                                           // only where the cosine is above 0.
                                           highlight.data[(size_t) y * (size_t) highlight.width + (size_t) x] =
                                               std::pow(d, material.specularExponent) * highlightScale;
                                       });
}

void SxShading::applyLightPlanes(SxImageRgbaBytes& image, const FloatPlane& diffuse, const FloatPlane& highlight,
                                 float lightIndex, float amount, SxRect* rect) const
{
    const SxLight* light = lightAt(lightIndex);
    if (light == nullptr || ! image.isValid() || ! diffuse.isValid() || ! highlight.isValid() || std::isnan(amount))
        return;
    SxRect working;
    if (! SxReliefDetail::clipToAll(rect, working, image.width, image.height,
                    { { diffuse.width, diffuse.height }, { highlight.width, highlight.height } }))
        return;

    const int left = (int) working.left, right = (int) working.right, top = (int) working.top;
    const float N = brightnessNormalisation;
    // Both tables follow the pixel's byte order, alpha, red, green, blue, so that one index serves
    // the pixel, the light and the ambient terms.
    const float prepared[4] = { light->preparedIntensity, light->preparedRed, light->preparedGreen,
                                light->preparedBlue };
    const float ambient[4] = { ambientIntensity, ambientRed, ambientGreen, ambientBlue };
    forEachBand((int) working.bottom - top + 1, 20.0 * (double) (right - left + 1),
                [&](int begin, int end)
                {
                    for (int y = top + begin; y < top + end; ++y)
                    {
                        const float* d = diffuse.data + (size_t) y * (size_t) diffuse.width;
                        const float* k = highlight.data + (size_t) y * (size_t) highlight.width;
                        // The pixel pointer starts at the left edge and moves along with x, while
                        // the planes are indexed by x itself, each with its own row width.
                        uint8_t* p = image.getRow(y) + (size_t) left * 4;
                        for (int x = left; x <= right; ++x, p += 4)
                        {
                            uint8_t shaded[4];
                            for (int ch = 0; ch < 4; ++ch)
                            {
                                const float v = (float) p[ch] / 255.0f;
                                // The ambient part is in every call, so applying several lights
                                // one after another applies it each time. With a byte of 128,
                                // ambient 0.5, light 1, cosine 0.8, highlight 0.1 and a factor of
                                // 1, the sum is 0.251 + 0.402 + 0.1 = 0.753, stored as 191. Unlike
                                // shadeRelief, alpha gets no extra share of the surface's own.
                                float term = v * ambient[ch];
                                if (d[x] > 0.0f)
                                {
                                    term += prepared[ch] * v * d[x];
                                    // A separate test, because the highlight can be negative or
                                    // not a number when the material's factors or exponent make it
                                    // so; the diffuse part still counts then.
                                    if (k[x] > 0.0f)
                                        term += k[x] * prepared[ch];
                                }
                                shaded[ch] = SxOverRule::truncToByte(std::max(0.0f, N * term) * 255.0f);
                            }
                            mixPixelTowardColour(p, SxReliefDetail::packBytes(shaded), amount);
                        }
                    }
                });
}

void SxShading::renderLightMask(SxImageAlphaByte& mask, const FloatPlane* heightMap, const SxMaterial& material,
                                SxRect* rect) const
{
    if (! mask.isValid())
        return;
    const bool haveMap = heightMap != nullptr && heightMap->isValid();
    // A map without pixels is refused, while a null map is allowed: the heights are then 0 and any
    // relief comes from the material's texture alone.
    if (heightMap != nullptr && ! haveMap)
        return;
    SxRect working;
    if (! SxReliefDetail::clipToAll(rect, working, mask.width, mask.height,
                    { { haveMap ? heightMap->width : mask.width, haveMap ? heightMap->height : mask.height } }))
        return;

    // The direction is the one a new light starts with; prepareLights has not touched it. The
    // normal depth and the brightness factor still come from this set-up.
    const SxLight defaultLight;
    const auto L = defaultLight.direction;
    const float depth = normalDepth * 0.5f;
    // Half the highlight scale of render and computeLightPlanes, in line with the halved cosine
    // below.
    const float highlightScale = material.specularMultiplier * (2.0f * material.specularStrength) * 0.5f;
    const SxReliefDetail::ReliefArea area { haveMap ? std::min(mask.width, heightMap->width) : mask.width,
                            haveMap ? std::min(mask.height, heightMap->height) : mask.height };
    SxReliefDetail::forEachReliefPixel(haveMap ? heightMap : nullptr, material, mask.width, mask.height, area, working,
                                       [&](int x, int y, const SxReliefDetail::HeightRows& rows)
                                       {
                                           float n[3];
                                           rows.normalAt(x, depth, n);
                                           const float w = L[0] * n[0] + L[1] * n[1] + L[2] * n[2];
                                           float v = 0.125f;
                                           // At a cosine of 0 the power is skipped, since an
                                           // exponent of 0 would make it 1 and add a full
                                           // highlight. The base value alone gives 0.125 x 255,
                                           // stored as 31 when the brightness factor is 1.
                                           if (w != 0.0f)
                                           {
                                               // A negative cosine has no real power of a fractional exponent.
                                               const float power = std::pow(w, material.specularExponent);
                                               // A cosine of 1 with a highlight scale of 0.2 gives
                                               // 0.5 + 0.125 + 0.2 = 0.825, stored as 210. Surfaces
                                               // turned away from the light become 0 when the
                                               // exponent is fractional.
                                               v = std::isnan(power) ? 0.0f : w * 0.5f + 0.125f + power * highlightScale;
                                           }
                                           mask.getRowPointer(y)[x] = SxOverRule::truncToByte(v * brightnessNormalisation * 255.0f);
                                       });
}

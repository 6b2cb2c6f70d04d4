#include "imaging/effects/SxTessarynCpuStrokes.h"

#include "imaging/effects/SxParallelBands.h"
#include "imaging/effects/SxTessarynCpuSampling.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tessarynCpuStrokes
{
    // Bilinear reads of a four-byte raster at pixel-centre positions, clamped
    // to its edge.
    class BilinearReader
    {
    public:
        explicit BilinearReader(const cv::Mat& image)
            : data(image.ptr<uint8_t>(0)), stride(image.step[0]), width(image.cols), height(image.rows)
        {
        }

        // Bytes 1..3 (the colours) at (x, y), as the shader reads them (sxTexelValue).
        void readColour(float x, float y, float out[3]) const
        {
            const Corners c = cornersAt(x, y);
            for (int i = 0; i < 3; ++i)
                out[i] = sxTexelValue(mix(c, i + 1));
        }

        // All four bytes at (x, y), each mixed as the rasteriser filters.
        void readBytes(float x, float y, uint8_t out[4]) const
        {
            const Corners c = cornersAt(x, y);
            for (int i = 0; i < 4; ++i)
                out[i] = (uint8_t) mix(c, i);
        }

        // Bytes 1 and 2 at (x, y), as the shader reads them.
        void readFirstTwoColours(float x, float y, float& first, float& second) const
        {
            const Corners c = cornersAt(x, y);
            first = sxTexelValue(mix(c, 1));
            second = sxTexelValue(mix(c, 2));
        }

    private:
        struct Corners
        {
            const uint8_t* topLeft;
            const uint8_t* topRight;
            const uint8_t* bottomLeft;
            const uint8_t* bottomRight;
            int wx, wy;
        };

        Corners cornersAt(float x, float y) const
        {
            const int left = sxFloorToInt(x), top = sxFloorToInt(y);
            const float fx = x - (float) left, fy = y - (float) top;
            const int x0 = clampIndex(left, width), x1 = clampIndex(left + 1, width);
            const int y0 = clampIndex(top, height), y1 = clampIndex(top + 1, height);
            const uint8_t* row0 = data + (size_t) y0 * stride;
            const uint8_t* row1 = data + (size_t) y1 * stride;
            return { row0 + x0 * 4, row0 + x1 * 4, row1 + x0 * 4, row1 + x1 * 4, sxFixedPointWeight(fx), sxFixedPointWeight(fy) };
        }

        static int clampIndex(int i, int size) { return std::min(std::max(i, 0), size - 1); }

        // As the rasteriser filters a byte texture: weights of 8 fractional
        // bits, each mix rounded to a byte (along the row, then down).
        static int mix(const Corners& c, int byte)
        {
            const int top = sxMixBytes(c.topLeft[byte], c.topRight[byte], c.wx);
            const int bottom = sxMixBytes(c.bottomLeft[byte], c.bottomRight[byte], c.wx);
            return sxMixBytes(top, bottom, c.wy);
        }

        const uint8_t* data;
        size_t stride;
        int width;
        int height;
    };

    struct Direction
    {
        float x = 1.0f;
        float y = 0.0f;
    };

    // The unit edge direction from the field's doubled angle (R and G read
    // as texels, 128 neutral), halved by the half-angle identities; (1, 0)
    // where the field holds none.
    Direction edgeDirection(float first, float second)
    {
        const float dx = (first * 255.0f - 128.0f) / 127.0f, dy = (second * 255.0f - 128.0f) / 127.0f;
        const float lengthSquared = dx * dx + dy * dy;
        if (lengthSquared < 1.0e-6f)
            return {};
        const float inverse = 1.0f / std::sqrt(lengthSquared);
        const float ux = dx * inverse, uy = dy * inverse;
        const float c = std::sqrt(std::max(0.5f + 0.5f * ux, 0.0f));
        const float s = std::sqrt(std::max(0.5f - 0.5f * ux, 0.0f));
        return { c, uy < 0.0f ? -s : s };
    }

    // Orientations are modulo half a turn: keep going the way the track went.
    Direction continued(const Direction& previous, const Direction& next)
    {
        if (previous.x * next.x + previous.y * next.y < 0.0f)
            return { -next.x, -next.y };
        return next;
    }

    class FieldReader
    {
    public:
        FieldReader(const SxFieldMapping& m)
            : reader(*m.field), scaleX((float) m.field->cols / (float) m.imageWidth),
              scaleY((float) m.field->rows / (float) m.imageHeight)
        {
        }

        // At a position of the image, in its pixels.
        Direction directionAt(float x, float y) const
        {
            float first = 0.0f, second = 0.0f;
            reader.readFirstTwoColours((x + 0.5f) * scaleX - 0.5f, (y + 0.5f) * scaleY - 0.5f, first, second);
            return edgeDirection(first, second);
        }

    private:
        BilinearReader reader;
        float scaleX;
        float scaleY;
    };

    // One tap of the motion blur: the pixel above left of its offset and
    // the fixed-point weights of the offset's fractions.
    struct DirectionalTap
    {
        int dx = 0;
        int dy = 0;
        int wx = 0;
        int wy = 0;
    };

    // The taps at whole steps along the angle: ahead and behind, step by step.
    std::vector<DirectionalTap> directionalTaps(float angle, float reach)
    {
        const float cosine = std::cos(-angle), sine = std::sin(-angle);
        const float stepX = cosine, stepY = -sine;
        std::vector<DirectionalTap> taps;
        for (int t = 1; (float) t <= reach; ++t)
            for (int side = 1; side >= -1; side -= 2)
            {
                const float x = stepX * (float) t * (float) side, y = stepY * (float) t * (float) side;
                const float left = std::floor(x), top = std::floor(y);
                taps.push_back({ (int) left, (int) top, sxFixedPointWeight(x - left), sxFixedPointWeight(y - top) });
            }
        return taps;
    }

    // One stage: the mean of the centre and the taps per colour byte, each
    // read as the rasteriser reads it, the centre's alpha. The source is read
    // through a copy grown by the taps' reach on every side, its edge pixels
    // repeated.
    void applyTaps(const cv::Mat& source, cv::Mat& destination, const std::vector<DirectionalTap>& taps,
                   cv::Mat& grown)
    {
        int reach = 0;
        for (const DirectionalTap& tap : taps)
            reach = std::max({ reach, std::abs(tap.dx), std::abs(tap.dy), std::abs(tap.dx + 1), std::abs(tap.dy + 1) });
        cv::copyMakeBorder(source, grown, reach, reach, reach, reach, cv::BORDER_REPLICATE);

        const int width = source.cols, rowBytes = width * 4;
        const float total = 1.0f + (float) taps.size();
        const float* texel = sxTexelValues();
        destination.create(source.size(), CV_8UC4);
        forEachBand(source.rows, (double) rowBytes * 4.0 * (double) taps.size(), [&](int begin, int end) {
            std::vector<float> sums((size_t) rowBytes);
            for (int y = begin; y < end; ++y)
            {
                const uint8_t* centre = source.ptr<uint8_t>(y);
                for (int i = 0; i < rowBytes; ++i)
                    sums[(size_t) i] = texel[centre[i]];
                for (size_t t = 0; t + 1 < taps.size(); t += 2)
                {
                    const DirectionalTap& a = taps[t];
                    const DirectionalTap& b = taps[t + 1];
                    const uint8_t* aheadUpper = grown.ptr<uint8_t>(y + reach + a.dy) + (a.dx + reach) * 4;
                    const uint8_t* aheadLower = grown.ptr<uint8_t>(y + reach + a.dy + 1) + (a.dx + reach) * 4;
                    const uint8_t* behindUpper = grown.ptr<uint8_t>(y + reach + b.dy) + (b.dx + reach) * 4;
                    const uint8_t* behindLower = grown.ptr<uint8_t>(y + reach + b.dy + 1) + (b.dx + reach) * 4;
                    sxAddTexelPairRow(sums.data(), aheadUpper, aheadLower, a.wx, a.wy, behindUpper, behindLower, b.wx,
                                      b.wy, rowBytes);
                }
                uint8_t* out = destination.ptr<uint8_t>(y);
                for (int x = 0; x < rowBytes; x += 4)
                {
                    out[x] = centre[x];
                    for (int c = 1; c < 4; ++c)
                        out[x + c] = sxStoredByte(sums[(size_t) x + c] / total);
                }
            }
        });
    }
}

void smoothAlongField(const cv::Mat& source, cv::Mat& destination, const SxFieldMapping& mapping, int stepsEachWay,
                      float stepLength)
{
    using namespace tessarynCpuStrokes;
    destination.create(source.size(), CV_8UC4);
    const BilinearReader image(source);
    const FieldReader field(mapping);
    const float bandTop = (float) mapping.bandTop;
    const int width = source.cols;
    const float count = 1.0f + 2.0f * (float) std::max(stepsEachWay, 0);

    forEachBand(source.rows, (double) width * 60.0 * (double) (stepsEachWay + 1), [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            const uint8_t* centreRow = source.ptr<uint8_t>(y);
            uint8_t* out = destination.ptr<uint8_t>(y);
            for (int x = 0; x < width; ++x)
            {
                const uint8_t* centre = centreRow + x * 4;
                float sum[3] = { sxTexelValue(centre[1]), sxTexelValue(centre[2]), sxTexelValue(centre[3]) };
                // The path is followed in the image's rows, as a run over the
                // whole image follows it; moving a float position to the
                // band's rows (subtracting whole rows) is exact, adding up
                // steps from another origin would round otherwise.
                const float imageY = (float) (y + mapping.bandTop);
                const Direction start = field.directionAt((float) x, imageY);
                float fx = (float) x, fy = imageY, bx = (float) x, by = imageY;
                Direction forward = start, backward { -start.x, -start.y };
                for (int i = 0; i < stepsEachWay; ++i)
                {
                    fx += forward.x * stepLength;
                    fy += forward.y * stepLength;
                    bx += backward.x * stepLength;
                    by += backward.y * stepLength;
                    float ahead[3], behind[3];
                    image.readColour(fx, fy - bandTop, ahead);
                    image.readColour(bx, by - bandTop, behind);
                    for (int c = 0; c < 3; ++c)
                    {
                        sum[c] += ahead[c];
                        sum[c] += behind[c];
                    }
                    forward = continued(forward, field.directionAt(fx, fy));
                    backward = continued(backward, field.directionAt(bx, by));
                }
                out[x * 4] = centre[0];
                for (int c = 0; c < 3; ++c)
                    out[x * 4 + 1 + c] = sxStoredByte(sum[c] / count);
            }
        }
    });
}

int smoothAlongFieldReach(int stepsEachWay, float stepLength)
{
    // Every step moves stepLength along a unit direction; a bilinear read
    // takes the pixel beyond as well.
    return (int) std::ceil((float) std::max(stepsEachWay, 0) * std::fabs(stepLength)) + 1;
}

int blurAlongDirectionReach(float reach, int stageCount)
{
    if (std::floor(reach) < 1.0f)
        return 0;
    // The furthest tap of a stage is floor(reach) steps away, read with the
    // pixel beyond.
    return std::max(stageCount, 0) * ((int) std::floor(reach) + 1);
}

void blurAlongDirection(cv::Mat& image, float angle, float reach, int stageCount, cv::Mat& scratch, cv::Mat& grown)
{
    using namespace tessarynCpuStrokes;
    if (std::floor(reach) < 1.0f)
        return;
    const std::vector<DirectionalTap> taps = directionalTaps(angle, reach);
    for (int stage = 0; stage < stageCount; ++stage)
    {
        applyTaps(image, scratch, taps, grown);
        std::swap(image, scratch);
    }
}

void lightenRows(cv::Mat& base, int firstRow, const cv::Mat& top, int topFirstRow, int rowCount, float strength)
{
    const int width = base.cols;
    const float* texel = sxTexelValues();
    forEachBand(rowCount, (double) width * 8.0, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
        {
            uint8_t* b = base.ptr<uint8_t>(firstRow + i);
            const uint8_t* t = top.ptr<uint8_t>(topFirstRow + i);
            for (int x = 0; x < width * 4; x += 4)
            {
                if (t[x] == 255 && strength == 1.0f)
                {
                    b[x] = 255;
                    for (int c = 1; c < 4; ++c)
                        b[x + c] = std::max(b[x + c], t[x + c]);
                    continue;
                }
                // max(base, top x strength) with the top's alpha, mixed
                // toward the top by its transparency.
                const float towardTop = 1.0f - texel[t[x]];
                for (int c = 1; c < 4; ++c)
                {
                    const float over = texel[t[x + c]];
                    const float lightened = std::max(texel[b[x + c]], over * strength);
                    b[x + c] = sxStoredByte(lightened + (over - lightened) * towardTop);
                }
                b[x] = t[x];
            }
        }
    });
}

void resampleAsTextureRead(const cv::Mat& source, cv::Mat& destination, cv::Size size)
{
    using namespace tessarynCpuStrokes;
    destination.create(size, CV_8UC4);
    const BilinearReader reader(source);
    const float scaleX = (float) source.cols / (float) size.width, scaleY = (float) source.rows / (float) size.height;
    forEachBand(size.height, (double) size.width * 16.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            uint8_t* out = destination.ptr<uint8_t>(y);
            const float sy = ((float) y + 0.5f) * scaleY - 0.5f;
            for (int x = 0; x < size.width; ++x)
                reader.readBytes(((float) x + 0.5f) * scaleX - 0.5f, sy, out + x * 4);
        }
    });
}

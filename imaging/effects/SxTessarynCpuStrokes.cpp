#include "imaging/effects/SxTessarynCpuStrokes.h"

#include "imaging/effects/SxParallelBands.h"

#include <algorithm>
#include <cmath>
#include <map>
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

        // Bytes 1..3 (the colours) at (x, y), as floats of 0..255.
        void readColour(float x, float y, float out[3]) const
        {
            const Corners c = cornersAt(x, y);
            for (int i = 0; i < 3; ++i)
                out[i] = mix(c, i + 1);
        }

        // Bytes 1 and 2 at (x, y).
        void readFirstTwoColours(float x, float y, float& first, float& second) const
        {
            const Corners c = cornersAt(x, y);
            first = mix(c, 1);
            second = mix(c, 2);
        }

    private:
        struct Corners
        {
            const uint8_t* topLeft;
            const uint8_t* topRight;
            const uint8_t* bottomLeft;
            const uint8_t* bottomRight;
            float fx, fy;
        };

        Corners cornersAt(float x, float y) const
        {
            const float left = std::floor(x), top = std::floor(y);
            const float fx = x - left, fy = y - top;
            const int x0 = clampIndex((int) left, width), x1 = clampIndex((int) left + 1, width);
            const int y0 = clampIndex((int) top, height), y1 = clampIndex((int) top + 1, height);
            const uint8_t* row0 = data + (size_t) y0 * stride;
            const uint8_t* row1 = data + (size_t) y1 * stride;
            return { row0 + x0 * 4, row0 + x1 * 4, row1 + x0 * 4, row1 + x1 * 4, fx, fy };
        }

        static int clampIndex(int i, int size) { return std::min(std::max(i, 0), size - 1); }

        static float mix(const Corners& c, int byte)
        {
            const float top = (float) c.topLeft[byte] + ((float) c.topRight[byte] - (float) c.topLeft[byte]) * c.fx;
            const float bottom
                = (float) c.bottomLeft[byte] + ((float) c.bottomRight[byte] - (float) c.bottomLeft[byte]) * c.fx;
            return top + (bottom - top) * c.fy;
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

    // The unit edge direction from the field's doubled angle (R and G, 128
    // neutral), halved by the half-angle identities; (1, 0) where the field
    // holds none.
    Direction edgeDirection(float first, float second)
    {
        const float dx = (first - 128.0f) / 127.0f, dy = (second - 128.0f) / 127.0f;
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
              scaleY((float) m.field->rows / (float) m.imageHeight), bandTop((float) m.bandTop)
        {
        }

        // At a position of the band, in its pixels.
        Direction directionAt(float x, float y) const
        {
            float first = 0.0f, second = 0.0f;
            reader.readFirstTwoColours((x + 0.5f) * scaleX - 0.5f, (y + bandTop + 0.5f) * scaleY - 0.5f, first,
                                       second);
            return edgeDirection(first, second);
        }

    private:
        BilinearReader reader;
        float scaleX;
        float scaleY;
        float bandTop;
    };

    uint8_t roundedByte(float v) { return (uint8_t) std::min(std::max(v + 0.5f, 0.0f), 255.0f); }

    // A weighted whole-pixel offset of a stage's kernel.
    struct KernelEntry
    {
        int dx = 0;
        int dy = 0;
        float weight = 0.0f;
    };

    // The taps as whole-pixel entries: each bilinear tap shares its weight
    // among the four pixels around it.
    std::vector<KernelEntry> directionalKernel(float angle, float reach)
    {
        const float cosine = std::cos(-angle), sine = std::sin(-angle);
        const float stepX = cosine, stepY = -sine;
        const int tapCount = (int) std::floor(reach);
        const float total = 1.0f + 2.0f * (float) tapCount;

        std::map<std::pair<int, int>, float> weights;
        weights[{ 0, 0 }] += 1.0f / total;
        for (int t = 1; t <= tapCount; ++t)
            for (int side = -1; side <= 1; side += 2)
            {
                const float x = stepX * (float) t * (float) side, y = stepY * (float) t * (float) side;
                const float left = std::floor(x), top = std::floor(y);
                const float fx = x - left, fy = y - top;
                const int ix = (int) left, iy = (int) top;
                weights[{ ix, iy }] += (1.0f - fx) * (1.0f - fy) / total;
                weights[{ ix + 1, iy }] += fx * (1.0f - fy) / total;
                weights[{ ix, iy + 1 }] += (1.0f - fx) * fy / total;
                weights[{ ix + 1, iy + 1 }] += fx * fy / total;
            }

        std::vector<KernelEntry> entries;
        for (const auto& [offset, weight] : weights)
            if (weight != 0.0f)
                entries.push_back({ offset.first, offset.second, weight });
        return entries;
    }

    // One stage: the weighted sum of the entries per colour byte, the
    // centre's alpha. The rows of an entry's offset are clamped to the
    // raster, and so are the columns at the two ends.
    void applyKernel(const cv::Mat& source, cv::Mat& destination, const std::vector<KernelEntry>& entries)
    {
        const int width = source.cols, height = source.rows;
        destination.create(source.size(), CV_8UC4);
        forEachBand(height, (double) width * 4.0 * (double) entries.size(), [&](int begin, int end) {
            std::vector<float> sums((size_t) width * 4);
            for (int y = begin; y < end; ++y)
            {
                std::fill(sums.begin(), sums.end(), 0.0f);
                for (const KernelEntry& e : entries)
                {
                    const uint8_t* row = source.ptr<uint8_t>(std::min(std::max(y + e.dy, 0), height - 1));
                    const int first = std::min(std::max(-e.dx, 0), width), last = std::max(std::min(width - e.dx, width), first);
                    float* s = sums.data();
                    const float w = e.weight;
                    for (int x = 0; x < first; ++x)
                        for (int c = 1; c < 4; ++c)
                            s[x * 4 + c] += w * (float) row[std::min(std::max(x + e.dx, 0), width - 1) * 4 + c];
                    const uint8_t* shifted = row + e.dx * 4;
                    for (int i = first * 4; i < last * 4; ++i)
                        s[i] += w * (float) shifted[i];
                    for (int x = last; x < width; ++x)
                        for (int c = 1; c < 4; ++c)
                            s[x * 4 + c] += w * (float) row[std::min(std::max(x + e.dx, 0), width - 1) * 4 + c];
                }
                const uint8_t* centre = source.ptr<uint8_t>(y);
                uint8_t* out = destination.ptr<uint8_t>(y);
                for (int x = 0; x < width * 4; x += 4)
                {
                    out[x] = centre[x];
                    for (int c = 1; c < 4; ++c)
                        out[x + c] = roundedByte(sums[(size_t) x + c]);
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
                float sum[3] = { (float) centre[1], (float) centre[2], (float) centre[3] };
                const Direction start = field.directionAt((float) x, (float) y);
                float fx = (float) x, fy = (float) y, bx = (float) x, by = (float) y;
                Direction forward = start, backward { -start.x, -start.y };
                for (int i = 0; i < stepsEachWay; ++i)
                {
                    fx += forward.x * stepLength;
                    fy += forward.y * stepLength;
                    bx += backward.x * stepLength;
                    by += backward.y * stepLength;
                    float ahead[3], behind[3];
                    image.readColour(fx, fy, ahead);
                    image.readColour(bx, by, behind);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += ahead[c] + behind[c];
                    forward = continued(forward, field.directionAt(fx, fy));
                    backward = continued(backward, field.directionAt(bx, by));
                }
                out[x * 4] = centre[0];
                for (int c = 0; c < 3; ++c)
                    out[x * 4 + 1 + c] = roundedByte(sum[c] / count);
            }
        }
    });
}

void blurAlongDirection(cv::Mat& image, float angle, float reach, int stageCount, cv::Mat& scratch)
{
    using namespace tessarynCpuStrokes;
    if (std::floor(reach) < 1.0f)
        return;
    const std::vector<KernelEntry> entries = directionalKernel(angle, reach);
    for (int stage = 0; stage < stageCount; ++stage)
    {
        applyKernel(image, scratch, entries);
        std::swap(image, scratch);
    }
}

void lightenRows(cv::Mat& base, int firstRow, const cv::Mat& top, int topFirstRow, int rowCount, float strength)
{
    using namespace tessarynCpuStrokes;
    const int width = base.cols;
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
                const float alpha = (float) t[x] / 255.0f;
                for (int c = 1; c < 4; ++c)
                {
                    const float lightened = std::max((float) b[x + c], (float) t[x + c] * strength);
                    b[x + c] = roundedByte(lightened * alpha + (float) t[x + c] * (1.0f - alpha));
                }
                b[x] = roundedByte((float) t[x] * alpha + (float) t[x] * (1.0f - alpha));
            }
        }
    });
}

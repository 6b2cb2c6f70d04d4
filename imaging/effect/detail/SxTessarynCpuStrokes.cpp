#include "imaging/effect/detail/SxTessarynCpuStrokes.h"

#include "imaging/effect/detail/SxTessarynCpuBlurs.h"
#include "imaging/effect/detail/SxTessarynCpuRowKernels.h"
#include "imaging/effect/detail/SxTessarynCpuSampling.h"
#include "imaging/raster/SxParallelBands.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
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

    // Four pixels' tracks at once, one a lane: the reads, directions and sums
    // of the scalar track below, in the same order and with the same roundings.
    using Floats = cv::v_float32x4;
    using Ints = cv::v_int32x4;

    // -value, as the scalar negation (the sign bit flipped, zeros too).
    inline Floats negated(const Floats& value)
    {
        return cv::v_reinterpret_as_f32(cv::v_reinterpret_as_u32(value) ^ cv::v_setall_u32(0x80000000u));
    }

    // std::max(value, floor): value unless value < floor.
    inline Floats atLeast(const Floats& value, const Floats& floor) { return cv::v_select(value < floor, floor, value); }

    // sxFloorToInt of four positions.
    inline Ints floorToInts(const Floats& x)
    {
        const Ints truncated = cv::v_trunc(x);
        return truncated + cv::v_reinterpret_as_s32(x < cv::v_cvt_f32(truncated));
    }

    // BilinearReader's reads at four positions: byteCount bytes from
    // firstByte, each as the shader reads it.
    class FourLaneReader
    {
    public:
        explicit FourLaneReader(const cv::Mat& image)
            : data(image.ptr<uint8_t>(0)), stride(image.step[0]), lastColumn(cv::v_setall_s32(image.cols - 1)),
              lastRow(cv::v_setall_s32(image.rows - 1))
        {
        }

        template <int firstByte, int byteCount>
        void readTexels(const Floats& x, const Floats& y, Floats (&out)[byteCount]) const
        {
            const Ints left = floorToInts(x), top = floorToInts(y);
            const Ints wx = weightsOf(x - cv::v_cvt_f32(left)), wy = weightsOf(y - cv::v_cvt_f32(top));
            const Ints one = cv::v_setall_s32(1), whole = cv::v_setall_s32(256);
            int x0[4], x1[4], y0[4], y1[4];
            cv::v_store(x0, clamped(left, lastColumn));
            cv::v_store(x1, clamped(left + one, lastColumn));
            cv::v_store(y0, clamped(top, lastRow));
            cv::v_store(y1, clamped(top + one, lastRow));
            uint32_t corners[4][4]; // top left, top right, bottom left, bottom right; by lane
            for (int lane = 0; lane < 4; ++lane)
            {
                const uint8_t* row0 = data + (size_t) y0[lane] * stride;
                const uint8_t* row1 = data + (size_t) y1[lane] * stride;
                std::memcpy(&corners[0][lane], row0 + (size_t) x0[lane] * 4, 4);
                std::memcpy(&corners[1][lane], row0 + (size_t) x1[lane] * 4, 4);
                std::memcpy(&corners[2][lane], row1 + (size_t) x0[lane] * 4, 4);
                std::memcpy(&corners[3][lane], row1 + (size_t) x1[lane] * 4, 4);
            }
            const Ints topLeft = loadLanes(corners[0]), topRight = loadLanes(corners[1]);
            const Ints bottomLeft = loadLanes(corners[2]), bottomRight = loadLanes(corners[3]);
            const Ints keepX = whole - wx, keepY = whole - wy;
            for (int i = 0; i < byteCount; ++i)
            {
                const int shift = 8 * (firstByte + i);
                const Ints upper = sxMixByteLanes(byteOf(topLeft, shift), byteOf(topRight, shift), keepX, wx);
                const Ints lower = sxMixByteLanes(byteOf(bottomLeft, shift), byteOf(bottomRight, shift), keepX, wx);
                out[i] = sxTexelValuesOf(sxMixByteLanes(upper, lower, keepY, wy));
            }
        }

    private:
        // sxFixedPointWeight of four fractions.
        static Ints weightsOf(const Floats& fraction)
        {
            return cv::v_trunc(fraction * cv::v_setall_f32(256.0f) + cv::v_setall_f32(0.5f));
        }

        static Ints clamped(const Ints& index, const Ints& last)
        {
            return cv::v_min(cv::v_max(index, cv::v_setzero_s32()), last);
        }

        static Ints loadLanes(const uint32_t (&lanes)[4])
        {
            return cv::v_reinterpret_as_s32(cv::v_load(lanes));
        }

        // Byte shift / 8 of each little-endian pixel (byte 0 first in memory).
        static Ints byteOf(const Ints& pixels, int shift)
        {
            return cv::v_reinterpret_as_s32(cv::v_reinterpret_as_u32(pixels) >> shift) & cv::v_setall_s32(0xff);
        }

        const uint8_t* data;
        size_t stride;
        Ints lastColumn;
        Ints lastRow;
    };

    struct FourDirections
    {
        Floats x;
        Floats y;
    };

    // edgeDirection of four lanes.
    FourDirections edgeDirections(const Floats& first, const Floats& second)
    {
        const Floats level = cv::v_setall_f32(255.0f), neutral = cv::v_setall_f32(128.0f);
        const Floats range = cv::v_setall_f32(127.0f), half = cv::v_setall_f32(0.5f), zero = cv::v_setzero_f32();
        const Floats dx = (first * level - neutral) / range, dy = (second * level - neutral) / range;
        const Floats lengthSquared = dx * dx + dy * dy;
        const Floats none = lengthSquared < cv::v_setall_f32(1.0e-6f);
        const Floats inverse = cv::v_setall_f32(1.0f) / cv::v_sqrt(lengthSquared);
        const Floats ux = dx * inverse, uy = dy * inverse;
        const Floats c = cv::v_sqrt(atLeast(half + half * ux, zero));
        const Floats s = cv::v_sqrt(atLeast(half - half * ux, zero));
        const Floats y = cv::v_select(uy < zero, negated(s), s);
        return { cv::v_select(none, cv::v_setall_f32(1.0f), c), cv::v_select(none, zero, y) };
    }

    // continued of four lanes.
    FourDirections continuedLanes(const FourDirections& previous, const FourDirections& next)
    {
        const Floats backwards = previous.x * next.x + previous.y * next.y < cv::v_setzero_f32();
        return { cv::v_select(backwards, negated(next.x), next.x), cv::v_select(backwards, negated(next.y), next.y) };
    }

    class FourLaneFieldReader
    {
    public:
        FourLaneFieldReader(const SxFieldMapping& m)
            : reader(*m.field), scaleX(cv::v_setall_f32((float) m.field->cols / (float) m.imageWidth)),
              scaleY(cv::v_setall_f32((float) m.field->rows / (float) m.imageHeight))
        {
        }

        // At positions of the image, in its pixels.
        FourDirections directionsAt(const Floats& x, const Floats& y) const
        {
            const Floats half = cv::v_setall_f32(0.5f);
            Floats colours[2];
            reader.readTexels<1, 2>((x + half) * scaleX - half, (y + half) * scaleY - half, colours);
            return edgeDirections(colours[0], colours[1]);
        }

    private:
        FourLaneReader reader;
        Floats scaleX;
        Floats scaleY;
    };

    // A track is followed in the image's rows, as a run over the whole image
    // follows it; moving a float position to the band's rows (subtracting
    // whole rows) is exact, adding up steps from another origin would round
    // otherwise.
    struct SmoothingTrack
    {
        const cv::Mat& source;
        int stepsEachWay;
        float stepLength;
        float count;
        float bandTop;
    };

    // The smoothed pixels x .. x + 3 of row y.
    void smoothFourPixels(const SmoothingTrack& track, const FourLaneReader& image, const FourLaneFieldReader& field,
                          int x, int y, uint8_t* out)
    {
        const uint8_t* centre = track.source.ptr<uint8_t>(y) + x * 4;
        Floats sum[3];
        for (int c = 0; c < 3; ++c)
            sum[c] = sxTexelValuesOf(cv::v_int32x4(centre[1 + c], centre[5 + c], centre[9 + c], centre[13 + c]));
        const Floats startX = cv::v_cvt_f32(cv::v_setall_s32(x) + cv::v_int32x4(0, 1, 2, 3));
        const Floats startY = cv::v_setall_f32((float) y + track.bandTop);
        const Floats bandTop = cv::v_setall_f32(track.bandTop);
        const Floats step = cv::v_setall_f32(track.stepLength);
        FourDirections forward = field.directionsAt(startX, startY);
        FourDirections backward { negated(forward.x), negated(forward.y) };
        Floats fx = startX, fy = startY, bx = startX, by = startY;
        for (int i = 0; i < track.stepsEachWay; ++i)
        {
            fx = fx + forward.x * step;
            fy = fy + forward.y * step;
            bx = bx + backward.x * step;
            by = by + backward.y * step;
            Floats ahead[3], behind[3];
            image.readTexels<1, 3>(fx, fy - bandTop, ahead);
            image.readTexels<1, 3>(bx, by - bandTop, behind);
            for (int c = 0; c < 3; ++c)
                sum[c] = (sum[c] + ahead[c]) + behind[c];
            forward = continuedLanes(forward, field.directionsAt(fx, fy));
            backward = continuedLanes(backward, field.directionsAt(bx, by));
        }
        float sums[3][4];
        for (int c = 0; c < 3; ++c)
            cv::v_store(sums[c], sum[c]);
        for (int lane = 0; lane < 4; ++lane)
        {
            out[lane * 4] = centre[lane * 4];
            for (int c = 0; c < 3; ++c)
                out[lane * 4 + 1 + c] = sxStoredByte(sums[c][lane] / track.count);
        }
    }

    // The smoothed pixel (x, y), along one track.
    void smoothPixel(const SmoothingTrack& track, const BilinearReader& image, const FieldReader& field, int x, int y,
                     uint8_t* out)
    {
        const uint8_t* centre = track.source.ptr<uint8_t>(y) + x * 4;
        float sum[3] = { sxTexelValue(centre[1]), sxTexelValue(centre[2]), sxTexelValue(centre[3]) };
        const float imageY = (float) y + track.bandTop;
        const Direction start = field.directionAt((float) x, imageY);
        float fx = (float) x, fy = imageY, bx = (float) x, by = imageY;
        Direction forward = start, backward { -start.x, -start.y };
        for (int i = 0; i < track.stepsEachWay; ++i)
        {
            fx += forward.x * track.stepLength;
            fy += forward.y * track.stepLength;
            bx += backward.x * track.stepLength;
            by += backward.y * track.stepLength;
            float ahead[3], behind[3];
            image.readColour(fx, fy - track.bandTop, ahead);
            image.readColour(bx, by - track.bandTop, behind);
            for (int c = 0; c < 3; ++c)
            {
                sum[c] += ahead[c];
                sum[c] += behind[c];
            }
            forward = continued(forward, field.directionAt(fx, fy));
            backward = continued(backward, field.directionAt(bx, by));
        }
        out[0] = centre[0];
        for (int c = 0; c < 3; ++c)
            out[1 + c] = sxStoredByte(sum[c] / track.count);
    }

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

    // A tap's reads of a band of rows mixed along the row once per grown
    // row: row k of the grown copy mixed with its pixel beyond by the tap's
    // wx, for the two rows k and k + 1 the reads of one output row mix down.
    // The lower row of one output row is the upper row of the next.
    class TapRowMixes
    {
    public:
        TapRowMixes(const cv::Mat& grown, const DirectionalTap& tap, int reach, int rowBytes)
            : grown(grown), tap(tap), pixel((size_t) grown.channels()), column((size_t) (tap.dx + reach) * pixel),
              reach(reach), rowBytes(rowBytes), rows(tap.wx == 0 ? 0 : 2 * (size_t) rowBytes)
        {
        }

        // Mixes the rows output row y reads that are not mixed yet.
        void advanceTo(int y)
        {
            const int upper = y + reach + tap.dy;
            for (int k = std::max(upper, newest + 1); k <= upper + 1; ++k)
                if (tap.wx != 0)
                    sxMixBytesRow(slot(k), grownRow(k), grownRow(k) + pixel, tap.wx, rowBytes);
            newest = upper + 1;
        }

        // With a weight of 0 the mix is the row itself.
        const uint8_t* mixed(int k) const { return tap.wx == 0 ? grownRow(k) : slot(k); }
        const uint8_t* upper(int y) const { return mixed(y + reach + tap.dy); }
        const uint8_t* lower(int y) const { return mixed(y + reach + tap.dy + 1); }

    private:
        const uint8_t* grownRow(int k) const { return grown.ptr<uint8_t>(k) + column; }
        const uint8_t* slot(int k) const { return rows.data() + (size_t) (k & 1) * (size_t) rowBytes; }
        uint8_t* slot(int k) { return rows.data() + (size_t) (k & 1) * (size_t) rowBytes; }

        const cv::Mat& grown;
        DirectionalTap tap;
        size_t pixel;
        size_t column;
        int reach;
        int rowBytes;
        std::vector<uint8_t> rows;
        int newest = INT_MIN;
    };

    // Bands for each thread: more balance the threads, fewer mix more rows
    // twice at the bands' edges.
    constexpr int tapBandsPerThread = 4;

    // image grown by reach pixels on every side, its edge pixels repeated, in
    // row bands on the threads.
    void growAtEdges(const cv::Mat& image, cv::Mat& grown, int reach)
    {
        grown.create(image.rows + 2 * reach, image.cols + 2 * reach, image.type());
        forEachBand(grown.rows, (double) grown.cols * (double) image.channels(), [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
            {
                const uint8_t* row = image.ptr<uint8_t>(std::min(std::max(y - reach, 0), image.rows - 1));
                sxPadRowAtEdges(row, image.cols, image.channels(), reach, reach, grown.ptr<uint8_t>(y));
            }
        });
    }

    // One stage, in place: the mean of the centre and the taps per byte,
    // each read as the rasteriser reads it. The image is read through a copy
    // grown by the taps' reach on every side, its edge pixels repeated, and
    // then written over.
    void applyTaps(cv::Mat& image, const std::vector<DirectionalTap>& taps, cv::Mat& grown)
    {
        int reach = 0;
        for (const DirectionalTap& tap : taps)
            reach = std::max({ reach, std::abs(tap.dx), std::abs(tap.dy), std::abs(tap.dx + 1), std::abs(tap.dy + 1) });
        growAtEdges(image, grown, reach);

        const int rowBytes = image.cols * image.channels();
        const size_t centre = (size_t) reach * (size_t) image.channels();
        const float total = 1.0f + (float) taps.size();
        forEachRowBand(image.rows, tapBandsPerThread, (double) rowBytes * 4.0 * (double) taps.size(),
                       [&](int begin, int end) {
            std::vector<TapRowMixes> mixes;
            mixes.reserve(taps.size());
            for (const DirectionalTap& tap : taps)
                mixes.emplace_back(grown, tap, reach, rowBytes);
            const int pairCount = (int) taps.size() / 2;
            std::vector<const uint8_t*> upper(taps.size()), lower(taps.size());
            std::vector<int> weights;
            for (const DirectionalTap& tap : taps)
                weights.push_back(tap.wy);
            for (int y = begin; y < end; ++y)
            {
                for (size_t t = 0; t < 2 * (size_t) pairCount; ++t)
                {
                    mixes[t].advanceTo(y);
                    upper[t] = mixes[t].upper(y);
                    lower[t] = mixes[t].lower(y);
                }
                sxStoreBilinearMeansRow(image.ptr<uint8_t>(y), grown.ptr<uint8_t>(y + reach) + centre, upper.data(),
                                        lower.data(), weights.data(), pairCount, total, rowBytes);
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
    const FourLaneReader imageLanes(source);
    const FourLaneFieldReader fieldLanes(mapping);
    const int width = source.cols;
    const SmoothingTrack track { source, std::max(stepsEachWay, 0), stepLength,
                                 1.0f + 2.0f * (float) std::max(stepsEachWay, 0), (float) mapping.bandTop };

    forEachBand(source.rows, (double) width * 60.0 * (double) (stepsEachWay + 1), [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            uint8_t* out = destination.ptr<uint8_t>(y);
            int x = 0;
            for (; x + 4 <= width; x += 4)
                smoothFourPixels(track, imageLanes, fieldLanes, x, y, out + x * 4);
            for (; x < width; ++x)
                smoothPixel(track, image, field, x, y, out + x * 4);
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
    if (std::floor(reach) < 1.0f || stageCount < 1 || image.empty())
        return;
    const std::vector<DirectionalTap> taps = directionalTaps(angle, reach);
    // Every stage keeps the centre's alpha: only the colour bytes are blurred.
    cv::Mat colours = rasterWithin(scratch, image.size(), CV_8UC3);
    takeColourBytes(image, colours, 3);
    for (int stage = 0; stage < stageCount; ++stage)
        applyTaps(colours, taps, grown);
    putColourBytes(colours, image);
}

void lightenRows(cv::Mat& base, int firstRow, const cv::Mat& top, int topFirstRow, int rowCount, float strength)
{
    const int width = base.cols;
    const SxTessarynCpuRowKernels& rows = sxTessarynCpuRowKernels();
    forEachBand(rowCount, (double) width * 8.0, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            rows.lightenRow(base.ptr<uint8_t>(firstRow + i), top.ptr<uint8_t>(topFirstRow + i), strength, width);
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

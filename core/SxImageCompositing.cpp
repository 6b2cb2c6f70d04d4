// Compositing, mixing, conversions and rectangle copies of SxImageRgbaBytes.
// Every loop visits only pixels that lie inside every raster it touches.

#include "SxImageAlphaByte.h"
#include "SxImageRgbaBytes.h"
#include "SxPixelOps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Turns on the wide row routines for x86-64 with a compiler that takes GNU attributes. They are
// compiled beside the narrower ones, and cpuHasAvx2 picks between them at run time.
#define SX_AVX2_ROWS 1
#include <immintrin.h>
// Allows AVX2 instructions inside one function without raising the requirement for the rest of the
// program. A function marked so may run only after cpuHasAvx2 has returned true; on an older
// processor it would stop with an illegal instruction.
#define SX_AVX2 __attribute__((target("avx2")))
#endif

using SxOverRule::truncToByte;

namespace
{
    // The size given for a raster that does not take part: it is so large that it never wins the
    // minimum in spanInside.
    constexpr int unbounded = INT_MAX;

    // The pixels of rect (null = the whole destination) inside a destination
    // of dw x dh and inside the other rasters' sizes as well; empty when the
    // rect misses any of them.
    SxPixelSpan spanInside(SxRect rect, int dw, int dh, int w2 = unbounded, int h2 = unbounded,
                           int w3 = unbounded, int h3 = unbounded) noexcept
    {
        // The rect came by value, so clipping it here leaves the caller's rectangle as it was.
        SxPixelSpan span = clipRectToImage(rect, dw, dh);
        if (span.isEmpty())
            return span;
        // Edges are inclusive: a destination 100 wide with a source 60 wide gives min(99, 59) =
        // 59. If the other raster ends before span.left, right falls below left and the row loops
        // do nothing.
        span.right = std::min({ span.right, w2 - 1, w3 - 1 });
        span.bottom = std::min({ span.bottom, h2 - 1, h3 - 1 });
        return span;
    }

    bool hasPixels(const SxImageRgbaBytes& image) noexcept { return image.pixels != nullptr && image.width > 0 && image.height > 0; }
    bool hasPixels(const SxImageAlphaByte& mask) noexcept { return mask.pixels != nullptr && mask.width > 0 && mask.height > 0; }

    // Opacities and mix weights outside 0..1 (or NaN) are brought into range.
    float unitRange(float v) noexcept
    {
        // Written as a negation because a comparison with NaN is false, so NaN lands here and
        // becomes 0.
        if (! (v > 0.0f))
            return 0.0f;
        return v < 1.0f ? v : 1.0f;
    }

    // Truncates a coordinate toward zero; far-out values are held where
    // integer arithmetic on them cannot overflow.
    long long truncCoordinate(double v) noexcept
    {
        // Converting a double beyond the range of the integer type is undefined, so values are
        // held at one thousand million first. Sums of a few such values with image sizes still fit
        // easily in 64 bits.
        constexpr double limit = 1.0e9;
        if (! (v > -limit))
            return (long long) -limit;
        if (v > limit)
            return (long long) limit;
        return (long long) v;
    }

    // The last integer n with n <= v, held like truncCoordinate.
    long long lastAtOrBelow(double v) noexcept
    {
        // Floor and truncation differ below zero: an edge at -0.5 gives -1 here, so column 0 is
        // left out, where truncation would give 0 and let it in.
        return truncCoordinate(std::floor(std::max(-1.0e9, std::min(1.0e9, v))));
    }

    // Hands fn the address of the four bytes of each pixel, row by row. Nothing is clipped here,
    // so the span must come from spanInside with the size of this raster.
    template <typename Fn>
    void visit(SxImageRgbaBytes& dst, const SxPixelSpan& span, Fn&& fn)
    {
        for (int y = span.top; y <= span.bottom; ++y)
        {
            uint8_t* d = dst.getRow(y) + (size_t) span.left * 4;
            for (int x = span.left; x <= span.right; ++x, d += 4)
                fn(d);
        }
    }

    // Source and destination are read at the same coordinates, so the span must lie inside both.
    template <typename Fn>
    void visitWithSource(SxImageRgbaBytes& dst, const SxImageRgbaBytes& src, const SxPixelSpan& span, Fn&& fn)
    {
        for (int y = span.top; y <= span.bottom; ++y)
        {
            uint8_t* d = dst.getRow(y) + (size_t) span.left * 4;
            const uint8_t* s = src.getRow(y) + (size_t) span.left * 4;
            for (int x = span.left; x <= span.right; ++x, d += 4, s += 4)
                fn(d, s);
        }
    }

    template <typename Fn>
    void visitWithMask(SxImageRgbaBytes& dst, const SxImageAlphaByte& mask, const SxPixelSpan& span, Fn&& fn)
    {
        for (int y = span.top; y <= span.bottom; ++y)
        {
            uint8_t* d = dst.getRow(y) + (size_t) span.left * 4;
            // The mask has one byte a pixel, so its column offset is not multiplied by four as the
            // raster's is.
            const uint8_t* m = mask.getRowPointer(y) + span.left;
            for (int x = span.left; x <= span.right; ++x, d += 4, ++m)
                fn(d, *m);
        }
    }

    template <typename Fn>
    void visitWithSourceAndMask(SxImageRgbaBytes& dst, const SxImageRgbaBytes& src, const SxImageAlphaByte& mask,
                                const SxPixelSpan& span, Fn&& fn)
    {
        for (int y = span.top; y <= span.bottom; ++y)
        {
            uint8_t* d = dst.getRow(y) + (size_t) span.left * 4;
            const uint8_t* s = src.getRow(y) + (size_t) span.left * 4;
            const uint8_t* m = mask.getRowPointer(y) + span.left;
            for (int x = span.left; x <= span.right; ++x, d += 4, s += 4, ++m)
                fn(d, s, *m);
        }
    }

    // source alpha x opacity byte / 255, rounded as the over rule rounds.
    int scaledAlpha(int alpha, int opacity) noexcept
    {
        // Divides by 255 with shifts alone. Alpha 200 at opacity 128: 25600 + 128 = 25728, plus
        // its own upper part 100 makes 25828, and the last shift gives 100.
        const int t = alpha * opacity + 128;
        return (t + (t >> 8)) >> 8;
    }

    constexpr int fullOpacity = 255;

    // The integer over rule along one row: count source pixels over count
    // destination pixels, the source alpha scaled by opacity (0..255).
    void overRowScalar(uint8_t* d, const uint8_t* s, int count, int opacity) noexcept
    {
        // Serves as the fallback and as the tail of the vector rows, so a change to this rule has
        // to be made in those as well. Full opacity passes the source alpha through untouched.
        for (int i = 0; i < count; ++i, d += 4, s += 4)
            SxOverRule::blendPixel(d, s, opacity == fullOpacity ? s[0] : scaledAlpha(s[0], opacity));
    }

#if defined(__SSE2__)
    // The same rule four pixels at a time, with the same integer steps and the
    // same single-precision product, so every byte equals the scalar result.
    void overRow(uint8_t* d, const uint8_t* s, int count, int opacity) noexcept
    {
        // Each 32-bit lane holds one pixel. Memory order A, R, G, B puts alpha in the lowest byte
        // of the lane, which is why this mask picks out the alpha.
        const __m128i lowByte = _mm_set1_epi32(0xff);
        const __m128i colourBytes = _mm_set1_epi32((int) 0xffffff00u);
        const __m128i c128 = _mm_set1_epi32(128);
        const __m128i c255 = _mm_set1_epi32(255);
        const __m128i zero = _mm_setzero_si128();
        const __m128i opacityLanes = _mm_set1_epi32(opacity);
        const __m128 one = _mm_set1_ps(1.0f);

        // (x + (x >> 8)) >> 8 of x = a x b + 128, for bytes a and b; the
        // products stay below 65536, so 16-bit multiplies in 32-bit lanes do.
        auto roundedProduct = [c128](__m128i a, __m128i b)
        {
            const __m128i t = _mm_add_epi32(_mm_mullo_epi16(a, b), c128);
            return _mm_srli_epi32(_mm_add_epi32(t, _mm_srli_epi32(t, 8)), 8);
        };

        int i = 0;
        // Runs only while four whole pixels remain, so neither the loads nor the store reach past
        // the row. They are unaligned forms because a span may start at any column.
        for (; i + 4 <= count; i += 4, d += 16, s += 16)
        {
            const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));

            __m128i a = _mm_and_si128(S, lowByte);
            if (opacity != fullOpacity)
                a = roundedProduct(a, opacityLanes);
            // The destination's share of the result: its alpha times what the source leaves open.
            // Source alpha 128 over an opaque pixel leaves k = 127, so out is 255.
            const __m128i k = roundedProduct(_mm_sub_epi32(c255, a), _mm_and_si128(D, lowByte));
            const __m128i out = _mm_add_epi32(a, k);
            // Lanes with out = 0 give infinities here; they are replaced below.
            const __m128 r = _mm_div_ps(one, _mm_cvtepi32_ps(out));
            // Puts a in the low and k in the high 16 bits of each lane. With the colours packed
            // the same way, one multiply-add gives source x a + destination x k; the factors stay
            // within 255, so the signed 16-bit inputs hold them.
            const __m128i weights = _mm_or_si128(a, _mm_slli_epi32(k, 16));

            // Starts with the new alpha in the low byte; each pass of the loop adds one colour at
            // its own shift.
            __m128i general = out;
            for (int shift = 8; shift <= 24; shift += 8)
            {
                const __m128i sc = _mm_and_si128(_mm_srli_epi32(S, shift), lowByte);
                const __m128i dc = _mm_and_si128(_mm_srli_epi32(D, shift), lowByte);
                const __m128i sum = _mm_madd_epi16(_mm_or_si128(sc, _mm_slli_epi32(dc, 16)), weights);
                // Conversion with truncation, not rounding, as in the scalar rule; a rounding
                // conversion would make some bytes differ by one between the vector part of a row
                // and its tail.
                const __m128i c = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), r));
                general = _mm_or_si128(general, _mm_slli_epi32(c, shift));
            }

            // k = 0: nothing shows through, the source colours with alpha a
            // (at a = 255 the whole source pixel). a = 0: unchanged.
            const __m128i sourceColours = _mm_or_si128(_mm_and_si128(S, colourBytes), a);
            const __m128i kZero = _mm_cmpeq_epi32(k, zero);
            // Selects by masks, since SSE2 has no blend instruction: source colours where k is 0,
            // the weighted result elsewhere.
            __m128i result = _mm_or_si128(_mm_and_si128(kZero, sourceColours), _mm_andnot_si128(kZero, general));
            const __m128i aZero = _mm_cmpeq_epi32(a, zero);
            // Has to come last. Where both alphas are 0, k is 0 too, and this choice must win so
            // that the destination pixel keeps its bytes, colours included.
            result = _mm_or_si128(_mm_and_si128(aZero, D), _mm_andnot_si128(aZero, result));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), result);
        }
        // The pointers have moved along with i, so they already stand at the zero to three pixels
        // left over.
        overRowScalar(d, s, count - i, opacity);
    }
#else
    void overRow(uint8_t* d, const uint8_t* s, int count, int opacity) noexcept { overRowScalar(d, s, count, opacity); }
#endif

#if SX_AVX2_ROWS
    bool cpuHasAvx2() noexcept
    {
        // The processor is asked once, at the first call; initialisation of a local static is
        // thread-safe.
        static const bool has = __builtin_cpu_supports("avx2");
        return has;
    }

    // Eight-lane form of roundedProduct in overRow; the two must keep the same steps or rows would
    // change with the processor.
    SX_AVX2 inline __m256i roundedProduct8(__m256i a, __m256i b) noexcept
    {
        const __m256i t = _mm256_add_epi32(_mm256_mullo_epi16(a, b), _mm256_set1_epi32(128));
        return _mm256_srli_epi32(_mm256_add_epi32(t, _mm256_srli_epi32(t, 8)), 8);
    }

    // overRow eight pixels at a time.
    SX_AVX2 void overRowAvx2(uint8_t* d, const uint8_t* s, int count, int opacity) noexcept
    {
        const __m256i lowByte = _mm256_set1_epi32(0xff);
        const __m256i colourBytes = _mm256_set1_epi32((int) 0xffffff00u);
        const __m256i c255 = _mm256_set1_epi32(255);
        const __m256i zero = _mm256_setzero_si256();
        const __m256i opacityLanes = _mm256_set1_epi32(opacity);
        const __m256 one = _mm256_set1_ps(1.0f);

        int i = 0;
        // Follows overRow step by step on eight pixels. The comments there on lanes, weights and
        // truncation hold here too.
        for (; i + 8 <= count; i += 8, d += 32, s += 32)
        {
            const __m256i S = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
            const __m256i D = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));

            __m256i a = _mm256_and_si256(S, lowByte);
            if (opacity != fullOpacity)
                a = roundedProduct8(a, opacityLanes);
            const __m256i aZero = _mm256_cmpeq_epi32(a, zero);
            // All 32 mask bits set means eight fully transparent source pixels, which change
            // nothing. The loop header still moves both pointers on, so continuing is enough.
            if (_mm256_movemask_epi8(aZero) == -1)
                continue;

            const __m256i k = roundedProduct8(_mm256_sub_epi32(c255, a), _mm256_and_si256(D, lowByte));
            const __m256i out = _mm256_add_epi32(a, k);
            const __m256 r = _mm256_div_ps(one, _mm256_cvtepi32_ps(out));
            const __m256i weights = _mm256_or_si256(a, _mm256_slli_epi32(k, 16));

            __m256i general = out;
            for (int shift = 8; shift <= 24; shift += 8)
            {
                // The shift varies with the loop, so its count is passed in a register rather than
                // as a constant in the instruction.
                const __m128i count128 = _mm_cvtsi32_si128(shift);
                const __m256i sc = _mm256_and_si256(_mm256_srl_epi32(S, count128), lowByte);
                const __m256i dc = _mm256_and_si256(_mm256_srl_epi32(D, count128), lowByte);
                const __m256i sum = _mm256_madd_epi16(_mm256_or_si256(sc, _mm256_slli_epi32(dc, 16)), weights);
                const __m256i c = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), r));
                general = _mm256_or_si256(general, _mm256_sll_epi32(c, count128));
            }

            const __m256i sourceColours = _mm256_or_si256(_mm256_and_si256(S, colourBytes), a);
            const __m256i kZero = _mm256_cmpeq_epi32(k, zero);
            // The blend takes its second operand where the mask is set: first the source colours
            // where k is 0, then, in the next step, the old pixel where a is 0. That order matters
            // as it does in overRow.
            __m256i result = _mm256_blendv_epi8(general, sourceColours, kZero);
            result = _mm256_blendv_epi8(result, D, aZero);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), result);
        }
        // Up to seven pixels remain; overRow takes four of them together if it can and the rest
        // singly.
        overRow(d, s, count - i, opacity);
    }
#endif

    // Both rasters must have pixels and the span must lie inside both. Opacity 255 means the
    // source alpha as it stands.
    void overRows(SxImageRgbaBytes& dst, const SxImageRgbaBytes& src, const SxPixelSpan& span, int opacity) noexcept
    {
#if SX_AVX2_ROWS
        // Read once before the loop, so all rows of one call go the same way.
        const bool wide = cpuHasAvx2();
#endif
        for (int y = span.top; y <= span.bottom; ++y)
        {
            uint8_t* d = dst.getRow(y) + (size_t) span.left * 4;
            const uint8_t* s = src.getRow(y) + (size_t) span.left * 4;
#if SX_AVX2_ROWS
            if (wide)
            {
                overRowAvx2(d, s, span.width(), opacity);
                continue;
            }
#endif
            overRow(d, s, span.width(), opacity);
        }
    }

    // Coverage of the double-precision rule from the mask byte and the source alpha.
    enum class CoverageKind { mask, inverseMask, maskWithOpacity };

    // Every product is cut down, not rounded: mask 128 with source alpha 200 gives 25600 / 255 =
    // 100. The opacity matters only for maskWithOpacity.
    inline int coverageOf(CoverageKind kind, int mask, int sourceAlpha, float opacity) noexcept
    {
        switch (kind)
        {
            case CoverageKind::mask: return mask * sourceAlpha / 255;
            case CoverageKind::inverseMask: return (255 - mask) * sourceAlpha / 255;
            case CoverageKind::maskWithOpacity: break;
        }
        // Multiplies from left to right and divides last. The vector row repeats this order
        // exactly, because another order could round differently and shift a byte by one.
        return (int) ((float) mask * opacity * (float) sourceAlpha / 255.0f);
    }

    // Sets the result that coverageRowAvx2 has to match, and finishes that routine's rows.
    void coverageRowScalar(uint8_t* d, const uint8_t* s, const uint8_t* m, int count, CoverageKind kind,
                           float opacity) noexcept
    {
        for (int i = 0; i < count; ++i, d += 4, s += 4, ++m)
            SxOverRule::blendCoverage(d, s, coverageOf(kind, *m, s[0], opacity));
    }

#if SX_AVX2_ROWS
    // coverageRowScalar four pixels at a time in double precision, with the
    // same operations in the same order, so every byte equals the scalar result.
    SX_AVX2 void coverageRowAvx2(uint8_t* d, const uint8_t* s, const uint8_t* m, int count, CoverageKind kind,
                                 float opacity) noexcept
    {
        const __m128i lowByte = _mm_set1_epi32(0xff);
        const __m128i c255 = _mm_set1_epi32(255);
        const __m128i zero = _mm_setzero_si128();
        const __m128 f255 = _mm_set1_ps(255.0f);
        const __m128 opacityLanes = _mm_set1_ps(opacity);
        const __m256d d255 = _mm256_set1_pd(255.0);
        const __m256d oneD = _mm256_set1_pd(1.0);
        const __m256d half = _mm256_set1_pd(0.5);
        const __m256d inverseOf255 = _mm256_div_pd(oneD, d255);

        int i = 0;
        for (; i + 4 <= count; i += 4, d += 16, s += 16, m += 4)
        {
            const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            // Four mask bytes are copied into an integer, since the address need not be aligned,
            // and then widened to one 32-bit lane each. The loop condition guarantees that four
            // are left.
            int maskBytes;
            std::memcpy(&maskBytes, m, 4);
            const __m128i M = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(maskBytes));
            const __m128i sa = _mm_and_si128(S, lowByte);

            // Integer division of a product below 65536 by 255 is exact in single precision.
            __m128i cover;
            // Mask x opacity x source alpha / 255 in the same order as coverageOf, then truncated.
            if (kind == CoverageKind::maskWithOpacity)
                cover = _mm_cvttps_epi32(_mm_div_ps(_mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(M), opacityLanes),
                                                               _mm_cvtepi32_ps(sa)),
                                                    f255));
            else
            {
                const __m128i weight = kind == CoverageKind::mask ? M : _mm_sub_epi32(c255, M);
                // A 16-bit multiply is enough: 255 x 255 = 65025 still fits as an unsigned low
                // half, and the upper half of each lane stays 0.
                cover = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_mullo_epi16(weight, sa)), f255));
            }
            const __m128i coverZero = _mm_cmpeq_epi32(cover, zero);
            // With no coverage in any of the four lanes the destination stays as it is, so the
            // divisions below are saved.
            if (_mm_movemask_epi8(coverZero) == 0xffff)
                continue;

            const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
            const __m128i da = _mm_and_si128(D, lowByte);
            const __m256d coverD = _mm256_cvtepi32_pd(cover);
            // Over an opaque destination e is exactly 255 and 1 / e a constant.
            const bool opaqueDest = _mm_movemask_epi8(_mm_cmpeq_epi32(da, c255)) == 0xffff;
            // The new alpha before truncation: what the destination lacks, times the coverage /
            // 255, plus its own alpha. Destination alpha 100 with coverage 51 gives 155 x 51 / 255
            // = 31, so e is 131.
            const __m256d e = opaqueDest ? d255
                                         : _mm256_add_pd(_mm256_div_pd(_mm256_cvtepi32_pd(_mm_mullo_epi16(_mm_sub_epi32(c255, da), cover)), d255),
                                                         _mm256_cvtepi32_pd(da));
            const __m256d inverse = opaqueDest ? inverseOf255 : _mm256_div_pd(oneD, e);
            // The destination's weight is what remains of e after the coverage: 131 - 51 = 80 in
            // the example above.
            const __m256d rest = _mm256_sub_pd(e, coverD);

            // The alpha is truncated, while the colours below get one half added before their
            // truncation and so are rounded.
            __m128i result = _mm256_cvttpd_epi32(e);
            for (int shift = 8; shift <= 24; shift += 8)
            {
                const __m128i count128 = _mm_cvtsi32_si128(shift);
                const __m128i sc = _mm_and_si128(_mm_srl_epi32(S, count128), lowByte);
                const __m128i dc = _mm_and_si128(_mm_srl_epi32(D, count128), lowByte);
                const __m256d sum = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_mullo_epi16(sc, cover)),
                                                  _mm256_mul_pd(_mm256_cvtepi32_pd(dc), rest));
                const __m128i c = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(sum, inverse), half));
                result = _mm_or_si128(result, _mm_sll_epi32(c, count128));
            }
            // Lanes without coverage get their old pixel back. This also discards a lane where
            // coverage and destination alpha are both 0, whose inverse was infinite.
            result = _mm_blendv_epi8(result, D, coverZero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), result);
        }
        coverageRowScalar(d, s, m, count - i, kind, opacity);
    }
#endif

    // Cuts the work into rows and chooses the routine for them. All three rasters must contain the
    // span.
    void coverageRows(SxImageRgbaBytes& dst, const SxImageRgbaBytes& src, const SxImageAlphaByte& mask,
                      const SxPixelSpan& span, CoverageKind kind, float opacity) noexcept
    {
#if SX_AVX2_ROWS
        const bool wide = cpuHasAvx2();
#endif
        for (int y = span.top; y <= span.bottom; ++y)
        {
            uint8_t* d = dst.getRow(y) + (size_t) span.left * 4;
            const uint8_t* s = src.getRow(y) + (size_t) span.left * 4;
            const uint8_t* m = mask.getRowPointer(y) + span.left;
#if SX_AVX2_ROWS
            if (wide)
            {
                coverageRowAvx2(d, s, m, span.width(), kind, opacity);
                continue;
            }
#endif
            coverageRowScalar(d, s, m, span.width(), kind, opacity);
        }
    }

    // trunc(opacity x 255) as the 8-bit opacity of the integer rule.
    int opacityByte(float opacity) noexcept { return (int) (unitRange(opacity) * 255.0f); }

    // The masked composites: the source over the destination inside the
    // rectangle and all three rasters, covered as the kind says.
    void compositeOverThroughMask(SxImageRgbaBytes& dst, const SxImageRgbaBytes& src, const SxImageAlphaByte& mask,
                                  const SxRect& rect, CoverageKind kind, float opacity) noexcept
    {
        // Checked before any row address is formed, since an empty raster has no pixels to point
        // into.
        if (! hasPixels(dst) || ! hasPixels(src) || ! hasPixels(mask))
            return;
        coverageRows(dst, src, mask,
                     spanInside(rect, dst.width, dst.height, src.width, src.height, mask.width, mask.height), kind,
                     opacity);
    }

    // The colour over the destination inside the rectangle, its alpha scaled
    // by the mask byte (or by its inverse).
    template <bool inverse>
    void fillColourThroughCoverage(SxImageRgbaBytes& dst, uint32_t colour, const SxImageAlphaByte& mask,
                                   const SxRect& rect) noexcept
    {
        // The alpha fraction is worked out once and multiplied by each mask byte. Colour alpha 51
        // is 0.2, so mask value 100 gives coverage 20, and its inverse, 155, gives 31.
        if (! hasPixels(dst) || ! hasPixels(mask))
            return;
        uint8_t c[4];
        unpackColour(colour, c);
        const float alphaFraction = (float) c[0] / 255.0f;
        visitWithMask(dst, mask, spanInside(rect, dst.width, dst.height, mask.width, mask.height),
                      [&c, alphaFraction](uint8_t* d, uint8_t m)
                      { SxOverRule::blend(d, c + 1, (int) (alphaFraction * (float) (inverse ? 255 - m : m))); });
    }
}

// --- Compositing ---------------------------------------------------------------

void SxImageRgbaBytes::compositeOver(const SxImageRgbaBytes& source, SxRect rect) noexcept
{
    if (! hasPixels(*this) || ! hasPixels(source))
        return;
    overRows(*this, source, spanInside(rect, width, height, source.width, source.height), fullOpacity);
}

void SxImageRgbaBytes::compositeOverWithOpacity(const SxImageRgbaBytes& source, float opacity, SxRect rect) noexcept
{
    if (! hasPixels(*this) || ! hasPixels(source))
        return;
    // Truncated to a byte: 0.5 becomes 127. An opacity below 1 / 255 becomes 0, and the call then
    // ends without visiting a pixel.
    const int o = opacityByte(opacity);
    if (o == 0)
        return;
    overRows(*this, source, spanInside(rect, width, height, source.width, source.height), o);
}

void SxImageRgbaBytes::compositePremultipliedOver(const SxImageRgbaBytes& source, SxRect rect) noexcept
{
    if (! hasPixels(*this) || ! hasPixels(source))
        return;
    visitWithSource(*this, source, spanInside(rect, width, height, source.width, source.height),
                    [](uint8_t* d, const uint8_t* s)
                    {
                        const int sa = s[0];
                        // Leaves before the table lookup below, where a transparent source over a
                        // transparent pixel would give index 0.
                        if (sa == 0)
                            return;
                        if (sa == 255)
                        {
                            std::memcpy(d, s, 4);
                            return;
                        }
                        // Uses the old destination alpha, so it has to be taken before d[0] is
                        // overwritten.
                        const int k = SxOverRule::remainingCover(sa, d[0]);
                        const int out = sa + k;
                        // The index lies in 1..255 here, because the source alpha is above 0 and k
                        // is at most what that alpha leaves open.
                        const float r = SxOverRule::reciprocals[(size_t) out];
                        d[0] = (uint8_t) out;
                        // The source colour is already multiplied by its alpha, so its weight is
                        // 255 instead of sa. Dividing by out leaves a straight-alpha pixel:
                        // premultiplied 128 at alpha 128 over opaque black gives 128 x 255 / 255 =
                        // 128.
                        for (int c = 1; c < 4; ++c)
                            d[c] = truncToByte((float) (s[c] * 255 + d[c] * k) * r);
                    });
}

void SxImageRgbaBytes::compositeOverMasked(const SxImageRgbaBytes& source, const SxImageAlphaByte& mask, SxRect rect) noexcept
{
    // The opacity argument has no effect for this kind of coverage.
    compositeOverThroughMask(*this, source, mask, rect, CoverageKind::mask, 1.0f);
}

void SxImageRgbaBytes::compositeOverInverseMasked(const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                                                  SxRect rect) noexcept
{
    compositeOverThroughMask(*this, source, mask, rect, CoverageKind::inverseMask, 1.0f);
}

void SxImageRgbaBytes::compositeOverMaskedWithOpacity(const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                                                      float opacity, SxRect rect) noexcept
{
    // Held to 0..1 before use, so that the coverage cannot exceed the source alpha.
    compositeOverThroughMask(*this, source, mask, rect, CoverageKind::maskWithOpacity, unitRange(opacity));
}

void SxImageRgbaBytes::compositeUnderWithOpacity(const SxImageRgbaBytes& source, float opacity, SxRect rect) noexcept
{
    if (! hasPixels(*this) || ! hasPixels(source))
        return;
    const float o = unitRange(opacity);
    visitWithSource(*this, source, spanInside(rect, width, height, source.width, source.height),
                    [o](uint8_t* d, const uint8_t* s)
                    {
                        // The old pixel is set aside, the source takes its place, and the old
                        // pixel is then blended on top. Writing the source first without this copy
                        // would lose the upper layer.
                        uint8_t above[4];
                        std::memcpy(above, d, 4);
                        std::memcpy(d, s, 4);
                        const int e = (int) ((float) above[0] * o);
                        // Where the old pixel contributes nothing, the bare source remains. So an
                        // opacity of 0 replaces the whole area with the source.
                        if (e == 0)
                            return;
                        SxOverRule::blend(d, above + 1, e);
                    });
}

void SxImageRgbaBytes::fillColourThroughMask(uint32_t colour, const SxImageAlphaByte& mask, SxRect rect) noexcept
{
    fillColourThroughCoverage<false>(*this, colour, mask, rect);
}

void SxImageRgbaBytes::fillColourThroughInverseMask(uint32_t colour, const SxImageAlphaByte& mask) noexcept
{
    // The empty rect stands for the whole destination, cut to the size of the mask.
    fillColourThroughCoverage<true>(*this, colour, mask, {});
}

void SxImageRgbaBytes::fillColourThroughMaskAt(uint32_t colour, const SxImageAlphaByte& mask, int offsetX, int offsetY,
                                               SxRect rect) noexcept
{
    if (! hasPixels(*this) || ! hasPixels(mask))
        return;
    // The rectangle is in mask coordinates, but a null one takes this raster's size; the next step
    // then cuts it to the mask.
    if (rect.isNull())
        rect = SxRect::forImage(width, height);

    // Mask positions inside the mask whose shifted position is inside this raster.
    SxPixelSpan span = clipRectToImage(rect, mask.width, mask.height);
    if (span.isEmpty())
        return;
    // Widened to 64 bits so that negating an offset or subtracting it from the width cannot
    // overflow.
    const long long ox = offsetX, oy = offsetY;
    // With offset -10, a mask 50 wide and a raster 100 wide, left becomes 10 and right stays 49:
    // mask column 10 lands on raster column 0, and the nine columns after 0 and column 0 itself
    // are dropped.
    const long long left = std::max<long long>(span.left, -ox);
    const long long right = std::min<long long>(span.right, width - 1 - ox);
    const long long top = std::max<long long>(span.top, -oy);
    const long long bottom = std::min<long long>(span.bottom, height - 1 - oy);
    if (right < left || bottom < top)
        return;

    uint8_t c[4];
    unpackColour(colour, c);
    const float alphaFraction = (float) c[0] / 255.0f;
    for (long long row = top; row <= bottom; ++row)
    {
        const uint8_t* m = mask.getRowPointer((int) row);
        // The mask row shifted by the offset; the limits above have already made sure that it lies
        // inside this raster.
        uint8_t* d = getRow((int) (row + oy));
        for (long long column = left; column <= right; ++column)
            SxOverRule::blend(d + (column + ox) * 4, c + 1, (int) (alphaFraction * (float) m[column]));
    }
}

void SxImageRgbaBytes::flattenOntoColour(uint32_t colour) noexcept
{
    if (! hasPixels(*this))
        return;
    uint8_t c[4];
    unpackColour(colour, c);
    visit(*this, spanInside({}, width, height),
          [&c](uint8_t* d)
          {
              // The colour is the backdrop here and the pixel lies on top, so the blend needs a
              // separate target. Blending straight into d would overwrite its own source.
              uint8_t result[4];
              std::memcpy(result, c, 4);
              SxOverRule::blendPixel(result, d, d[0]);
              std::memcpy(d, result, 4);
          });
}

// --- Mixing and alpha ---------------------------------------------------------

void SxImageRgbaBytes::mixWith(const SxImageRgbaBytes& source, float t, SxRect rect) noexcept
{
    if (! hasPixels(*this) || ! hasPixels(source))
        return;
    // The factor is used as given, without being held to 0..1.
    const float keep = 1.0f - t;
    visitWithSource(*this, source, spanInside(rect, width, height, source.width, source.height),
                    [t, keep](uint8_t* d, const uint8_t* s)
                    {
                        // Mixes all four bytes alike, alpha included, without weighting the
                        // colours by alpha. Source 200 and destination 100 at t = 0.25 give 50 +
                        // 75 = 125.
                        for (int c = 0; c < 4; ++c)
                            d[c] = truncToByte((float) s[c] * t + (float) d[c] * keep);
                    });
}

void SxImageRgbaBytes::mixWithMasked(const SxImageRgbaBytes& source, const SxImageAlphaByte& mask, float t) noexcept
{
    if (! hasPixels(*this) || ! hasPixels(source) || ! hasPixels(mask))
        return;
    visitWithSourceAndMask(*this, source, mask,
                           spanInside({}, width, height, source.width, source.height, mask.width, mask.height),
                           [t](uint8_t* d, const uint8_t* s, uint8_t m)
                           {
                               // The mask byte scales t for each pixel: 255 gives the full mix,
                               // and 0 leaves a keep factor of 1, so the pixel stays.
                               const float b = (float) m / 255.0f * t;
                               const float keep = 1.0f - b;
                               for (int c = 0; c < 4; ++c)
                                   d[c] = truncToByte((float) s[c] * b + (float) d[c] * keep);
                           });
}

void SxImageRgbaBytes::mixTowardColour(uint32_t colour, float t) noexcept
{
    if (! hasPixels(*this))
        return;
    uint8_t c[4];
    unpackColour(colour, c);
    const float keep = 1.0f - t;
    visit(*this, spanInside({}, width, height),
          [&c, t, keep](uint8_t* d)
          {
              // The colour's alpha is mixed in as well, so a colour that is not opaque also pulls
              // the pixels' alpha toward its own.
              for (int k = 0; k < 4; ++k)
                  d[k] = truncToByte((float) d[k] * keep + (float) c[k] * t);
          });
}

void SxImageRgbaBytes::multiplyAlphaBy(const SxImageRgbaBytes& source, SxRect rect) noexcept
{
    if (! hasPixels(*this) || ! hasPixels(source))
        return;
    // Only the alpha byte changes; the colours stay even where alpha falls to 0. Pixels beyond the
    // source's size keep their alpha.
    visitWithSource(*this, source, spanInside(rect, width, height, source.width, source.height),
                    [](uint8_t* d, const uint8_t* s) { d[0] = truncToByte((float) s[0] / 255.0f * (float) d[0]); });
}

void SxImageRgbaBytes::multiplyAlphaByMask(const SxImageAlphaByte& mask) noexcept
{
    if (! hasPixels(*this) || ! hasPixels(mask))
        return;
    visitWithMask(*this, mask, spanInside({}, width, height, mask.width, mask.height),
                  [](uint8_t* d, uint8_t m) { d[0] = truncToByte((float) m / 255.0f * (float) d[0]); });
}

void SxImageRgbaBytes::fadeAlpha(float t, SxRect rect) noexcept
{
    if (! hasPixels(*this))
        return;
    // At t = 0 alpha stays, and at t = 1 it becomes 0 with the colours still in place.
    const float keep = 1.0f - t;
    visit(*this, spanInside(rect, width, height), [keep](uint8_t* d) { d[0] = truncToByte((float) d[0] * keep); });
}

void SxImageRgbaBytes::mixAlphaTowardOpaque(float t) noexcept
{
    if (! hasPixels(*this))
        return;
    const float keep = 1.0f - t;
    // The part that is the same for all pixels: alpha 100 at t = 0.5 gives 50 + 127.5, truncated
    // to 177.
    const float added = t * 255.0f;
    visit(*this, spanInside({}, width, height),
          [keep, added](uint8_t* d) { d[0] = truncToByte((float) d[0] * keep + added); });
}

// --- Whole-raster conversions -------------------------------------------------

void SxImageRgbaBytes::invertColours() noexcept
{
    if (! hasPixels(*this))
        return;
    visit(*this, spanInside({}, width, height),
          [](uint8_t* d)
          {
              // Alpha is left alone, and since the colours are straight they can be inverted
              // without regard to it.
              d[1] = (uint8_t) (255 - d[1]);
              d[2] = (uint8_t) (255 - d[2]);
              d[3] = (uint8_t) (255 - d[3]);
          });
}

void SxImageRgbaBytes::convertArgbToRgba() noexcept
{
    if (! hasPixels(*this))
        return;
    visit(*this, spanInside({}, width, height),
          [](uint8_t* d)
          {
              uint32_t v;
              std::memcpy(&v, d, 4);
              // Rotates the pixel as one word. On a little-endian machine alpha sits in the low
              // byte and moves to the top, so the bytes A, R, G, B become R, G, B, A in memory.
              v = (v >> 8) | (v << 24);
              std::memcpy(d, &v, 4);
          });
}

void SxImageRgbaBytes::convertRgbaToArgb() noexcept
{
    if (! hasPixels(*this))
        return;
    visit(*this, spanInside({}, width, height),
          [](uint8_t* d)
          {
              uint32_t v;
              std::memcpy(&v, d, 4);
              // The opposite rotation, which undoes convertArgbToRgba. The raster keeps no note of
              // its current order, so the caller has to pair the two calls.
              v = (v << 8) | (v >> 24);
              std::memcpy(d, &v, 4);
          });
}

namespace
{
    // A new raster of the given size, each pixel taken from where place maps it.
    template <typename Place>
    SxImageRgbaBytes* makeTurned(const SxImageRgbaBytes& source, int newWidth, int newHeight, Place&& place)
    {
        if (! hasPixels(source))
            return nullptr;
        // Failure can show in two ways: no object at all, or an object whose pixels were refused.
        // Both end in null.
        auto* turned = new (std::nothrow) SxImageRgbaBytes(newWidth, newHeight);
        if (turned == nullptr)
            return nullptr;
        if (! turned->isValid())
        {
            // Counted objects are given up through release, not deleted directly.
            turned->release();
            return nullptr;
        }
        // Walks the source and scatters its pixels. place must therefore send every source pixel
        // to a different position inside the new size, or pixels would be written outside or left
        // unset.
        for (int y = 0; y < source.height; ++y)
        {
            const uint8_t* s = source.getRow(y);
            for (int x = 0; x < source.width; ++x, s += 4)
            {
                int tx, ty;
                place(x, y, tx, ty);
                std::memcpy(turned->getRow(ty) + (size_t) tx * 4, s, 4);
            }
        }
        return turned;
    }
}

SxImageRgbaBytes* SxImageRgbaBytes::rotated90() const
{
    const int h = height;
    // Clockwise: in an image 3 wide and 2 high, the top-left pixel goes to column 2 - 1 - 0 = 1,
    // row 0, the top right of the new 2 x 3 image.
    return makeTurned(*this, height, width, [h](int x, int y, int& tx, int& ty) { tx = h - 1 - y; ty = x; });
}

SxImageRgbaBytes* SxImageRgbaBytes::rotated270() const
{
    const int w = width;
    // Three quarter turns clockwise: in the same 3 x 2 image the top-left pixel goes to column 0,
    // row 2, the bottom left.
    return makeTurned(*this, height, width, [w](int x, int y, int& tx, int& ty) { tx = y; ty = w - 1 - x; });
}

SxImageRgbaBytes* SxImageRgbaBytes::rotated180() const
{
    const int w = width, h = height;
    return makeTurned(*this, width, height, [w, h](int x, int y, int& tx, int& ty) { tx = w - 1 - x; ty = h - 1 - y; });
}

// --- Rectangle copies ---------------------------------------------------------

void SxImageRgbaBytes::copyRectFrom(const SxImageRgbaBytes& source, const SxRect& rect, const SxPoint& point) noexcept
{
    if (! hasPixels(*this) || ! hasPixels(source) || ! rect.isFinite() || ! point.isFinite())
        return;

    const long long px = truncCoordinate(point.x), py = truncCoordinate(point.y);
    // The shift from a source column to its destination column. With rect.left 10 and the point at
    // 30 it is 20, so source column 10 arrives at column 30.
    const long long dx = truncCoordinate((double) ((float) px - rect.left));
    const long long dy = truncCoordinate((double) ((float) py - rect.top));

    // Three limits apply: the target point, the edge of this raster, and dx, where source column 0
    // would land.
    const long long firstColumn = std::max({ px, 0LL, dx });
    // The same limits at the other end, all inclusive. With shift 20 and rect.right 19 the last
    // column is 39, unless one of the rasters ends sooner.
    const long long lastColumn = std::min({ lastAtOrBelow((double) dx + rect.right), (long long) width - 1,
                                            dx + source.width - 1 });
    const long long firstRow = std::max({ py, 0LL, dy });
    const long long lastRow = std::min({ lastAtOrBelow((double) dy + rect.bottom), (long long) height - 1,
                                         dy + source.height - 1 });
    if (lastColumn < firstColumn || lastRow < firstRow)
        return;

    const bool sameSize = source.width == width && source.height == height;
    // When the copy covers two rasters of equal size without a shift, it is handed to the
    // whole-raster copy.
    if (sameSize && firstColumn == 0 && firstRow == 0 && lastColumn == width - 1 && lastRow == height - 1
        && point.x == 0.0f && point.y == 0.0f)
    {
        copyPixelsFrom(source);
        return;
    }

    // Both ends are inclusive, hence the added one. memmove is used below because it also copes
    // with a row moved within itself.
    const size_t rowBytes = (size_t) (lastColumn - firstColumn + 1) * 4;
    for (long long row = firstRow; row <= lastRow; ++row)
        std::memmove(getRow((int) row) + firstColumn * 4, source.getRow((int) (row - dy)) + (firstColumn - dx) * 4,
                     rowBytes);
}

void SxImageRgbaBytes::blitRect(const SxImageRgbaBytes& source, const SxRect& rect, const SxPoint& point) noexcept
{
    if (! hasPixels(*this) || ! hasPixels(source) || ! rect.isFinite() || ! point.isFinite())
        return;

    const long long sourceLeft = truncCoordinate(rect.left);
    const long long destLeft = truncCoordinate(point.x);
    // The width is taken from the untruncated edges, while both left edges are truncated on their
    // own, so source and destination share one run of offsets.
    const long long count = truncCoordinate((double) (rect.right - rect.left + 1.0f));

    // Offsets j of the row that are inside both rasters.
    const long long firstJ = std::max({ 0LL, -sourceLeft, -destLeft });
    // With rect.left -2 and the point at 5, the first offset is 2: source column 0 goes to column
    // 7, and nothing is read before the row.
    const long long lastJ = std::min({ count - 1, source.width - 1 - sourceLeft, width - 1 - destLeft });
    if (lastJ < firstJ)
        return;
    const size_t rowBytes = (size_t) (lastJ - firstJ + 1) * 4;

    const long long firstRow = std::max(truncCoordinate(rect.top), 0LL);
    const long long lastRow = std::min(lastAtOrBelow(rect.bottom), (long long) source.height - 1);
    for (long long a = firstRow; a <= lastRow; ++a)
    {
        // Each row's target is computed in floating point and then truncated, so fractions of
        // rect.top and point.y act together. Rows that fall outside are skipped one by one.
        const long long destRow = truncCoordinate((double) ((float) a - rect.top + point.y));
        if (destRow < 0 || destRow >= height)
            continue;
        std::memmove(getRow((int) destRow) + (destLeft + firstJ) * 4, source.getRow((int) a) + (sourceLeft + firstJ) * 4,
                     rowBytes);
    }
}

void SxImageRgbaBytes::clearRect(SxRect rect) noexcept
{
    if (! hasPixels(*this))
        return;
    // Clipped first, so the byte counts below cannot run past a row. Zeroed pixels are transparent
    // with black colours.
    const SxPixelSpan span = spanInside(rect, width, height);
    for (int y = span.top; y <= span.bottom; ++y)
        std::memset(getRow(y) + (size_t) span.left * 4, 0, (size_t) span.width() * 4);
}

void SxImageRgbaBytes::copyRectFromMask(const SxImageAlphaByte& mask, const SxRect& rect, const SxPoint& point) noexcept
{
    if (! hasPixels(*this) || ! hasPixels(mask) || ! rect.isFinite() || ! point.isFinite())
        return;

    const long long maskLeft = truncCoordinate(rect.left);
    const long long destLeft = truncCoordinate(point.x);
    // Columns are counted in the mask here. With rect.left 10 and the target at -3 the third limit
    // is 13, the mask column that lands on raster column 0.
    const long long firstColumn = std::max({ maskLeft, 0LL, maskLeft - destLeft });
    const long long lastColumn = std::min({ lastAtOrBelow(rect.right), (long long) mask.width - 1,
                                            maskLeft - destLeft + width - 1 });
    if (lastColumn < firstColumn)
        return;

    const long long firstRow = std::max(truncCoordinate(rect.top), 0LL);
    const long long lastRow = std::min(lastAtOrBelow(rect.bottom), (long long) mask.height - 1);
    for (long long row = firstRow; row <= lastRow; ++row)
    {
        const long long destRow = truncCoordinate((double) ((float) row - rect.top + point.y));
        if (destRow < 0 || destRow >= height)
            continue;
        const uint8_t* m = mask.getRowPointer((int) row);
        uint8_t* d = getRow((int) destRow);
        // Writes the mask byte to alpha and all three colours: value 80 gives 80, 80, 80, 80. This
        // replaces the pixel and blends nothing.
        for (long long column = firstColumn; column <= lastColumn; ++column)
            std::memset(d + (destLeft + column - maskLeft) * 4, m[column], 4);
    }
}

void SxImageRgbaBytes::copyRectFromJuceImage(const juce::Image& image, SxRect rect) noexcept
{
    // An image in another format than ARGB leaves the raster unchanged, because the loop below
    // relies on four-byte pixels with alpha last.
    if (! hasPixels(*this) || ! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return;

    const SxPixelSpan span = spanInside(rect, width, height, image.getWidth(), image.getHeight());
    if (span.isEmpty())
        return;

    // BitmapData wants a non-const image even to read; the image is not changed.
    juce::Image readable(image);
    // Maps only the span, so x and y count from its corner, while the raster row still needs
    // span.top added.
    const juce::Image::BitmapData data(readable, span.left, span.top, span.width(), span.height(),
                                       juce::Image::BitmapData::readOnly);
    for (int y = 0; y < span.height(); ++y)
    {
        uint8_t* d = getRow(span.top + y) + (size_t) span.left * 4;
        for (int x = 0; x < span.width(); ++x, d += 4)
        {
            // The framework's ARGB pixel in memory: blue, green, red, alpha, premultiplied.
            const uint8_t* s = data.getPixelPointer(x, y);
            const int a = s[3];
            // Keeps the divisions below away from zero and makes the pixel fully empty.
            if (a == 0)
            {
                std::memset(d, 0, 4);
                continue;
            }
            d[0] = (uint8_t) a;
            // Turns the premultiplied colours back to straight ones and reverses their order. The
            // cap catches a colour above its alpha: 60 at alpha 50 gives 306, held to 255.
            d[1] = (uint8_t) std::min(255, s[2] * 255 / a);
            d[2] = (uint8_t) std::min(255, s[1] * 255 / a);
            d[3] = (uint8_t) std::min(255, s[0] * 255 / a);
        }
    }
}

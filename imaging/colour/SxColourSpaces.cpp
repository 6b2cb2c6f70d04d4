/*
 * Converts single colours between gamma-encoded RGB and other colour spaces. The luma-chroma
 * spaces are sets of weights and offsets run through one shared pair of routines, while HSV and
 * HSL share a hue finder and a sector decoder. The CIE spaces and CAT02 meet in XYZ: RGB is
 * linearised and multiplied into XYZ, the target is reached from there, and the way back ends in
 * xyzToRgb. The only shared state is constant: matrices, plus spaces and an inverse built on first
 * use. No conversion depends on an earlier call.
 */
#include "imaging/colour/SxColourSpaces.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    using ColourMatrix3 = std::array<std::array<double, 3>, 3>;

    // Divides the transposed cofactors by the determinant, so the matrix must not be singular: a
    // zero determinant would fill the result with infinities or NaN.
    ColourMatrix3 inverseOfColourMatrix(const ColourMatrix3& m)
    {
        const double a = m[0][0], b = m[0][1], c = m[0][2];
        const double d = m[1][0], e = m[1][1], f = m[1][2];
        const double g = m[2][0], h = m[2][1], i = m[2][2];
        const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
        return { { { (e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det },
                   { (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det },
                   { (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det } } };
    }

    // The inputs are doubles so that values whose offsets were just subtracted in
    // LumaChromaSpace::toRgb keep their precision until the single rounding to float here.
    void applyColourMatrix(const ColourMatrix3& m, float* o0, float* o1, float* o2, double i0, double i1, double i2)
    {
        *o0 = (float) (m[0][0] * i0 + m[0][1] * i1 + m[0][2] * i2);
        *o1 = (float) (m[1][0] * i0 + m[1][1] * i1 + m[1][2] * i2);
        *o2 = (float) (m[2][0] * i0 + m[2][1] * i1 + m[2][2] * i2);
    }

    // A luma-chroma space: forward weights, offsets added after them, and the
    // exact inverse computed once.
    struct LumaChromaSpace
    {
        // Rows are the output components, columns the weights of red, green and blue.
        ColourMatrix3 forward;
        std::array<double, 3> offset;
        ColourMatrix3 inverse;

        // The inverse is taken from the parameter m, so it does not depend on the order in which
        // the members are declared.
        LumaChromaSpace(const ColourMatrix3& m, std::array<double, 3> o) : forward(m), offset(o), inverse(inverseOfColourMatrix(m)) {}

        void toSpace(float* o0, float* o1, float* o2, float r, float g, float b) const
        {
            const double in[3] = { r, g, b };
            float* out[3] = { o0, o1, o2 };
            for (int row = 0; row < 3; ++row)
                *out[row] = (float) (forward[(size_t) row][0] * in[0] + forward[(size_t) row][1] * in[1]
                                     + forward[(size_t) row][2] * in[2] + offset[(size_t) row]);
        }

        // Undoes toSpace in reverse order: the offsets come off first, then the inverse matrix is
        // applied. A grey's chroma of 128 in yCbCrSpace has to become 0 before the matrix sees it,
        // or the grey would come back tinted.
        void toRgb(float* r, float* g, float* b, float i0, float i1, float i2) const
        {
            applyColourMatrix(inverse, r, g, b, (double) i0 - offset[0], (double) i1 - offset[1], (double) i2 - offset[2]);
        }
    };

    // The first row sums to 1 and the other two to 0, so a grey keeps its level as y and has no
    // chroma. yDbDrSpace and yiqSpace keep the same rule; a changed weight must be balanced within
    // its row.
    const LumaChromaSpace& yuvSpace()
    {
        static const LumaChromaSpace space({ { { 0.299, 0.587, 0.114 }, { -0.147, -0.289, 0.436 },
                                               { 0.615, -0.515, -0.100 } } },
                                           { 0, 0, 0 });
        return space;
    }

    // The weights take RGB in 0..1 straight to byte-sized values: the first row sums to 219, so
    // white gives 219 + 16 = 235 and black gives 16. The chroma rows sum to 0, which leaves greys
    // at 128.
    const LumaChromaSpace& yCbCrSpace()
    {
        static const LumaChromaSpace space({ { { 65.481, 128.553, 24.966 }, { -37.797, -74.203, 112.0 },
                                               { 112.0, -93.786, -18.214 } } },
                                           { 16, 128, 128 });
        return space;
    }

    // Shared by yPbPrSpace and jpegYCbCrSpace, which differ only in their offsets, so a change
    // here alters both.
    const ColourMatrix3 yPbPrWeights = { { { 0.299, 0.587, 0.114 }, { -0.1687367, -0.331264, 0.5 },
                                     { 0.5, -0.418688, -0.081312 } } };

    const LumaChromaSpace& yPbPrSpace()
    {
        static const LumaChromaSpace space(yPbPrWeights, { 0, 0, 0 });
        return space;
    }

    const LumaChromaSpace& jpegYCbCrSpace()
    {
        static const LumaChromaSpace space(yPbPrWeights, { 0, 0.5, 0.5 });
        return space;
    }

    const LumaChromaSpace& yDbDrSpace()
    {
        static const LumaChromaSpace space({ { { 0.299, 0.587, 0.114 }, { -0.450, -0.883, 1.333 },
                                               { -1.333, 1.116, 0.217 } } },
                                           { 0, 0, 0 });
        return space;
    }

    const LumaChromaSpace& yiqSpace()
    {
        static const LumaChromaSpace space({ { { 0.299, 0.587, 0.114 }, { 0.595716, -0.274453, -0.321263 },
                                               { 0.211456, -0.522591, 0.311135 } } },
                                           { 0, 0, 0 });
        return space;
    }

    // --- Hexcone helpers -----------------------------------------------------

    // Hue in degrees of a colour whose largest channel is largest and whose
    // spread is delta (> 0); ties go to red, then green.
    float hexconeHue(float r, float g, float b, float largest, float delta)
    {
        // The sextant starts at 0, 2 or 4 for red, green or blue and moves by at most 1 either
        // way. A red with more blue than green would go negative, so 6 is added: (1, 0, 0.5) gives
        // -0.5 + 6 = 5.5, or 330 degrees.
        float sextant;
        // Exact comparison works here because largest is a copy of one of the three channels.
        if (r == largest)
            sextant = (g - b) / delta + (g < b ? 6.0f : 0.0f);
        else if (g == largest)
            sextant = (b - r) / delta + 2.0f;
        else
            sextant = (r - g) / delta + 4.0f;
        return sextant * 60.0f;
    }

    // The sector road of hsvToRgb: top is the largest channel, x the rising
    // or falling one, m the smallest.
    void hexconeSectors(float* r, float* g, float* b, float h, float top, float chroma, float m)
    {
        // Folds the hue onto one turn and counts it in sextants: -30 becomes 330, then 5.5.
        const float wrapped = (h - 360.0f * std::floor(h / 360.0f)) / 60.0f;
        // A triangle wave that is 0 at even sextants and 1 at odd ones, scaled by the chroma and
        // lifted by m. For h = 90, wrapped is 1.5 and x is half the chroma plus m.
        const float x = chroma * (1.0f - std::fabs(wrapped - 2.0f * std::floor(wrapped / 2.0f) - 1.0f)) + m;
        // An infinite or NaN hue gets sector -1, which matches no branch below and leaves the
        // output black.
        const float sector = std::isfinite(wrapped) ? std::trunc(wrapped) : -1.0f;
        float out[3] = { 0.0f, 0.0f, 0.0f };
        if (sector == 0.0f)
            out[0] = top, out[1] = x, out[2] = m;
        else if (sector == 1.0f)
            out[0] = x, out[1] = top, out[2] = m;
        else if (sector == 2.0f)
            out[0] = m, out[1] = top, out[2] = x;
        else if (sector == 3.0f)
            out[0] = m, out[1] = x, out[2] = top;
        else if (sector == 4.0f)
            out[0] = x, out[1] = m, out[2] = top;
        else if (sector == 5.0f)
            out[0] = top, out[1] = m, out[2] = x;
        *r = out[0];
        *g = out[1];
        *b = out[2];
    }

    // --- CIE helpers ------------------------------------------------------------

    constexpr double whiteX = 0.950456;
    constexpr double whiteZ = 1.088754;
    // The chromaticity of the white itself: with d = 0.950456 + 15 + 3 * 1.088754 = 19.216718,
    // whiteU is 4 * 0.950456 / d and whiteV is 9 / d. Both must be recalculated if whiteX or
    // whiteZ changes.
    constexpr double whiteU = 0.19783940212891712;
    constexpr double whiteV = 0.46834220078579497;

    // A cube root, replaced near black by a straight line that meets it at t = 0.008856, where
    // both give 6/29 (0.2069). The line also takes negative inputs, for which pow with this
    // exponent would return NaN.
    double labCompand(double t)
    {
        if (t >= 0.008856451679035631)
            return (double) std::pow((float) t, 0.33333334f);
        return 7.787037037037037 * t + 0.13793103448275862;
    }

    // Inverse of labCompand: its limit is that function's value at the join and its slope the
    // reciprocal of 7.787. The two have to change together.
    double labExpand(double t)
    {
        if (t >= 0.20689655172413793)
            return t * t * t;
        return 0.12841854934601665 * (t - 0.13793103448275862);
    }

    // The limit times 12.92 is 0.040448, which is where srgbToLinear switches, so both directions
    // use matching segments of the curve. Negative channels stay on the linear part and never
    // reach pow.
    float srgbEncoded(double c)
    {
        if (c <= 0.0031306684425005883)
            return (float) (12.92 * c);
        return (float) (1.055 * (double) std::pow((float) c, 0.41666666f) - 0.055);
    }

    const ColourMatrix3 cat02Matrix = { { { 0.7328, 0.4296, -0.1624 }, { -0.7036, 1.6975, 0.0061 },
                                    { 0.0030, 0.0136, 0.9834 } } };

    // Derived from cat02Matrix rather than typed in, so cat02LmsToXyz follows any change to the
    // forward weights.
    const ColourMatrix3& cat02Inverse()
    {
        static const ColourMatrix3 inverse = inverseOfColourMatrix(cat02Matrix);
        return inverse;
    }
}

void rgbToYuv(float* y, float* u, float* v, float r, float g, float b) { yuvSpace().toSpace(y, u, v, r, g, b); }
void yuvToRgb(float* r, float* g, float* b, float y, float u, float v) { yuvSpace().toRgb(r, g, b, y, u, v); }
void rgbToYCbCr(float* y, float* cb, float* cr, float r, float g, float b) { yCbCrSpace().toSpace(y, cb, cr, r, g, b); }
void yCbCrToRgb(float* r, float* g, float* b, float y, float cb, float cr) { yCbCrSpace().toRgb(r, g, b, y, cb, cr); }
void rgbToJpegYCbCr(float* y, float* cb, float* cr, float r, float g, float b)
{
    jpegYCbCrSpace().toSpace(y, cb, cr, r, g, b);
}
void jpegYCbCrToRgb(float* r, float* g, float* b, float y, float cb, float cr)
{
    jpegYCbCrSpace().toRgb(r, g, b, y, cb, cr);
}
void rgbToYPbPr(float* y, float* pb, float* pr, float r, float g, float b) { yPbPrSpace().toSpace(y, pb, pr, r, g, b); }
void yPbPrToRgb(float* r, float* g, float* b, float y, float pb, float pr) { yPbPrSpace().toRgb(r, g, b, y, pb, pr); }
void rgbToYDbDr(float* y, float* db, float* dr, float r, float g, float b) { yDbDrSpace().toSpace(y, db, dr, r, g, b); }
void yDbDrToRgb(float* r, float* g, float* b, float y, float db, float dr) { yDbDrSpace().toRgb(r, g, b, y, db, dr); }
void rgbToYiq(float* y, float* i, float* q, float r, float g, float b) { yiqSpace().toSpace(y, i, q, r, g, b); }
void yiqToRgb(float* r, float* g, float* b, float y, float i, float q) { yiqSpace().toRgb(r, g, b, y, i, q); }

void rgbToHsv(float* h, float* s, float* v, float r, float g, float b)
{
    const float largest = std::max({ r, g, b });
    const float delta = largest - std::min({ r, g, b });
    *v = largest;
    // The negated test also ends here for a NaN spread. Past it, inputs in 0..1 have a largest
    // channel above 0, so the division is defined.
    if (! (delta > 0.0f))
    {
        *h = 0.0f;
        *s = 0.0f;
        return;
    }
    *s = delta / largest;
    *h = hexconeHue(r, g, b, largest, delta);
}

void hsvToRgb(float* r, float* g, float* b, float h, float s, float v)
{
    // With s = 0 the chroma is 0 and the smallest channel equals v, so every finite hue gives the
    // same grey.
    const float chroma = s * v;
    hexconeSectors(r, g, b, h, v, chroma, v - chroma);
}

void rgbToHsl(float* h, float* s, float* l, float r, float g, float b)
{
    const float largest = std::max({ r, g, b });
    const float smallest = std::min({ r, g, b });
    const float delta = largest - smallest;
    const float lightness = (largest + smallest) / 2.0f;
    *l = lightness;
    // Without spread the lightness may be exactly 0 or 1, where one of the divisors below is 0;
    // with spread, inputs in 0..1 keep it between them. (1, 0.5, 0.5) has lightness 0.75 and
    // saturation 0.5 / (2 - 1.5) = 1.
    if (! (delta > 0.0f))
    {
        *h = 0.0f;
        *s = 0.0f;
        return;
    }
    *s = lightness <= 0.5f ? delta / (2.0f * lightness) : delta / (2.0f - 2.0f * lightness);
    *h = hexconeHue(r, g, b, largest, delta);
}

void hslToRgb(float* r, float* g, float* b, float h, float s, float l)
{
    // Undoes the two saturation formulas of rgbToHsl: l = 0.75 and s = 1 give chroma 0.5, hence m
    // = 0.5 and a largest channel of 1.
    const float chroma = s * (l <= 0.5f ? 2.0f * l : 2.0f - 2.0f * l);
    const float m = l - chroma / 2.0f;
    hexconeSectors(r, g, b, h, chroma + m, chroma, m);
}

void rgbToHsi(float* h, float* s, float* i, float r, float g, float b)
{
    const float intensity = (r + g + b) / 3.0f;
    *i = intensity;
    // Black stops here because the saturation divides by the intensity. Other greys go on, and
    // atan2(0, 0) makes their hue 0 as well.
    if (! (intensity > 0.0f))
    {
        *h = 0.0f;
        *s = 0.0f;
        return;
    }
    *s = 1.0f - std::min({ r, g, b }) / intensity;
    // The angle of the colour around the grey axis; 0.866 is sqrt(3) / 2 and 57.2958 turns radians
    // into degrees. atan2 returns -180..180, so blue (0, 0, 1) comes out as -120 and is moved to
    // 240.
    double hue = std::atan2(0.866025403784439 * ((double) g - b), 0.5 * (2.0 * r - g - b)) * 57.29577951308232;
    if (hue < 0.0)
        hue += 360.0;
    *h = (float) hue;
}

void hsiToRgb(float* r, float* g, float* b, float h, float s, float i)
{
    const double wrapped = (double) h - 360.0 * std::floor((double) h / 360.0);
    const double m = (1.0 - s) * (double) i;
    // Gives the channel that leads a 120 degree sector. The divisor runs from cos 60 up to 1 and
    // back, so it stays at about 0.5 or more and cannot reach 0.
    auto leading = [&](double inSector)
    {
        constexpr double radians = 0.017453292519943295;
        return (double) i * (1.0 + (double) s * std::cos(inSector * radians) / std::cos((60.0 - inSector) * radians));
    };
    double red, green, blue;
    if (wrapped < 120.0)
    {
        // The last channel is what remains of the sum 3 * i, so it must be computed after the
        // other two. Hue 60 with s = 1 and i = 2/3 gives red 2/3 * (1 + 0.5) = 1, blue 0 and green
        // 2 - 1 = 1, which is yellow.
        red = leading(wrapped);
        blue = m;
        green = 3.0 * i - red - blue;
    }
    else if (wrapped < 240.0)
    {
        green = leading(wrapped - 120.0);
        red = m;
        blue = 3.0 * i - red - green;
    }
    else
    {
        blue = leading(wrapped - 240.0);
        green = m;
        red = 3.0 * i - green - blue;
    }
    *r = (float) red;
    *g = (float) green;
    *b = (float) blue;
}

float srgbToLinear(float c)
{
    if (c <= 0.0404482362771076f)
        return (float) ((double) c / 12.92);
    return (float) std::pow(((double) c + 0.055) / 1.055, 2.4);
}

void rgbToXyz(float* x, float* y, float* z, float r, float g, float b)
{
    linearRgbToXyz(x, y, z, srgbToLinear(r), srgbToLinear(g), srgbToLinear(b));
}

// A row's sum is its result for white: X 0.95047, Y 0.99996, Z 1.08898. These differ slightly from
// whiteX, 1 and whiteZ, so white gets an L of about 99.998 and small non-zero a and b; a test for
// neutral colours needs a tolerance.
void linearRgbToXyz(float* x, float* y, float* z, float linearR, float linearG, float linearB)
{
    const double lr = linearR, lg = linearG, lb = linearB;
    *x = (float) (0.41239558896741424 * lr + 0.3575834307637148 * lg + 0.18049264738170157 * lb);
    *y = (float) (0.21258623078559555 * lr + 0.7151703037034108 * lg + 0.07220049864333623 * lb);
    *z = (float) (0.019297215491746945 * lr + 0.11918386458084854 * lg + 0.9504971251315798 * lb);
}

void xyzToRgb(float* r, float* g, float* b, float x, float y, float z)
{
    double lr = 3.2406 * x - 1.5372 * y - 0.4986 * z;
    double lg = -0.9689 * x + 1.8758 * y + 0.0415 * z;
    double lb = 0.0557 * x - 0.2040 * y + 1.0570 * z;
    // Raising all three linear channels equally mixes in grey until the lowest is 0: (-0.1, 0.5,
    // 0.3) becomes (0, 0.6, 0.4). It has to come before the encoding, which is not linear.
    const double smallest = std::min({ lr, lg, lb });
    if (smallest < 0.0)
    {
        lr -= smallest;
        lg -= smallest;
        lb -= smallest;
    }
    *r = srgbEncoded(lr);
    *g = srgbEncoded(lg);
    *b = srgbEncoded(lb);
}

void xyzToLab(float* l, float* a, float* b, float x, float y, float z)
{
    // y is used undivided because the white's Y is 1.
    const double fy = labCompand(y);
    *l = (float) (116.0 * fy - 16.0);
    *a = (float) (500.0 * (labCompand(x / whiteX) - fy));
    *b = (float) (200.0 * (fy - labCompand(z / whiteZ)));
}

void labToXyz(float* x, float* y, float* z, float l, float a, float b)
{
    // Recovers the companded Y from l; the other two companded values are stored in a and b as
    // scaled differences from it.
    const double fy = ((double) l + 16.0) / 116.0;
    *x = (float) (whiteX * labExpand(fy + a / 500.0));
    *y = (float) labExpand(fy);
    *z = (float) (whiteZ * labExpand(fy - b / 200.0));
}

void xyzToLuv(float* l, float* u, float* v, float x, float y, float z)
{
    // d is 0 for black, where the ratios are undefined. The 0 used instead hardly matters, because
    // the lightness that multiplies it is then about 0 too.
    const double d = (double) x + 15.0 * y + 3.0 * z;
    const double uPrime = d > 0.0 ? 4.0 * x / d : 0.0;
    const double vPrime = d > 0.0 ? 9.0 * y / d : 0.0;
    const double lightness = 116.0 * labCompand(y) - 16.0;
    *l = (float) lightness;
    *u = (float) (13.0 * lightness * (uPrime - whiteU));
    *v = (float) (13.0 * lightness * (vPrime - whiteV));
}

void luvToXyz(float* x, float* y, float* z, float l, float u, float v)
{
    const double luminance = labExpand(((double) l + 16.0) / 116.0);
    double uu = u, vv = v;
    // u and v carry a factor of l that is divided out here. At l = 0 that is impossible, but the
    // luminance is then about 0.
    if (l != 0.0f)
    {
        uu /= l;
        vv /= l;
    }
    const double uPrime = uu / 13.0 + whiteU;
    const double vPrime = vv / 13.0 + whiteV;
    *y = (float) luminance;
    *x = (float) (luminance * 9.0 * uPrime / (4.0 * vPrime));
    *z = (float) (luminance * ((3.0 - 0.75 * uPrime) / vPrime - 5.0));
}

void xyzToLch(float* l, float* c, float* h, float x, float y, float z)
{
    float a = 0.0f, b = 0.0f;
    xyzToLab(l, &a, &b, x, y, z);
    *c = (float) std::sqrt((double) a * a + (double) b * b);
    // Near grey, a and b are almost 0 and rounding decides the angle, so the hue means little
    // while c is close to 0.
    double hue = std::atan2((double) b, (double) a) * 180.0 / 3.141592653589793;
    if (hue < 0.0)
        hue += 360.0;
    *h = (float) hue;
}

void lchToXyz(float* x, float* y, float* z, float l, float c, float h)
{
    // Sine and cosine repeat every turn, so the hue needs no folding first.
    constexpr double radians = 0.017453292519943295;
    const double a = (double) c * std::cos((double) h * radians);
    const double b = (double) c * std::sin((double) h * radians);
    labToXyz(x, y, z, l, (float) a, (float) b);
}

// Each matrix row sums to 1, so equal x, y and z give equal l, m and s.
void xyzToCat02Lms(float* l, float* m, float* s, float x, float y, float z) { applyColourMatrix(cat02Matrix, l, m, s, x, y, z); }
void cat02LmsToXyz(float* x, float* y, float* z, float l, float m, float s) { applyColourMatrix(cat02Inverse(), x, y, z, l, m, s); }

void rgbToLab(float* l, float* a, float* b, float r, float g, float bl)
{
    float x, y, z;
    rgbToXyz(&x, &y, &z, r, g, bl);
    xyzToLab(l, a, b, x, y, z);
}

// A Lab colour that RGB cannot hold is altered by the shift in xyzToRgb, so converting the result
// back need not return the values passed in.
void labToRgb(float* r, float* g, float* b, float l, float a, float bl)
{
    float x, y, z;
    labToXyz(&x, &y, &z, l, a, bl);
    xyzToRgb(r, g, b, x, y, z);
}

void rgbToLuv(float* l, float* u, float* v, float r, float g, float b)
{
    float x, y, z;
    rgbToXyz(&x, &y, &z, r, g, b);
    xyzToLuv(l, u, v, x, y, z);
}

void luvToRgb(float* r, float* g, float* b, float l, float u, float v)
{
    float x, y, z;
    luvToXyz(&x, &y, &z, l, u, v);
    xyzToRgb(r, g, b, x, y, z);
}

void rgbToLch(float* l, float* c, float* h, float r, float g, float b)
{
    float x, y, z;
    rgbToXyz(&x, &y, &z, r, g, b);
    xyzToLch(l, c, h, x, y, z);
}

void lchToRgb(float* r, float* g, float* b, float l, float c, float h)
{
    float x, y, z;
    lchToXyz(&x, &y, &z, l, c, h);
    xyzToRgb(r, g, b, x, y, z);
}

void rgbToCat02Lms(float* l, float* m, float* s, float r, float g, float b)
{
    float x, y, z;
    rgbToXyz(&x, &y, &z, r, g, b);
    xyzToCat02Lms(l, m, s, x, y, z);
}

// The trip through rgbToCat02Lms and back is close but not exact, since xyzToRgb uses rounded
// weights and the XYZ values between the steps are floats.
void cat02LmsToRgb(float* r, float* g, float* b, float l, float m, float s)
{
    float x, y, z;
    cat02LmsToXyz(&x, &y, &z, l, m, s);
    xyzToRgb(r, g, b, x, y, z);
}

// The 8-bit Lab encoding of the stroke pass (CIE 1976 L*a*b*, D65 white of
// the sRGB primaries), prepended with swizzleHelpersText:
//   R = the sRGB grey of the same lightness: sRGB-encoded relative luminance
//       Y, a strictly rising function of L* (0 black, 255 white, and every
//       grey keeps its own level)
//   G = (a* + 128) / 255, B = (b* + 128) / 255, so 128 is neutral
//   A = the pixel's alpha.

const highp mat3 linearRgbToXyz = mat3(0.4124564, 0.2126729, 0.0193339,
                                       0.3575761, 0.7151522, 0.1191920,
                                       0.1804375, 0.0721750, 0.9503041);
const highp mat3 xyzToLinearRgb = mat3(3.2404542, -0.9692660, 0.0556434,
                                       -1.5371385, 1.8760108, -0.2040259,
                                       -0.4985314, 0.0415560, 1.0572252);
// The matrix's own white, so that every grey has a* = b* = 0.
const highp vec3 whitePoint = vec3(0.9504700, 1.0000001, 1.0888300);

highp float decodeSrgb(highp float v)
{
    return v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4);
}

highp float encodeSrgb(highp float v)
{
    v = clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * pow(v, 1.0 / 2.4) - 0.055;
}

highp float labF(highp float t)
{
    return t > 0.008856452 ? pow(t, 1.0 / 3.0) : t * 7.787037 + 4.0 / 29.0;
}

highp float labInverseF(highp float f)
{
    return f > 0.2068966 ? f * f * f : (f - 4.0 / 29.0) / 7.787037;
}

// Byte encodings of the structure-tensor chain (shared by its three shaders).
//
// All three texts are prepended with swizzleHelpersText and read and write
// through swizzleIn / swizzleOut, so the channel names below are the
// raster's own bytes (R, G, B, A of an SxImageRgbaBytes pixel).
//
// Image axes: x grows to the right (columns), y grows downwards (rows).
//
// Tensor image (written by GPUImageGetTensors, read and written by
// GPUImageBlurTensors, read by GPUImageGetTensorsAngle):
//   With dx, dy the central differences (right - left) / 2 and
//   (below - above) / 2 of the red, green and blue values (0..1), summed over
//   the three colours: Jxx = sum dx dx, Jxy = sum dx dy, Jyy = sum dy dy.
//   The tensor is kept in its rotation-friendly form, each part divided by
//   tensorRange (1.5, the largest possible trace):
//     R = signed code of (Jxx - Jyy) / tensorRange
//     G = signed code of 2 Jxy / tensorRange
//     B = unsigned code of (Jxx + Jyy) / tensorRange   (the trace)
//     A = 255
//   Signed code of v in -1..1:   byte = round(128 + 127 sign(v) sqrt(|v|)),
//   so byte 128 is exactly 0. Unsigned code of v in 0..1: byte =
//   round(255 sqrt(v)). The square root keeps weak gradients, which would be
//   lost in 8 linear bits; sums are always formed on decoded values.
//
// Orientation image (written by GPUImageGetTensorsAngle):
//   theta is the direction of the edges (along the stripes, perpendicular to
//   the gradient), in radians from +x toward +y, modulo pi. coherence is
//   |(Jxx - Jyy, 2 Jxy)| / (Jxx + Jyy) of the smoothed tensor: 1 for one
//   clean direction, 0 for none. The doubled angle makes theta and theta + pi
//   the same vector, so bilinear sampling of the field stays meaningful.
//     R = round(128 + 127 coherence cos(2 theta))
//     G = round(128 + 127 coherence sin(2 theta))
//     B = unsigned code of the trace (local contrast), as in the tensor image
//     A = 255
//   Decoding: c = (R - 128) / 127, s = (G - 128) / 127,
//   theta = atan(s, c) / 2, coherence = min(sqrt(c c + s s), 1). A flat area
//   reads R = G = 128: no direction.

const highp float tensorRange = 1.5;

highp float byteValue(highp float code)
{
    return floor(code + 0.5) / 255.0;
}

highp float encodeSignedCode(highp float v)
{
    highp float e = sign(v) * sqrt(min(abs(v), 1.0));
    return byteValue(128.0 + 127.0 * e);
}

highp float decodeSignedCode(highp float c)
{
    highp float e = clamp((c * 255.0 - 128.0) / 127.0, -1.0, 1.0);
    return sign(e) * e * e;
}

highp float encodeUnsignedCode(highp float v)
{
    return byteValue(255.0 * sqrt(clamp(v, 0.0, 1.0)));
}

highp float decodeUnsignedCode(highp float c)
{
    return c * c;
}

// (Jxx - Jyy, 2 Jxy, Jxx + Jyy) / tensorRange and the alpha of a tensor texel.
highp vec4 decodeTensor(highp vec4 texel)
{
    highp vec4 c = swizzleIn(texel);
    return vec4(decodeSignedCode(c.r), decodeSignedCode(c.g), decodeUnsignedCode(c.b), c.a);
}

highp vec4 encodeTensor(highp vec4 tensor)
{
    return swizzleOut(vec4(encodeSignedCode(tensor.r), encodeSignedCode(tensor.g),
                           encodeUnsignedCode(tensor.b), byteValue(255.0 * clamp(tensor.a, 0.0, 1.0))));
}

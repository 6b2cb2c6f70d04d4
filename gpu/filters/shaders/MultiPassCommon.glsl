// Shared by the passes of the multi-pass operations: the pixel of the whole
// image a fragment shades (tileOrigin is where the tile's read rectangle
// starts), and a repeatable random pair for a pixel, so that tiles draw the
// same values the whole image would.

varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform highp vec2 tileOrigin;
uniform highp float filterPass;

highp vec2 imagePixel()
{
    return tileOrigin + floor(textureCoordinate / vec2(texelWidth, texelHeight));
}

// Two values in [0, 1) from a pixel and a salt, with no trigonometry (whose
// precision varies between drivers).
highp vec2 pixelRandom(highp vec2 pixel, highp float salt)
{
    highp vec3 p = fract(vec3(pixel.xyx + salt * vec3(0.7548, 0.5698, 0.3172)) * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yzx + 33.33);
    return fract((p.xx + p.yz) * p.zy);
}

highp vec4 texelAt(highp vec2 offset)
{
    return texture2D(inputImageTexture, textureCoordinate + offset * vec2(texelWidth, texelHeight));
}

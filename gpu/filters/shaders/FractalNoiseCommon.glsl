// Seven weighted octaves of gradient noise, evaluated at whole-image pixel
// positions (tileOrigin is where the tile's read rectangle starts), so that
// tiles continue each other. permTexture is a 256 x 256 table: texel (x, y)
// holds in alpha the hash P[(P[y] + x) mod 256] and in red, green and blue
// that hash's gradient, each component stored as (g + 1) x 64.

varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D permTexture;
uniform highp float seed;
uniform highp float scale;
uniform highp float weight1;
uniform highp float weight2;
uniform highp float weight3;
uniform highp float weight4;
uniform highp float weight5;
uniform highp float weight6;
uniform highp float weight7;
uniform highp float imageWidth;
uniform highp float imageHeight;
uniform highp vec2 tileOrigin;
uniform highp float texelWidth;
uniform highp float texelHeight;

highp vec2 latticeGradient(highp vec2 cell)
{
    highp vec4 entry = texture2D(permTexture, (mod(cell, 256.0) + 0.5) / 256.0);
    return floor(entry.rg * (255.0 / 64.0) + 0.5) - 1.0;
}

highp float gradientNoise(highp vec2 p)
{
    highp vec2 cell = floor(p);
    highp vec2 f = p - cell;
    highp vec2 u = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    highp float n00 = dot(latticeGradient(cell), f);
    highp float n10 = dot(latticeGradient(cell + vec2(1.0, 0.0)), f - vec2(1.0, 0.0));
    highp float n01 = dot(latticeGradient(cell + vec2(0.0, 1.0)), f - vec2(0.0, 1.0));
    highp float n11 = dot(latticeGradient(cell + vec2(1.0, 1.0)), f - vec2(1.0, 1.0));
    return mix(mix(n00, n10, u.x), mix(n01, n11, u.x), u.y);
}

// Each octave starts at its own seed-dependent place of the 256-cell lattice.
highp float noiseOctave(highp vec2 base, highp float frequency, highp float octave)
{
    highp vec2 shift = fract(vec2(seed * 0.1031 + octave * 0.1337, seed * 0.1307 + octave * 0.7113)) * 256.0;
    return gradientNoise(mod(base * frequency, 256.0) + shift);
}

// The pixel of the whole image that this fragment shades.
highp vec2 imagePixel()
{
    return tileOrigin + floor(textureCoordinate / vec2(texelWidth, texelHeight));
}

// Noise around 0 (about -0.7 .. 0.7). Lattice cells are 16 x scale pixels
// of an image whose longer side is 1024, growing with the image.
highp float fractalNoise(highp vec2 pixel)
{
    highp float sizeFactor = max(imageWidth, imageHeight) / 1024.0;
    highp float cellSize = max(scale * 16.0 * sizeFactor, 1.0);
    highp vec2 base = pixel / cellSize;
    return weight1 * noiseOctave(base, 1.0, 0.0) + weight2 * noiseOctave(base, 2.0, 1.0)
           + weight3 * noiseOctave(base, 4.0, 2.0) + weight4 * noiseOctave(base, 8.0, 3.0)
           + weight5 * noiseOctave(base, 16.0, 4.0) + weight6 * noiseOctave(base, 32.0, 5.0)
           + weight7 * noiseOctave(base, 64.0, 6.0);
}

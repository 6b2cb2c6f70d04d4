// Noise passes over a blurred grey mask: the noise moves the soft edge (where
// the blurred value lies between 0 and 1) and leaves solid areas as they are;
// the result stays grey. The noise texture on unit 4 covers the tile; the
// seed turns the noise values, scale sets how far the edge moves.

varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D noiseMapSource;
uniform highp float seed;
uniform highp float scale;
uniform highp vec2 noiseMapSize;

highp float seededNoise(highp float noise)
{
    return fract(noise + seed * 0.6180339);
}

highp float roughened(highp float blurred, highp float noise)
{
    highp float edge = 4.0 * blurred * (1.0 - blurred);
    return clamp(blurred + (seededNoise(noise) - 0.5) * edge * scale, 0.0, 1.0);
}

void writeGrey(highp float value)
{
    gl_FragColor = swizzleOut(vec4(value, value, value, 1.0));
}

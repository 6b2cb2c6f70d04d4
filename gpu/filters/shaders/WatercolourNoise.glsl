// Roughening of a blurred region mark: the mark's first channel (r, tone and
// region) and third (b, edge tone) are each pushed across the 0.5 threshold
// by a noise channel, so the soft edge turns into a ragged one. The noise
// tile ("noiseMapSource") is cut to the same rectangle as the mark; its
// channels are the three noise masks (r coarse, g fine, b coarse with
// another seed). "seed" moves the noise by a few whole pixels, "scale"
// scales its pull.
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D noiseMapSource;
uniform highp vec2 noiseMapSize;
uniform highp float seed;
uniform highp float scale;

highp vec4 noiseHere()
{
    highp vec2 shift = floor(fract(vec2(seed * 0.618034, seed * 0.381966)) * 8.0);
    return swizzleIn(texture2D(noiseMapSource, textureCoordinate + shift / max(noiseMapSize, vec2(1.0))));
}

highp float roughen(highp float mark, highp float noise, highp float pull)
{
    return step(0.5, mark + (noise - 0.5) * pull * scale);
}


// One pass takes each pixel from a random whole-pixel offset of at most
// jitterRadius (rounded), but only where the edge map differs from the
// pixel's own edge value by at most edgeDifference (0 .. 255), so the jitter
// does not carry colour across edges. Reach per pass: the rounded radius.
uniform sampler2D edgeMap;
uniform highp float seed;
uniform highp float jitterRadius;
uniform highp float edgeDifference;

void main()
{
    highp vec2 offset = floor((pixelRandom(imagePixel(), seed + filterPass * 7.31) * 2.0 - 1.0) * jitterRadius + 0.5);
    highp vec2 moved = textureCoordinate + offset * vec2(texelWidth, texelHeight);
    highp float here = swizzleIn(texture2D(edgeMap, textureCoordinate)).r;
    highp float there = swizzleIn(texture2D(edgeMap, moved)).r;
    bool sameSide = abs(there - here) * 255.0 <= edgeDifference;
    gl_FragColor = sameSide ? texture2D(inputImageTexture, moved) : texture2D(inputImageTexture, textureCoordinate);
}


// One pass takes each pixel from a random whole-pixel offset of at most
// diffuseRadius (rounded), shortened by the edge map: full length where the
// map is 0, none where it is 255. Reach per pass: the rounded radius.
uniform sampler2D edgeMap;
uniform highp float seed;
uniform highp float diffuseRadius;

void main()
{
    highp float edge = swizzleIn(texture2D(edgeMap, textureCoordinate)).r;
    highp vec2 direction = pixelRandom(imagePixel(), seed + filterPass * 7.31) * 2.0 - 1.0;
    highp vec2 offset = floor(direction * diffuseRadius * (1.0 - edge) + 0.5);
    gl_FragColor = texelAt(offset);
}


// One pass takes each pixel from a random whole-pixel offset of at most
// diffuse pixels (rounded) in x and in y; the offsets differ from pass to pass
// and with the seed. Reach per pass: the rounded diffuse.
uniform highp float diffuse;
uniform highp float seed;

void main()
{
    highp vec2 pixel = imagePixel();
    highp vec2 offset = floor((pixelRandom(pixel, seed + filterPass * 7.31) * 2.0 - 1.0) * diffuse + 0.5);
    gl_FragColor = texelAt(offset);
}

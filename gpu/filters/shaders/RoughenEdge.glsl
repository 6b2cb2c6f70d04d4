
// The second noise map (green) moves the edge again, and the edge is hardened.
void main()
{
    highp float blurred = swizzleIn(texture2D(inputImageTexture, textureCoordinate)).r;
    highp float noise = swizzleIn(texture2D(noiseMapSource, textureCoordinate)).g;
    writeGrey(smoothstep(0.2, 0.8, roughened(blurred, noise)));
}

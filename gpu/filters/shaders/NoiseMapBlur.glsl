
// The first noise map (red) moves the edge.
void main()
{
    highp float blurred = swizzleIn(texture2D(inputImageTexture, textureCoordinate)).r;
    highp float noise = swizzleIn(texture2D(noiseMapSource, textureCoordinate)).r;
    writeGrey(roughened(blurred, noise));
}

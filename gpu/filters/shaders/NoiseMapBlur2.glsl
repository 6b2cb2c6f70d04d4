
// As the plain pass, then the edge is hardened toward a line.
void main()
{
    highp float blurred = swizzleIn(texture2D(inputImageTexture, textureCoordinate)).r;
    highp float noise = swizzleIn(texture2D(noiseMapSource, textureCoordinate)).r;
    writeGrey(smoothstep(0.3, 0.7, roughened(blurred, noise)));
}

void main()
{
    highp vec4 mark = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    highp vec4 noise = noiseHere();
    highp float region = roughen(mark.r, noise.r, 0.9);
    highp float edge = roughen(mark.b, noise.b, 0.9);
    gl_FragColor = swizzleOut(vec4(region, region, edge, 1.0));
}

void main()
{
    highp vec4 mark = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    highp vec4 noise = noiseHere();
    highp float region = roughen(mark.r, noise.g, 0.6);
    highp float edge = roughen(mark.b, mix(noise.b, noise.g, 0.5), 0.7);
    gl_FragColor = swizzleOut(vec4(region, region, edge, 1.0));
}

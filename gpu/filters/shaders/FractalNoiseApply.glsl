
// Adds the noise to every colour channel, scaled by strength; alpha is kept.
uniform highp float strength;

void main()
{
    highp vec4 colour = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    highp float noise = fractalNoise(imagePixel());
    gl_FragColor = swizzleOut(vec4(clamp(colour.rgb + noise * strength, 0.0, 1.0), colour.a));
}


// Scales every colour channel by 1 + 2 x noise, mixed in by strength, so that
// dark areas change less than light ones; alpha is kept.
uniform highp float strength;

void main()
{
    highp vec4 colour = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    highp float noise = fractalNoise(imagePixel());
    highp vec3 scaled = clamp(colour.rgb * (1.0 + 2.0 * noise), 0.0, 1.0);
    gl_FragColor = swizzleOut(vec4(mix(colour.rgb, scaled, clamp(strength, 0.0, 1.0)), colour.a));
}

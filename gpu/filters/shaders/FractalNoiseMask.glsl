
// Grey noise around mid grey, opaque.
void main()
{
    highp float value = clamp(0.5 + fractalNoise(imagePixel()), 0.0, 1.0);
    gl_FragColor = swizzleOut(vec4(value, value, value, 1.0));
}

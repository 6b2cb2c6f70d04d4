// The orientation image from the smoothed tensor: the doubled edge angle
// scaled by the coherence, and the local contrast.
varying highp vec2 textureCoordinate;

uniform sampler2D inputImageTexture;

void main()
{
    highp vec4 texel = texture2D(inputImageTexture, textureCoordinate);
    highp vec4 tensor = decodeTensor(texel);

    highp vec2 anisotropy = tensor.rg;
    highp float magnitude = length(anisotropy);

    // The gradient's doubled angle is that of (Jxx - Jyy, 2 Jxy); the edges
    // run at right angles to it, half a turn away in doubled angles.
    highp vec2 edge = vec2(0.0);
    if (magnitude > 1.0e-12)
        edge = -anisotropy / max(magnitude, tensor.b);

    gl_FragColor = swizzleOut(vec4(byteValue(128.0 + 127.0 * edge.x),
                                   byteValue(128.0 + 127.0 * edge.y),
                                   swizzleIn(texel).b,
                                   1.0));
}

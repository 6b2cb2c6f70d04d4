// Saturation, then contrast, then gamma; each factor is neutral at 1 and
// alpha is kept. Saturation moves each colour away from (above 1) or toward
// (below 1) its grey, whose weights are CONVERSION_MATRIX; contrast scales the
// distance from mid grey; gamma raises each value to 1 / gammaAmount, which
// brightens mid-tones above 1 and keeps 0 and 1 where they are.

varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float saturateAmount;
uniform highp float contrastAmount;
uniform highp float gammaAmount;
uniform highp vec3 CONVERSION_MATRIX;

void main()
{
    highp vec4 colour = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    highp float grey = dot(colour.rgb, CONVERSION_MATRIX);
    highp vec3 rgb = clamp(mix(vec3(grey), colour.rgb, saturateAmount), 0.0, 1.0);
    rgb = clamp((rgb - 0.5) * contrastAmount + 0.5, 0.0, 1.0);
    rgb = pow(rgb, vec3(1.0 / max(gammaAmount, 0.01)));
    gl_FragColor = swizzleOut(vec4(rgb, colour.a));
}

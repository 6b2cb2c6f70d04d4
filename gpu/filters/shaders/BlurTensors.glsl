// One axis of the separable tensor blur: seven taps, "blurSpread" texels
// apart, weighted by a Gaussian of two taps' deviation. Taps are decoded
// before they are summed, so the blur is linear in the tensor.
varying highp vec2 TextCoordOut0;
varying highp vec2 TextCoordOut1;
varying highp vec2 TextCoordOut2;
varying highp vec2 TextCoordOut3;
varying highp vec2 TextCoordOut4;
varying highp vec2 TextCoordOut5;
varying highp vec2 TextCoordOut6;

uniform sampler2D inputImageTexture;

highp vec4 tensorAt(highp vec2 coordinate)
{
    return decodeTensor(texture2D(inputImageTexture, coordinate));
}

void main()
{
    // exp(-k * k / 8) for k = 0..3, divided by their sum over the seven taps.
    const highp float centreWeight = 0.21610594;
    const highp float weight1 = 0.19071282;
    const highp float weight2 = 0.13107488;
    const highp float weight3 = 0.07015933;

    highp vec4 sum = tensorAt(TextCoordOut3) * centreWeight;
    sum += (tensorAt(TextCoordOut2) + tensorAt(TextCoordOut4)) * weight1;
    sum += (tensorAt(TextCoordOut1) + tensorAt(TextCoordOut5)) * weight2;
    sum += (tensorAt(TextCoordOut0) + tensorAt(TextCoordOut6)) * weight3;

    gl_FragColor = encodeTensor(sum);
}

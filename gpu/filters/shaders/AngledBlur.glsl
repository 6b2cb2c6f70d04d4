// Nine taps along the angled direction (centre and four steps each way, placed
// by the vertex text), weighted as a binomial-like bell. Alpha is the input's.

uniform sampler2D inputImageTexture;
varying highp vec2 centerTextureCoordinate;
varying highp vec2 oneStepLeftTextureCoordinate;
varying highp vec2 oneStepRightTextureCoordinate;
varying highp vec2 twoStepsLeftTextureCoordinate;
varying highp vec2 twoStepsRightTextureCoordinate;
varying highp vec2 threeStepsLeftTextureCoordinate;
varying highp vec2 threeStepsRightTextureCoordinate;
varying highp vec2 fourStepsLeftTextureCoordinate;
varying highp vec2 fourStepsRightTextureCoordinate;

highp vec3 tap(highp vec2 coordinate)
{
    return swizzleIn(texture2D(inputImageTexture, coordinate)).rgb;
}

void main()
{
    highp vec4 centre = swizzleIn(texture2D(inputImageTexture, centerTextureCoordinate));
    highp vec3 sum = centre.rgb * 0.18;
    sum += (tap(oneStepLeftTextureCoordinate) + tap(oneStepRightTextureCoordinate)) * 0.15;
    sum += (tap(twoStepsLeftTextureCoordinate) + tap(twoStepsRightTextureCoordinate)) * 0.12;
    sum += (tap(threeStepsLeftTextureCoordinate) + tap(threeStepsRightTextureCoordinate)) * 0.09;
    sum += (tap(fourStepsLeftTextureCoordinate) + tap(fourStepsRightTextureCoordinate)) * 0.05;
    gl_FragColor = swizzleOut(vec4(sum, centre.a));
}

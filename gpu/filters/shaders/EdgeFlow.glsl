// Edge flow: the orientation-following average of AnisotropicSmooth.glsl,
// drawn over several passes. Odd passes start half a step further along the
// track, so that repeated passes do not stack their samples on one grid.

varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D tensorImageTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform highp float filterPass;

const int stepsEachWay = (HARD_CODED_LENGTH + 1) / 2;
const highp float stepLength = DOC_SCALE;

void main()
{
    highp vec4 centre = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    highp vec2 texel = vec2(texelWidth, texelHeight) * stepLength;
    highp float firstStep = mod(filterPass, 2.0) > 0.5 ? 0.5 : 1.0;
    highp vec3 sum = centre.rgb;
    highp float count = 1.0;

    highp vec2 start = edgeDirectionAt(tensorImageTexture, textureCoordinate);
    highp vec2 forward = textureCoordinate;
    highp vec2 backward = textureCoordinate;
    highp vec2 forwardDirection = start;
    highp vec2 backwardDirection = -start;

    for (int i = 0; i < stepsEachWay; i++)
    {
        highp float stepScale = i == 0 ? firstStep : 1.0;
        forward += forwardDirection * texel * stepScale;
        backward += backwardDirection * texel * stepScale;
        sum += swizzleIn(texture2D(inputImageTexture, forward)).rgb;
        sum += swizzleIn(texture2D(inputImageTexture, backward)).rgb;
        count += 2.0;
        forwardDirection = continueDirection(forwardDirection, edgeDirectionAt(tensorImageTexture, forward));
        backwardDirection = continueDirection(backwardDirection, edgeDirectionAt(tensorImageTexture, backward));
    }

    gl_FragColor = swizzleOut(vec4(sum / count, centre.a));
}

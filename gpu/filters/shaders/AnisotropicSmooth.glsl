// Smoothing along the local orientation: from the pixel the shader follows the
// guide's edge direction both ways, HARD_CODED_LENGTH steps in all (half each
// way), each step DOC_SCALE pixels long, and averages the colours it meets.
// One guide read and one image read per step; alpha is the input's.

varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D tensorImageTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;

const int stepsEachWay = (HARD_CODED_LENGTH + 1) / 2;
const highp float stepLength = DOC_SCALE;

void main()
{
    highp vec4 centre = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    highp vec2 texel = vec2(texelWidth, texelHeight) * stepLength;
    highp vec3 sum = centre.rgb;
    highp float count = 1.0;

    highp vec2 start = edgeDirectionAt(tensorImageTexture, textureCoordinate);
    highp vec2 forward = textureCoordinate;
    highp vec2 backward = textureCoordinate;
    highp vec2 forwardDirection = start;
    highp vec2 backwardDirection = -start;

    for (int i = 0; i < stepsEachWay; i++)
    {
        forward += forwardDirection * texel;
        backward += backwardDirection * texel;
        sum += swizzleIn(texture2D(inputImageTexture, forward)).rgb;
        sum += swizzleIn(texture2D(inputImageTexture, backward)).rgb;
        count += 2.0;
        forwardDirection = continueDirection(forwardDirection, edgeDirectionAt(tensorImageTexture, forward));
        backwardDirection = continueDirection(backwardDirection, edgeDirectionAt(tensorImageTexture, backward));
    }

    gl_FragColor = swizzleOut(vec4(sum / count, centre.a));
}

// Edge-aware edge flow: follows the guide's direction as AnisotropicSmooth.glsl
// does, stepping DOC_SCALE guide pixels (tensorWidth x tensorHeight) at a
// time, and damps each track where it meets edges: every sample multiplies the
// track's weight by exp(-e * e / (2 SIGMA * SIGMA)), e being the edge map's
// value there (0..1). A track that has crossed a strong edge thus adds little
// beyond it. A larger SIGMA damps less, so it smooths more across edges;
// SIGMA near 0 stops every track at the first edge.

varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D tensorImageTexture;
uniform sampler2D edgeMap;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform highp float tensorWidth;
uniform highp float tensorHeight;
uniform highp float SIGMA;
uniform highp float filterPass;

const int stepsEachWay = (HARD_CODED_LENGTH + 1) / 2;
const highp float stepLength = DOC_SCALE;

highp float edgeDamping(highp vec2 coordinate, highp float spread)
{
    highp float e = swizzleIn(texture2D(edgeMap, coordinate)).r;
    return exp(-e * e / spread);
}

void main()
{
    highp vec4 centre = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    highp vec2 guideTexel = stepLength / max(vec2(tensorWidth, tensorHeight), vec2(1.0));
    highp float sigma = max(SIGMA, 1.0e-3);
    highp float spread = 2.0 * sigma * sigma;
    highp vec3 sum = centre.rgb;
    highp float total = 1.0;

    highp vec2 start = edgeDirectionAt(tensorImageTexture, textureCoordinate);
    highp vec2 forward = textureCoordinate;
    highp vec2 backward = textureCoordinate;
    highp vec2 forwardDirection = start;
    highp vec2 backwardDirection = -start;
    highp float forwardWeight = 1.0;
    highp float backwardWeight = 1.0;

    for (int i = 0; i < stepsEachWay; i++)
    {
        forward += forwardDirection * guideTexel;
        backward += backwardDirection * guideTexel;
        forwardWeight *= edgeDamping(forward, spread);
        backwardWeight *= edgeDamping(backward, spread);
        sum += swizzleIn(texture2D(inputImageTexture, forward)).rgb * forwardWeight;
        sum += swizzleIn(texture2D(inputImageTexture, backward)).rgb * backwardWeight;
        total += forwardWeight + backwardWeight;
        forwardDirection = continueDirection(forwardDirection, edgeDirectionAt(tensorImageTexture, forward));
        backwardDirection = continueDirection(backwardDirection, edgeDirectionAt(tensorImageTexture, backward));
    }

    gl_FragColor = swizzleOut(vec4(sum / total, centre.a));
}

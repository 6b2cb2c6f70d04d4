
// One pass averages each pixel with samples along the local edge direction,
// steps pixels of Scale apart on both sides, Gaussian weights of SIGMA (in
// steps). The direction comes from the structure tensor (R: signed code of
// Jxx - Jyy, G: signed code of 2 Jxy, B: trace; the byte codes of the
// structure-tensor chain) on unit 3, whose tile starts at tensorOrigin and is
// tensorWidth x tensorHeight; image pixels map to tensor pixels by
// tensorScale. The start is shifted by a seeded random fraction of a step.
// Reach per pass: steps x |Scale| + 1.
uniform sampler2D tensors;
uniform highp float seed;
uniform highp float SIGMA;
uniform highp float Scale;
uniform highp float tensorWidth;
uniform highp float tensorHeight;
uniform highp vec2 tensorOrigin;
uniform highp float tensorScale;

const int steps = HARD_CODED_LENGTH;

highp float signedTensorCode(highp float byteValue)
{
    highp float v = (byteValue * 255.0 - 128.0) / 127.0;
    return sign(v) * v * v;
}

highp vec2 edgeDirection(highp vec2 pixel)
{
    highp vec2 tensorPixel = (pixel + 0.5) * tensorScale - tensorOrigin;
    highp vec4 code = swizzleIn(texture2D(tensors, tensorPixel / vec2(tensorWidth, tensorHeight)));
    highp float difference = signedTensorCode(code.r);
    highp float twiceCross = signedTensorCode(code.g);
    if (abs(difference) + abs(twiceCross) < 1e-6)
        return vec2(0.0);
    highp float gradientAngle = 0.5 * atan(twiceCross, difference);
    return vec2(-sin(gradientAngle), cos(gradientAngle));
}

void main()
{
    highp vec2 pixel = imagePixel();
    highp vec2 direction = edgeDirection(pixel) * Scale;
    highp float shift = pixelRandom(pixel, seed + filterPass * 7.31).x - 0.5;
    highp float twoSigmaSquared = 2.0 * max(SIGMA * SIGMA, 1e-4);
    highp vec4 sum = texelAt(direction * shift);
    highp float weightSum = 1.0;
    for (int i = 1; i <= steps; ++i)
    {
        highp float t = float(i);
        highp float weight = exp(-t * t / twoSigmaSquared);
        sum += (texelAt(direction * (t + shift)) + texelAt(direction * (shift - t))) * weight;
        weightSum += 2.0 * weight;
    }
    gl_FragColor = sum / weightSum;
}

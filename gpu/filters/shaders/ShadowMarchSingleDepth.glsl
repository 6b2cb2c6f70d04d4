const int marchLimit = 256 + HARD_CODED_LENGTH;

void main()
{
    highp float here = depthsAt(textureCoordinate).r;
    highp float steps = min(reachInPixels(), 256.0);
    highp float rise = maxDepth - minDepth;
    highp vec2 along = displacementInTexture();
    highp float excess = 0.0;
    for (int k = 1; k <= marchLimit; ++k)
    {
        if (float(k) > steps)
            break;
        highp float u = float(k) / steps;
        highp float relief = depthsAt(textureCoordinate + along * u).r;
        excess = max(excess, relief - (here + u * rise));
    }

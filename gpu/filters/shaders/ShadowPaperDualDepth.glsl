uniform highp float depthClosenessCheck;
uniform highp float closenessAccuracy;

const int marchLimit = HARD_CODED_LENGTH;

// The surface: the second relief where it stands clearly above the first,
// else the first (a second depth this close to the first is the same surface).
highp float surfaceAt(highp vec2 position)
{
    highp vec2 depths = depthsAt(position);
    return depths.g - depths.r > depthClosenessCheck ? depths.g : depths.r;
}

void main()
{
    highp float here = surfaceAt(textureCoordinate);
    highp float steps = min(reachInPixels(), float(marchLimit));
    highp float rise = maxDepth - minDepth;
    highp vec2 along = displacementInTexture();
    highp float excess = 0.0;
    for (int k = 1; k <= marchLimit; ++k)
    {
        if (float(k) > steps)
            break;
        highp float u = float(k) / steps;
        excess = max(excess, surfaceAt(textureCoordinate + along * u) - (here + u * rise));
    }
    writeDensity(clamp((excess - depthScaler) / (depthClosenessCheck * closenessAccuracy), 0.0, 1.0));
}

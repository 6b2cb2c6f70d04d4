void main()
{
    highp vec4 centre = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    highp vec2 direction = vec2(cosa, -sina);
    highp vec2 tapStep = direction * vec2(texelWidthOffset, texelHeightOffset);

    highp float centreWeight = tapWeight(0.0, centre.rgb);
    highp vec3 sum = centre.rgb * centreWeight;
    highp float total = centreWeight;

    for (highp float t = 1.0; t <= reach; t += 1.0)
    {
        highp vec3 ahead = swizzleIn(texture2D(inputImageTexture, textureCoordinate + tapStep * t)).rgb;
        highp vec3 behind = swizzleIn(texture2D(inputImageTexture, textureCoordinate - tapStep * t)).rgb;
        highp float aheadWeight = tapWeight(t, ahead);
        highp float behindWeight = tapWeight(t, behind);
        sum += ahead * aheadWeight + behind * behindWeight;
        total += aheadWeight + behindWeight;
    }

    gl_FragColor = swizzleOut(vec4(sum / max(total, 1.0e-6), centre.a));
}

uniform highp vec4 outlineColor;

// Region pixels on the region's border, two pixels deep, and those of its
// rough edge band (where the edge tone differs from the tone) take a darker
// rim of the colour; "perceivedColor" is how dark.
void main()
{
    highp vec4 sheet = sheetHere();
    if (inRegion(textureCoordinate))
    {
        highp vec2 across = vec2(texelWidth, 0.0) * 2.0;
        highp vec2 down = vec2(0.0, texelHeight) * 2.0;
        bool border = ! inRegion(textureCoordinate + across) || ! inRegion(textureCoordinate - across)
                      || ! inRegion(textureCoordinate + down) || ! inRegion(textureCoordinate - down);
        highp vec4 region = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
        highp float band = abs(region.b - region.r) > 0.5 / 255.0 ? 0.5 : 0.0;
        highp float rim = border ? 1.0 : band;
        highp vec3 dark = outlineColor.rgb * (1.0 - perceivedColor);
        sheet = vec4(mix(sheet.rgb, dark, outlineColor.a * rim), 1.0);
    }
    gl_FragColor = swizzleOut(sheet);
}

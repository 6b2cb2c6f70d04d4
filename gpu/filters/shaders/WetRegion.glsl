// The wet sheet's region passes. "inputImageTexture" is the region image
// (r tone, g region number / 255, b edge tone), "accumulateWetTexture" the
// sheet so far. Pixels of other regions keep the sheet as it was.
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D accumulateWetTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform highp float colorID;
uniform highp float perceivedColor;

bool inRegion(highp vec2 position)
{
    return abs(swizzleIn(texture2D(inputImageTexture, position)).g - colorID) < 0.5 / 255.0;
}

highp vec4 sheetHere()
{
    return swizzleIn(texture2D(accumulateWetTexture, textureCoordinate));
}

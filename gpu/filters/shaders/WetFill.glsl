uniform highp vec4 fillColor;

void main()
{
    highp vec4 sheet = sheetHere();
    if (inRegion(textureCoordinate))
        sheet = vec4(mix(sheet.rgb, fillColor.rgb, fillColor.a), 1.0);
    gl_FragColor = swizzleOut(sheet);
}

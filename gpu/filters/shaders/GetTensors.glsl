// Structure tensor of every pixel from its four direct neighbours.
varying highp vec2 textureCoordinate0; // left
varying highp vec2 textureCoordinate1; // right
varying highp vec2 textureCoordinate2; // below (next row)
varying highp vec2 textureCoordinate3; // above (previous row)

uniform sampler2D inputImageTexture;

highp vec3 colourAt(highp vec2 coordinate)
{
    return swizzleIn(texture2D(inputImageTexture, coordinate)).rgb;
}

void main()
{
    highp vec3 dx = (colourAt(textureCoordinate1) - colourAt(textureCoordinate0)) * 0.5;
    highp vec3 dy = (colourAt(textureCoordinate2) - colourAt(textureCoordinate3)) * 0.5;

    highp float jxx = dot(dx, dx);
    highp float jxy = dot(dx, dy);
    highp float jyy = dot(dy, dy);

    gl_FragColor = encodeTensor(vec4(jxx - jyy, 2.0 * jxy, jxx + jyy, tensorRange) / tensorRange);
}

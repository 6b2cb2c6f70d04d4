varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;

void main()
{
    highp vec4 colour = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    highp vec3 linear = vec3(decodeSrgb(colour.r), decodeSrgb(colour.g), decodeSrgb(colour.b));
    highp vec3 xyz = linearRgbToXyz * linear / whitePoint;
    highp vec3 f = vec3(labF(xyz.x), labF(xyz.y), labF(xyz.z));
    highp float a = 500.0 * (f.x - f.y);
    highp float b = 200.0 * (f.y - f.z);
    gl_FragColor = swizzleOut(vec4(encodeSrgb(xyz.y), (a + 128.0) / 255.0, (b + 128.0) / 255.0, colour.a));
}

varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;

void main()
{
    highp vec4 lab = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    highp float y = decodeSrgb(lab.r);
    highp float fy = labF(y);
    highp float fx = fy + (lab.g * 255.0 - 128.0) / 500.0;
    highp float fz = fy - (lab.b * 255.0 - 128.0) / 200.0;
    highp vec3 xyz = vec3(labInverseF(fx), y, labInverseF(fz)) * whitePoint;
    highp vec3 linear = xyzToLinearRgb * xyz;
    gl_FragColor = swizzleOut(vec4(encodeSrgb(linear.r), encodeSrgb(linear.g), encodeSrgb(linear.b), lab.a));
}

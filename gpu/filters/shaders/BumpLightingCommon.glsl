// Relief lighting of an image through an 8-bit bump map (grey RGBA on unit
// 2). The normal comes from eight map samples 1.5 map texels around the
// pixel: x from left minus right, y from top minus bottom, z normalizedHeight
// (a lower relief gives a larger z, so a flatter normal). Shading: where the
// normal faces the light more than a flat surface would, the colour gains
// light x lightAdjuster, else loses it x shadowAdjuster. A flat map changes
// nothing.

varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D bumpMapTexture;
uniform highp vec2 bumpMapTextureResolution;
uniform highp float bumpMapTextureScale;
uniform highp float normalizedHeight;
uniform highp vec3 lightNormal;
uniform highp vec4 lightColor;
uniform highp vec2 bumpMapOffset;
uniform highp float lightAdjuster;
uniform highp float shadowAdjuster;

// The map's height at a map coordinate, 0 .. 1 (the grey's red byte).
highp float bumpHeight(highp vec2 coordinate);

highp vec3 bumpNormal(highp vec2 coordinate)
{
    highp vec2 texel = 1.0 / bumpMapTextureResolution;
    highp float s00 = bumpHeight(coordinate + vec2(-1.5, -1.5) * texel);
    highp float s10 = bumpHeight(coordinate + vec2(0.0, -1.5) * texel);
    highp float s20 = bumpHeight(coordinate + vec2(1.5, -1.5) * texel);
    highp float s01 = bumpHeight(coordinate + vec2(-1.5, 0.0) * texel);
    highp float s21 = bumpHeight(coordinate + vec2(1.5, 0.0) * texel);
    highp float s02 = bumpHeight(coordinate + vec2(-1.5, 1.5) * texel);
    highp float s12 = bumpHeight(coordinate + vec2(0.0, 1.5) * texel);
    highp float s22 = bumpHeight(coordinate + vec2(1.5, 1.5) * texel);
    return normalize(vec3((s00 + s01 + s02) - (s20 + s21 + s22), (s00 + s10 + s20) - (s02 + s12 + s22),
                          normalizedHeight));
}

highp vec3 shadeByLight(highp vec3 rgb, highp vec3 normal)
{
    highp float d = dot(lightNormal, normal) / length(normal);
    if (d > lightNormal.z)
        return rgb + lightColor.rgb * (d - lightNormal.z) * lightColor.a * lightAdjuster;
    return rgb - lightColor.rgb * (lightNormal.z - d) * lightColor.a * shadowAdjuster;
}

void shadeWithBumpAt(highp vec2 bumpCoordinate)
{
    highp vec4 colour = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    highp vec3 rgb = clamp(shadeByLight(colour.rgb, bumpNormal(bumpCoordinate)), 0.0, 1.0);
    gl_FragColor = swizzleOut(vec4(rgb, colour.a));
}

// The relief's shadow, marched on the depth image: from each pixel a ray
// climbs toward the light, rising by the whole depth range over the light's
// displacement ("shadowDisplaceX", "shadowDisplaceY", in pixels). Relief that
// stands above the ray covers the pixel. One step per pixel of reach.
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D depthImageTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform highp float minDepth;
uniform highp float maxDepth;
uniform highp float depthScaler;
uniform highp float shadowDisplaceX;
uniform highp float shadowDisplaceY;

// First and second depth at a texture position, mapped into minDepth..maxDepth.
highp vec2 depthsAt(highp vec2 position)
{
    highp vec4 bytes = swizzleIn(texture2D(depthImageTexture, position));
    return mix(vec2(minDepth), vec2(maxDepth), bytes.rg);
}

highp vec2 displacementInTexture()
{
    return vec2(shadowDisplaceX * texelWidth, shadowDisplaceY * texelHeight);
}

highp float reachInPixels()
{
    return ceil(max(abs(shadowDisplaceX), abs(shadowDisplaceY)));
}

void writeDensity(highp float density)
{
    gl_FragColor = swizzleOut(vec4(density, 0.0, 0.0, 1.0));
}

// Reading the orientation image of the structure-tensor chain (its byte
// encoding is documented in TensorEncoding.glsl): R and G hold the doubled
// edge angle scaled by the coherence, so bilinear sampling stays meaningful.
// Texts built on this one are prepended with swizzleHelpersText.

// The unit direction along the edges at a normalised guide coordinate, in
// texture axes (x right, y down, as the raster's rows).
highp vec2 edgeDirectionAt(sampler2D guide, highp vec2 coordinate)
{
    highp vec4 texel = swizzleIn(texture2D(guide, coordinate));
    highp vec2 doubled = (texel.rg * 255.0 - 128.0) / 127.0;
    highp float lengthSquared = dot(doubled, doubled);
    if (lengthSquared < 1.0e-6)
        return vec2(1.0, 0.0);
    // Half the doubled angle by the half-angle identities, which cost two
    // square roots where atan, cos and sin cost far more: the angle lies in
    // (-pi/2, pi/2], so its cosine is not negative and its sine has the sign
    // of the doubled angle's sine.
    highp vec2 unit = doubled * inversesqrt(lengthSquared);
    highp float c = sqrt(max(0.5 + 0.5 * unit.x, 0.0));
    highp float s = sqrt(max(0.5 - 0.5 * unit.x, 0.0));
    return vec2(c, unit.y < 0.0 ? -s : s);
}

// The direction at the next step, turned to keep going the way the track went
// (orientations are modulo pi).
highp vec2 continueDirection(highp vec2 previous, highp vec2 next)
{
    return dot(previous, next) < 0.0 ? -next : next;
}


// The map is repeated over the image (its texture wraps), each copy bumpMapTextureScale times the
// map's size; bumpMapOffset is the tile's first pixel in the image and
// tileSize its width and height. (Positions taken from gl_FragCoord
// instead did not repeat from tile to tile on llvmpipe.)
uniform highp vec2 tileSize;
highp float bumpHeight(highp vec2 coordinate)
{
    return swizzleIn(texture2D(bumpMapTexture, coordinate)).r;
}

void main()
{
    highp vec2 imagePixel = bumpMapOffset + floor(textureCoordinate * tileSize);
    highp vec2 repeatSize = bumpMapTextureResolution * bumpMapTextureScale;
    shadeWithBumpAt((imagePixel + 0.5) / repeatSize);
}


// The map has the tile's own size and place.
highp float bumpHeight(highp vec2 coordinate)
{
    return swizzleIn(texture2D(bumpMapTexture, coordinate)).r;
}

void main()
{
    shadeWithBumpAt(textureCoordinate);
}

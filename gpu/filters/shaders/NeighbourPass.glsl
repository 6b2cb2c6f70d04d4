
// One pass is a 1-2-1 weighted mean of the 3 x 3 neighbourhood (reach 1).
varying highp vec2 leftTextureCoordinate;
varying highp vec2 rightTextureCoordinate;
varying highp vec2 topTextureCoordinate;
varying highp vec2 topLeftTextureCoordinate;
varying highp vec2 topRightTextureCoordinate;
varying highp vec2 bottomTextureCoordinate;
varying highp vec2 bottomLeftTextureCoordinate;
varying highp vec2 bottomRightTextureCoordinate;

void main()
{
    highp vec4 sum = texture2D(inputImageTexture, textureCoordinate) * 4.0;
    sum += (texture2D(inputImageTexture, leftTextureCoordinate) + texture2D(inputImageTexture, rightTextureCoordinate)
            + texture2D(inputImageTexture, topTextureCoordinate)
            + texture2D(inputImageTexture, bottomTextureCoordinate)) * 2.0;
    sum += texture2D(inputImageTexture, topLeftTextureCoordinate)
           + texture2D(inputImageTexture, topRightTextureCoordinate)
           + texture2D(inputImageTexture, bottomLeftTextureCoordinate)
           + texture2D(inputImageTexture, bottomRightTextureCoordinate);
    gl_FragColor = sum / 16.0;
}

// Motion blur along one direction. Each of the filter's two stages averages
// taps one texel apart along (cosa, -sina) = (cos a, sin a) for the filter's
// angle a, from -HARD_CODED_LENGTH / 4 to +HARD_CODED_LENGTH / 4, so one
// two-stage run reaches at most half the length each way: the smear is never
// longer than the length. The kinds differ only in their tap weights
// (tapWeight, defined by each kind's text). Alpha is the input's.

varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float texelWidthOffset;
uniform highp float texelHeightOffset;
uniform highp float angle;
uniform highp float cosa;
uniform highp float sina;

const highp float reach = HARD_CODED_LENGTH * 0.25;

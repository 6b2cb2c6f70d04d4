// One flow pass of the wet sheet: inside the region of "colorID" the paint
// runs along the edge direction of the orientation image on
// "tensorImageTexture", HARD_CODED_LENGTH steps either way, "DOC_SCALE" pixels
// apart; steps into another region, or onto paint that differs by much more
// than "SIGMA", weigh little. "filterPass" tilts the direction a little from
// pass to pass so the paint does not run in lanes.
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D tensorImageTexture;
uniform sampler2D regionTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform highp float DOC_SCALE;
uniform highp float SIGMA;
uniform highp float colorID;
uniform int filterPass;
uniform highp vec2 tensorOrigin;
uniform highp vec2 tensorSpan;

const int flowSteps = HARD_CODED_LENGTH;

bool inFlowRegion(highp vec2 position)
{
    return abs(swizzleIn(texture2D(regionTexture, position)).g - colorID) < 0.5 / 255.0;
}

void main()
{
    highp vec4 here = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    if (! inFlowRegion(textureCoordinate))
    {
        gl_FragColor = swizzleOut(here);
        return;
    }
    highp vec2 direction = edgeDirectionAt(tensorImageTexture, tensorOrigin + textureCoordinate * tensorSpan);
    highp float tilt = (mod(float(filterPass), 3.0) - 1.0) * 0.2;
    direction = vec2(direction.x - tilt * direction.y, direction.y + tilt * direction.x);
    highp vec2 stride = normalize(direction) * DOC_SCALE * vec2(texelWidth, texelHeight);
    highp float spread = float(flowSteps) * 0.5;
    highp float sigma = max(SIGMA, 1.0 / 255.0);
    highp vec3 sum = here.rgb;
    highp float weights = 1.0;
    for (int i = 1; i <= flowSteps; ++i)
    {
        highp float distanceWeight = exp(-float(i * i) / (2.0 * spread * spread));
        for (int side = 0; side < 2; ++side)
        {
            highp vec2 position = textureCoordinate + stride * (side == 0 ? float(i) : -float(i));
            highp vec3 paint = swizzleIn(texture2D(inputImageTexture, position)).rgb;
            highp vec3 difference = (paint - here.rgb) / sigma;
            highp float weight = distanceWeight * exp(-0.5 * dot(difference, difference) / 3.0);
            if (! inFlowRegion(position))
                weight *= 0.05;
            sum += paint * weight;
            weights += weight;
        }
    }
    gl_FragColor = swizzleOut(vec4(sum / weights, 1.0));
}

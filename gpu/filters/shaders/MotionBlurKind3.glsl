// Kind 3: bright taps count more, so light strokes keep their light.
highp float tapWeight(highp float distance, highp vec3 colour)
{
    highp float value = rgb2hsv(colour).z;
    return (1.0 - distance / (reach + 1.0)) * (0.25 + value);
}

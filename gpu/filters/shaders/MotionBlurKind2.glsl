// Kind 2: a bell of about a third of the reach.
highp float tapWeight(highp float distance, highp vec3 colour)
{
    highp float x = distance / max(reach, 1.0);
    return exp(-4.5 * x * x);
}

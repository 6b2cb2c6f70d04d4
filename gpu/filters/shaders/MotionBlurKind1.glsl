// Kind 1: a tent, the centre counting most.
highp float tapWeight(highp float distance, highp vec3 colour)
{
    return 1.0 - distance / (reach + 1.0);
}

// Kind 0: every tap alike.
highp float tapWeight(highp float distance, highp vec3 colour)
{
    return 1.0;
}
